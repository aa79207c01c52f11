#pragma once

#include <QPointF>
#include <QString>
#include <QTest>

#include <chrono>
#include <functional>
#include <utility>

class QQuickItem;
class QQuickWindow;

/// A user's hands on a real window: inputs found as a user names them, clicked with the mouse
/// and typed into key by key (no property is set behind the page's back). Each step first waits,
/// as a user does, until what it needs is there, and says what was missing when it never was.
namespace test_support {

/// What a step on the window came to: true when it was done; false with the reason in `failure`.
/// `UI_VERIFY(step)` fails the test with that reason; `QVERIFY(step)` works too, without it.
class [[nodiscard]] UiStep
{
public:
    static UiStep done() { return UiStep(QString()); }
    static UiStep failed(const QString &reason) { return UiStep(reason.isEmpty() ? QStringLiteral("failed") : reason); }

    explicit operator bool() const { return failure.isEmpty(); }

    QString failure;

private:
    explicit UiStep(QString reason) : failure(std::move(reason)) {}
};

/// How long a step waits for its item before it gives up: no step should take it.
inline constexpr std::chrono::milliseconds uiPatience{10000};

/// The shown item named `name` (its objectName) or, when none is, the shown item whose
/// accessible name is `name`; the text control inside either (a field's own input) when it
/// holds one. Null when nothing shown is called so.
[[nodiscard]] QQuickItem *findInput(QQuickItem *root, const QString &name);

/// The first item named `name` (its objectName) that is shown, none below a hidden item
/// counted; null when none is.
[[nodiscard]] QQuickItem *findShown(QQuickItem *root, const QString &name);

/// Waits until a user could press `item` on `window`: shown, enabled, laid out with a size, its
/// middle inside the window and inside every item that clips it, and standing still (the same
/// place over two frames). The failure names what was still missing at the end.
UiStep waitReady(QQuickWindow *window, QQuickItem *item, std::chrono::milliseconds limit = uiPatience);
/// The same for the item `find` gives, asked again at every look (a list may build it anew);
/// `what` names it in the failure.
UiStep waitReady(QQuickWindow *window, const std::function<QQuickItem *()> &find, const QString &what,
                 std::chrono::milliseconds limit = uiPatience);

/// The same for the shown item named `name`, looked for at every look.
UiStep waitNamed(QQuickWindow *window, const QString &name, std::chrono::milliseconds limit = uiPatience);

/// Once `item` is ready, a left click at its middle through `window`.
UiStep clickItem(QQuickWindow *window, QQuickItem *item);
UiStep clickItem(QQuickWindow *window, const std::function<QQuickItem *()> &find, const QString &what);
/// Once the shown item named `name` is ready, a left click at its middle.
UiStep clickNamed(QQuickWindow *window, const QString &name);
/// The `nth` from the top (0 the topmost) of the shown items named `name`, as the cards of a
/// list lie; null when there are not so many.
[[nodiscard]] QQuickItem *findListed(QQuickItem *root, const QString &name, int nth = 0);
/// Once that item is ready, a left click at its middle.
UiStep clickListed(QQuickWindow *window, const QString &name, int nth = 0);
/// Once `item` is ready, a left click at `local` (in the item's own coordinates), which must
/// lie inside the window.
UiStep clickItemAt(QQuickWindow *window, QQuickItem *item, QPointF local);

/// Once `item` is in sight and still but disabled, a left click at its middle: for a step that
/// shows a disabled item ignores a press.
UiStep clickDisabled(QQuickWindow *window, QQuickItem *item);

/// Waits until `item` is shown with a size and still, then scrolls the Flickable it lies in (a
/// list, a form) so that it is in sight, a third down, as a person does before touching it.
UiStep scrollIntoView(QQuickWindow *window, QQuickItem *item);

/// The shown label (one of its own, or a piece of a text laid out in pieces) whose drawn text
/// ends with `tail`; null when none does, as when the text was cut before its end.
[[nodiscard]] QQuickItem *findTextEnding(QQuickItem *root, const QString &tail);

/// Waits until a shown label's drawn text ends with `tail` (a long text's last piece has come),
/// scrolls the Flickables it lies in (the innermost first) until its last line is in sight, and
/// waits until that line lies inside the window and every clip, standing still: as a reader who
/// scrolls to a text's last words. Fails when no text shows them, as when it was cut.
UiStep scrollToTextEnd(QQuickWindow *window, const QString &tail);

/// Waits until `flickable` (a list, a Flickable) stands still: neither moving nor dragged.
UiStep waitStill(QQuickItem *flickable, std::chrono::milliseconds limit = uiPatience);

/// Lets `window` draw `count` frames, for a step that checks nothing changed; false when it
/// draws none for the whole patience.
UiStep waitFrames(QQuickWindow *window, int count);

/// Types `text` into `window`, one key press and release per character.
void typeText(QQuickWindow *window, const QString &text);

/// Clicks `input` once it is ready and types `text`; fails, with the reason also in `failure`
/// when given, when the click does not give `input` the keyboard.
UiStep clickAndType(QQuickWindow *window, QQuickItem *input, const QString &text, QString *failure = nullptr);

/// Once the snack bar shown in `window` ("snackBar") stands still, whether it lies over a button
/// a user could press there now (shown, enabled, in sight, not under a sheet, a dialog or a
/// drawer; a list's entries aside), or floats higher than those buttons and the items kept
/// clear that show there (SnackBarClearance.keepClear) make it from its resting place
/// (`restMargin` above the window's bottom edge); the failure says which.
UiStep snackBarClearOfButtons(QQuickWindow *window, qreal restMargin = 16, std::chrono::milliseconds limit = uiPatience);

} // namespace test_support

/// Fails the test with the step's reason when `step` failed.
#define UI_VERIFY(step)                                                                                                \
    do {                                                                                                               \
        const ::test_support::UiStep uiStepResult_ = (step);                                                           \
        QVERIFY2(static_cast<bool>(uiStepResult_), qPrintable(uiStepResult_.failure));                                 \
    } while (false)
