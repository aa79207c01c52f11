/*
 * Drives a Qt Quick window for tests with simulated mouse clicks and key presses, and checks where
 * its snack bar lies. A click first polls through waitPressable, which runs the event loop between
 * looks, asks whyNotPressable what is in the way and then wants the item's place to hold over a
 * drawn frame. The scrolling steps set contentY themselves and let waitStill settle each Flickable
 * before they look further out. Places are compared in scene coordinates, where y grows downwards.
 * Because waiting runs the event loop, items can be destroyed meanwhile, so the waits hold theirs
 * in a QPointer.
 */
#include "ui_input.h"

#include "core/widgets/scene_geometry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <optional>

namespace test_support {

namespace {

// Visible alone is not enough, as an item not yet laid out can be visible with no size.
// isVisible() already counts hidden parents.
bool shown(const QQuickItem *item)
{
    return item->isVisible() && item->width() > 0 && item->height() > 0;
}

bool isTextControl(const QQuickItem *item)
{
    // Compared by class name, so that no private Qt headers are needed; types derived from these
    // two, such as TextField and TextArea, match as well.
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

QString accessibleName(QQuickItem *item)
{
    // The attached Accessible object is made only where a page sets one of its properties.
    for (QObject *child : item->children()) {
        // The attached object is a QObject child and not a visual one, so it is looked for in
        // children() and not in childItems().
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("name").toString();
    }
    return {};
}

// Walks depth first and tests a parent before its children, so the outermost match on the first
// matching branch wins. A hidden item ends its whole branch. Size is not looked at here; a matcher
// that cares calls shown() itself. `item` must not be null.
QQuickItem *find(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    if (!item->isVisible())
        return nullptr;
    if (matches(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = find(child, matches))
            return found;
    }
    return nullptr;
}

// A field is often a wrapper round the control that really takes the keyboard. Falls back to
// `item` itself when no text control with a size shows inside it, so the result is never null.
QQuickItem *textControlIn(QQuickItem *item)
{
    if (isTextControl(item))
        return item;
    QQuickItem *inner = find(item, [](QQuickItem *candidate) { return isTextControl(candidate) && shown(candidate); });
    return inner ? inner : item;
}

/// An item as a failure names it: its objectName, else the nearest named ancestor's.
QString describe(const QQuickItem *item)
{
    const QString type = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        return QStringLiteral("\"%1\"").arg(item->objectName());
    // Climbs to the first ancestor with a name: an unnamed QQuickText in "card", itself in "page",
    // reads as a QQuickText in "card".
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->objectName().isEmpty())
            return QStringLiteral("a %1 in \"%2\"").arg(type, parent->objectName());
    }
    return QStringLiteral("a %1").arg(type);
}

QString placeText(const QRectF &place)
{
    // Size first, then position: a rectangle at (10, 20), 100 wide and 40 high, reads "100 × 40 at
    // (10, 20)".
    return QStringLiteral("%1 × %2 at (%3, %4)").arg(place.width()).arg(place.height()).arg(place.x()).arg(place.y());
}

/// The frames `window` draws while this lives; `ask` requests one more, so a place can be seen
/// to stand still over a frame even on a window with nothing to animate.
class FrameCount
{
public:
    explicit FrameCount(QQuickWindow *window) : m_window(window)
    {
        // afterAnimating comes on the GUI thread once a frame's animations have advanced, so the
        // count needs no lock and a moved item already has its new place. With no window nothing
        // is connected and the count stays 0.
        if (window)
            m_connection = QObject::connect(window, &QQuickWindow::afterAnimating, window, [this] { ++m_frames; });
    }
    // The window outlives this counter and the connected lambda holds `this`, so the connection
    // has to end here.
    ~FrameCount() { QObject::disconnect(m_connection); }
    // A copy would share the connection, which counts into the first object, and would cut it when
    // the copy is destroyed.
    FrameCount(const FrameCount &) = delete;
    FrameCount &operator=(const FrameCount &) = delete;

    int frames() const { return m_frames; }
    void ask()
    {
        if (m_window)
            m_window->update();
    }

private:
    // Guarded, as the window may be closed while a wait runs the event loop.
    QPointer<QQuickWindow> m_window;
    int m_frames = 0;
    QMetaObject::Connection m_connection;
};

/// True once a value was the same at two looks with a frame drawn between them.
template <typename Value>
class Stillness
{
public:
    // Value A first seen at frame 7 is stored and gives false; A again at frame 7 still gives
    // false; A at frame 8 gives true. Had it been B at frame 8, the count would start over from B.
    bool still(const Value &value, FrameCount &frames)
    {
        if (!m_value || *m_value != value) {
            m_value = value;
            m_frame = frames.frames();
            frames.ask();
            return false;
        }
        // Looks can come faster than frames. Until one is drawn no animation has had a chance to
        // move anything, so an equal value proves nothing yet.
        if (frames.frames() == m_frame) {
            frames.ask();
            return false;
        }
        return true;
    }
    // Makes the next look count as the first, for when the thing watched was replaced or could not
    // be pressed for a while.
    void forget() { m_value.reset(); }

private:
    std::optional<Value> m_value;
    // The frame count when m_value was first seen, not when it was last looked at; it has a
    // meaning only while m_value is set.
    int m_frame = 0;
};

/// What a wait asks of its item besides being shown, enabled, sized and still.
struct Need
{
    // Callers fill these fields by position, as in Need{true, local}, so their order matters. The
    // scrolling steps pass false here, since an item out of view is just what they start from.
    bool inView = true;            ///< the point pressed lies inside the window and every clip
    std::optional<QPointF> local;  ///< that point in the item's coordinates; its middle if none
    bool enabled = true;           ///< enabled; false: disabled, for a press it must refuse
};

/// What keeps a user from pressing `item` now, apart from its standing still; empty when
/// nothing does.
QString whyNotPressable(QQuickWindow *window, QQuickItem *item, const Need &need)
{
    // The checks run from the broadest obstacle to the finest and the first one met is reported,
    // so a hidden item is called hidden and not outside the window. Neither pointer may be null.
    const QString name = describe(item);
    // Scene coordinates belong to one window, so the place checks further down mean something only
    // once this holds.
    if (item->window() != window)
        return QStringLiteral("%1 is not in the window").arg(name);
    if (!window->isExposed())
        return QStringLiteral("the window is not shown");
    if (!item->isVisible())
        return QStringLiteral("%1 is hidden").arg(name);
    // Compared with what is needed, not just tested: for a press that must be refused, an enabled
    // item is the obstacle.
    if (item->isEnabled() != need.enabled)
        return (need.enabled ? QStringLiteral("%1 is disabled") : QStringLiteral("%1 is enabled")).arg(name);
    const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->width() <= 0 || item->height() <= 0)
        return QStringLiteral("%1 is not laid out: %2").arg(name, placeText(place));
    if (!need.inView)
        return {};
    // One point decides, not the whole item. In a window 400 wide, an item 40 wide at x 390 has
    // its middle at 410 and counts as outside, though its left edge shows.
    const QPointF point = item->mapToScene(need.local.value_or(QPointF(item->width() / 2, item->height() / 2)));
    if (!QRectF(QPointF(), window->size()).contains(point))
        return QStringLiteral("%1 lies outside the window: %2").arg(name, placeText(place));
    // Every clipping ancestor counts, not just the nearest, as an outer list can cut off what an
    // inner one shows. clipRect() is in the parent's own coordinates and so is mapped to the scene
    // first.
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->clip() && !parent->mapRectToScene(parent->clipRect()).contains(point))
            return QStringLiteral("%1 is clipped away by %2: %3").arg(name, describe(parent), placeText(place));
    }
    return {};
}

/// `found`, when given, gets the item that was found ready.
UiStep waitPressable(QQuickWindow *window, const std::function<QQuickItem *()> &find, const QString &what,
                     const Need &need, std::chrono::milliseconds limit, QQuickItem **found = nullptr)
{
    // Fails at once instead of using up the limit. The `find` functions passed in may therefore
    // use the window unchecked.
    if (!window)
        return UiStep::failed(QStringLiteral("no window for %1").arg(what));
    FrameCount frames(window);
    Stillness<QRectF> place;
    QPointer<QQuickItem> last;
    bool seen = false;
    QString missing;
    // qWaitFor handles events between looks and stops at the first true one. `missing` is written
    // anew at each look, so a timeout reports the last obstacle and not the first.
    const bool ready = QTest::qWaitFor(
        [&] {
            QQuickItem *item = find();
            if (!item) {
                missing = seen ? QStringLiteral("%1 went away").arg(what) : QStringLiteral("there is no %1").arg(what);
                return false;
            }
            // A list may build a new delegate at the same place. It has to stand still in its own
            // right, so the old item's place does not count for it.
            if (item != last) {
                last = item;
                seen = true;
                place.forget();
            }
            missing = whyNotPressable(window, item, need);
            if (!missing.isEmpty()) {
                place.forget();
                return false;
            }
            const QRectF where = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Set before the stillness test, so that the reason is already there if time runs out
            // on this look; on success it goes unused.
            missing = QStringLiteral("%1 is still moving: %2").arg(describe(item), placeText(where));
            return place.still(where, frames);
        },
        int(limit.count()));
    // On failure the caller gets null, never the item that was last seen but not ready.
    if (found)
        *found = ready ? last.data() : nullptr;
    return ready ? UiStep::done()
                 : UiStep::failed(QStringLiteral("after %1 ms: %2").arg(limit.count()).arg(missing));
}

UiStep waitPressable(QQuickWindow *window, QQuickItem *item, const Need &need, std::chrono::milliseconds limit)
{
    if (!item)
        return UiStep::failed(QStringLiteral("there is no such item"));
    // If the item is destroyed during the wait the guard turns null, and the step reports that it
    // went away. Its description is taken beforehand, while it still exists.
    const QPointer<QQuickItem> guard(item);
    return waitPressable(
        window, [guard] { return guard.data(); }, describe(item), need, limit);
}

/// The nearest Flickable (a list, a scrolling form) that `item` lies in; null when none.
QQuickItem *flickableAround(QQuickItem *item)
{
    // Starts at the parent, so a Flickable passed in gives the next one outside it. The scrolling
    // loops climb outwards this way.
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickFlickable"))
            return parent;
    }
    return nullptr;
}

// Sends the click without a check of its own; callers wait for readiness first. The point is
// rounded to whole pixels.
void clickAt(QQuickWindow *window, QQuickItem *item, QPointF local)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
}

QPointF middleOf(const QQuickItem *item)
{
    return QPointF(item->width() / 2, item->height() / 2);
}

} // namespace

// Two full passes, so an objectName anywhere in the tree wins over an accessible name met earlier.
// `root` must not be null here, unlike in findShown and findListed.
QQuickItem *findInput(QQuickItem *root, const QString &name)
{
    QQuickItem *found = find(root, [&name](QQuickItem *item) { return item->objectName() == name; });
    if (!found)
        found = find(root, [&name](QQuickItem *item) { return accessibleName(item) == name; });
    return found ? textControlIn(found) : nullptr;
}

QQuickItem *findShown(QQuickItem *root, const QString &name)
{
    return root ? find(root, [&name](QQuickItem *item) { return item->objectName() == name; }) : nullptr;
}

QQuickItem *findListed(QQuickItem *root, const QString &name, int nth)
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == name)
            found << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    if (root)
        collect(root);
    // The order of child items need not follow their places, so they are sorted by scene y: with
    // tops at 120, 0 and 60, `nth` 1 gives the one at 60. Equal tops keep their tree order.
    std::stable_sort(found.begin(), found.end(), [](const QQuickItem *a, const QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return nth >= 0 && nth < found.size() ? found.at(nth) : nullptr;
}

UiStep waitReady(QQuickWindow *window, QQuickItem *item, std::chrono::milliseconds limit)
{
    return waitPressable(window, item, Need{}, limit);
}

UiStep waitReady(QQuickWindow *window, const std::function<QQuickItem *()> &find, const QString &what,
                 std::chrono::milliseconds limit)
{
    return waitPressable(window, find, what, Need{}, limit);
}

UiStep waitNamed(QQuickWindow *window, const QString &name, std::chrono::milliseconds limit)
{
    return waitPressable(
        window, [window, name] { return findShown(window->contentItem(), name); }, QStringLiteral("\"%1\"").arg(name),
        Need{}, limit);
}

UiStep clickItem(QQuickWindow *window, QQuickItem *item)
{
    UiStep ready = waitReady(window, item);
    // The click follows the successful look with no events handled in between, so the item is
    // still as it was checked.
    if (ready)
        clickAt(window, item, middleOf(item));
    return ready;
}

UiStep clickItem(QQuickWindow *window, const std::function<QQuickItem *()> &find, const QString &what)
{
    QQuickItem *item = nullptr;
    UiStep ready = waitPressable(window, find, what, Need{}, uiPatience, &item);
    if (ready)
        clickAt(window, item, middleOf(item));
    return ready;
}

UiStep clickNamed(QQuickWindow *window, const QString &name)
{
    return clickItem(
        window, [window, name] { return findShown(window->contentItem(), name); }, QStringLiteral("\"%1\"").arg(name));
}

UiStep clickListed(QQuickWindow *window, const QString &name, int nth)
{
    // `nth` counts from 0 but the message from 1: `nth` 0 reads as number 1 from the top.
    return clickItem(
        window, [window, name, nth] { return findListed(window->contentItem(), name, nth); },
        QStringLiteral("\"%1\" number %2 from the top").arg(name).arg(nth + 1));
}

UiStep clickItemAt(QQuickWindow *window, QQuickItem *item, QPointF local)
{
    UiStep ready = waitPressable(window, item, Need{true, local}, uiPatience);
    if (ready)
        clickAt(window, item, local);
    return ready;
}

UiStep scrollIntoView(QQuickWindow *window, QQuickItem *item)
{
    if (UiStep laidOut = waitPressable(window, item, Need{false, {}, true}, uiPatience); !laidOut)
        return laidOut;
    // Innermost first: a list inside a scrolling form may not scroll by itself.
    for (QQuickItem *flickable = flickableAround(item); flickable; flickable = flickableAround(flickable)) {
        // Measured from the top of the Flickable's visible area, so the current scroll position is
        // already taken off.
        const qreal top = item->mapToItem(flickable, QPointF()).y();
        if (top >= 0 && top + item->height() <= flickable->height())
            continue;
        const qreal originY = flickable->property("originY").toReal();
        // The content may begin at an originY other than 0, as in a ListView, so both ends of the
        // scroll range are shifted by it.
        const qreal end = originY + flickable->property("contentHeight").toReal() - flickable->height();
        const qreal contentY = flickable->property("contentY").toReal();
        // With 300 visible of 2000 and contentY 0, an item at 900 gives 0 + 900 - 100 = 800,
        // inside 0 to 1700, and lands 100 from the top. For content shorter than the view `end`
        // falls below originY; the max keeps the bounds in the order std::clamp requires.
        flickable->setProperty("contentY",
                               std::clamp(contentY + top - flickable->height() / 3, originY, std::max(originY, end)));
        // The next Flickable out measures the item's place afresh, so this one must have settled
        // before the loop goes on.
        if (UiStep still = waitStill(flickable); !still)
            return still;
    }
    return UiStep::done();
}

QQuickItem *findTextEnding(QQuickItem *root, const QString &tail)
{
    return root ? find(root,
                       [&tail](QQuickItem *item) {
                           return item->inherits("QQuickText") && shown(item) &&
                                  item->property("text").toString().endsWith(tail);
                       })
                : nullptr;
}

UiStep scrollToTextEnd(QQuickWindow *window, const QString &tail)
{
    QQuickItem *text = nullptr;
    const auto find = [window, &tail] { return window ? findTextEnding(window->contentItem(), tail) : nullptr; };
    if (UiStep shown = waitPressable(window, find, QStringLiteral("text that ends with \"%1\"").arg(tail),
                                     Need{false, {}, true}, uiPatience, &text);
        !shown)
        return shown;
    // Scrolling can make a list drop or rebuild its entries, the one with this text included.
    const QPointer<QQuickItem> guard(text);
    // A few pixels above the bottom: inside the last line, whatever its height.
    const QPointF end(std::min<qreal>(4, text->width() / 2), std::max<qreal>(0, text->height() - 6));
    for (QQuickItem *flickable = flickableAround(text); flickable; flickable = flickableAround(flickable)) {
        // Checked on each round before `text` is used, because waitStill has run the event loop
        // since the last one.
        if (!guard)
            return UiStep::failed(QStringLiteral("the text that ends with \"%1\" went away").arg(tail));
        const qreal y = text->mapToItem(flickable, end).y();
        if (y >= 0 && y <= flickable->height())
            continue;
        const qreal originY = flickable->property("originY").toReal();
        const qreal last = originY + flickable->property("contentHeight").toReal() - flickable->height();
        const qreal contentY = flickable->property("contentY").toReal();
        // Brings the point two thirds down, so that the lines before it show too: at y 500 in a
        // view 300 high with contentY 0, contentY becomes 300 and the point lies at 200.
        flickable->setProperty("contentY",
                               std::clamp(contentY + y - flickable->height() * 2 / 3, originY, std::max(originY, last)));
        if (UiStep still = waitStill(flickable); !still)
            return still;
    }
    // Tests the end point and not the middle, as a long text can have its middle scrolled out of
    // sight while its last line shows. A text gone by now is null and fails here.
    return waitPressable(window, guard.data(), Need{true, end, true}, uiPatience);
}

UiStep clickDisabled(QQuickWindow *window, QQuickItem *item)
{
    // Waits for the item to be disabled, so an enabled one fails the step and is never clicked.
    // Whether the press had an effect is left to the caller.
    UiStep ready = waitPressable(window, item, Need{true, {}, false}, uiPatience);
    if (ready)
        clickAt(window, item, middleOf(item));
    return ready;
}

UiStep waitStill(QQuickItem *flickable, std::chrono::milliseconds limit)
{
    if (!flickable)
        return UiStep::failed(QStringLiteral("there is no such list"));
    const QPointer<QQuickItem> guard(flickable);
    // An item in no window counts no frames, so the wait then runs to its limit and fails.
    FrameCount frames(flickable->window());
    Stillness<QPointF> content;
    QString missing;
    const bool still = QTest::qWaitFor(
        [&] {
            if (!guard) {
                missing = QStringLiteral("the list went away");
                return false;
            }
            // Read by name, as the Flickable type is private to Qt; a property the item lacks
            // reads as false.
            for (const char *state : {"dragging", "flicking", "moving"}) {
                if (guard->property(state).toBool()) {
                    missing = QStringLiteral("%1 is still %2").arg(describe(guard), QLatin1String(state));
                    content.forget();
                    return false;
                }
            }
            // The flags tell of dragging and flicking, not of a contentY set from code, so the
            // position itself must also hold over a frame.
            const QPointF at(guard->property("contentX").toReal(), guard->property("contentY").toReal());
            missing = QStringLiteral("%1 still scrolls").arg(describe(guard));
            return content.still(at, frames);
        },
        int(limit.count()));
    return still ? UiStep::done() : UiStep::failed(QStringLiteral("after %1 ms: %2").arg(limit.count()).arg(missing));
}

UiStep waitFrames(QQuickWindow *window, int count)
{
    FrameCount frames(window);
    const bool drawn = QTest::qWaitFor(
        [&] {
            // Asked for at every look, since a window with nothing to animate draws no frame on
            // its own. A `count` of 0 or less is met at the first look.
            frames.ask();
            return frames.frames() >= count;
        },
        int(uiPatience.count()));
    return drawn ? UiStep::done()
                 : UiStep::failed(QStringLiteral("the window drew %1 of %2 frames").arg(frames.frames()).arg(count));
}

void typeText(QQuickWindow *window, const QString &text)
{
    // Goes by UTF-16 unit. ASCII letters and digits go as real keys; others, such as "-" or "é",
    // carry an unknown key with the character as text, which an input inserts but a handler
    // looking for a key code does not recognise. A line break goes the same way and is not a press
    // of Return.
    for (const QChar character : text) {
        const char latin = character.toLatin1();
        if (character == QLatin1Char(' '))
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
        else if (character.unicode() < 0x80 && QChar::isLetterOrNumber(character.unicode()))
            QTest::keyClick(window, latin);
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

UiStep clickAndType(QQuickWindow *window, QQuickItem *input, const QString &text, QString *failure)
{
    // Gives the reason both ways at once; on success `failure` is left untouched.
    const auto fail = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return UiStep::failed(reason);
    };
    if (!input)
        return fail(QStringLiteral("there is no such input"));
    if (UiStep clicked = clickItem(window, input); !clicked)
        return fail(clicked.failure);
    const QPointer<QQuickItem> guard(input);
    // Key events go to whatever has the focus in the window, so typing before this holds could
    // fill another field. The focus has to be on `input` itself, not on something inside it.
    if (!QTest::qWaitFor([guard] { return guard && guard->hasActiveFocus(); }, int(uiPatience.count()))) {
        QQuickItem *focused = window->activeFocusItem();
        return fail(QStringLiteral("a click on %1 left the keyboard with %2")
                        .arg(guard ? describe(guard) : QStringLiteral("an input that went away"),
                             focused ? describe(focused) : QStringLiteral("nothing")));
    }
    typeText(window, text);
    return UiStep::done();
}

namespace {

bool takesPointer(const QQuickItem *item)
{
    return item->acceptedMouseButtons() != Qt::NoButton || item->acceptTouchEvents();
}

/// The topmost shown item at `point` in `item`'s subtree that takes presses, `skipped` and what
/// lies in it left out.
QQuickItem *pressedAt(QQuickItem *item, QPointF point, const QQuickItem *skipped)
{
    // Each of these ends the whole branch, children included.
    if (item == skipped || !item->isVisible() || item->opacity() <= 0 || !item->isEnabled())
        return nullptr;
    // Without clipping, children may reach outside their parent, so they are searched even when
    // the point misses it.
    const bool inside = item->contains(item->mapFromScene(point));
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    // Sorted by z and then walked backwards, the children come topmost first. The sort is stable
    // because, at equal z, a later sibling paints over an earlier one.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem *found = pressedAt(*it, point, skipped))
            return found;
    }
    // The item comes after its children, which are tried first as lying above it. One that takes
    // no press lets the search go on to what lies behind.
    return inside && takesPointer(item) ? item : nullptr;
}

/// The part of `item` in sight: inside every clipping parent and the window.
QRectF inSight(const QQuickItem *item)
{
    // A button 40 high at y 280 in a window 300 high leaves a part 20 high with its centre at y
    // 290. The result is empty when nothing shows. The item must be in a window.
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->clip())
            rect &= parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
    }
    return rect & QRectF(QPointF(), item->window()->size());
}

/// The buttons a user could press under `item`; the entries of a list (delegates) are not
/// actions at the bottom of a surface, and scroll under a message as the rest of their list.
void pressableButtons(QQuickItem *item, std::vector<QQuickItem *> &found)
{
    if (!item->isVisible() || item->opacity() <= 0 || !item->isEnabled())
        return;
    if (item->inherits("QQuickAbstractButton") && !item->inherits("QQuickItemDelegate") && item->width() > 0
        && item->height() > 0)
        found.push_back(item);
    // The walk goes on below list entries as well, so a button inside an entry is still collected.
    for (QQuickItem *child : item->childItems())
        pressableButtons(child, found);
}

/// The value of `item`'s attached SnackBarClearance property `name` (false when it has none).
bool clearanceFlag(const QQuickItem *item, const char *name)
{
    for (const QObject *child : item->children()) {
        // The attached object is there only for items that use it, and it is known by its exact
        // class name, with no need for its header.
        if (qstrcmp(child->metaObject()->className(), "SnackBarClearanceAttached") == 0)
            return child->property(name).toBool();
    }
    return false;
}

/// The items shown under `item` that ask a message to keep clear of them (SnackBarClearance),
/// a disabled button among them: it still shows.
void keptClearItems(QQuickItem *item, std::vector<QQuickItem *> &found)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (clearanceFlag(item, "keepClear") && item->width() > 0 && item->height() > 0)
        found.push_back(item);
    for (QQuickItem *child : item->childItems())
        keptClearItems(child, found);
}


/// Whether a modal scrim shown in `root`'s tree lies over `item` at `point` (of the scene).
bool scrimOver(QQuickItem *root, const QQuickItem *item, QPointF point)
{
    if (!root->isVisible() || root->opacity() <= 0)
        return false;
    // A scrim that covers another part of the window does not count: `point` is mapped into each
    // candidate and must lie inside it.
    if (clearanceFlag(root, "covers") && root->contains(root->mapFromScene(point)) && scene_geometry::paintsOver(root, item))
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (scrimOver(child, item, point))
            return true;
    }
    return false;
}

} // namespace

UiStep snackBarClearOfButtons(QQuickWindow *window, qreal restMargin, std::chrono::milliseconds limit)
{
    if (const UiStep step = waitReady(window, [window] { return findShown(window->contentItem(), QStringLiteral("snackBar")); },
                                      QStringLiteral("the snack bar"), limit);
        !step)
        return step;
    QQuickItem *bar = findShown(window->contentItem(), QStringLiteral("snackBar"));
    // It rises with what it keeps clear of: at rest once its place held over a few frames.
    const auto placeOf = [bar] { return bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())); };
    QElapsedTimer clock;
    clock.start();
    QRectF place = placeOf();
    // Counts equal places in a row and any change sets it back to 0: for A, B, B, B, B the loop
    // ends at the last B. The clock starts after the wait above, so this part has the full limit
    // again.
    for (int same = 0; same < 3;) {
        if (const UiStep step = waitFrames(window, 1); !step)
            return step;
        const QRectF now = placeOf();
        same = now == place ? same + 1 : 0;
        place = now;
        if (clock.elapsed() > limit.count())
            return UiStep::failed(QStringLiteral("the snack bar never came to rest"));
    }
    std::vector<QQuickItem *> buttons;
    pressableButtons(window->contentItem(), buttons);
    std::vector<std::pair<QRectF, QQuickItem *>> pressable;
    for (QQuickItem *button : buttons) {
        // The bar's own buttons lie inside it and would count as covered.
        if (bar->isAncestorOf(button))
            continue;
        const QRectF seen = inSight(button);
        if (seen.isEmpty())
            continue;
        // The bar is left out of the search, or it would hide the very buttons it lies over and
        // they would be dropped as not pressable.
        QQuickItem *top = pressedAt(window->contentItem(), seen.center(), bar);
        // A press may land on a part inside the button, which still counts as the button.
        if (top != button && !button->isAncestorOf(top))
            continue; // under a sheet, a dialog or the drawer
        pressable.emplace_back(seen, button);
    }
    // Runs before the items kept clear join the list, so only a pressable button under the bar
    // fails here. Rectangles that merely touch do not intersect.
    for (const auto &[seen, button] : pressable) {
        if (seen.intersects(place))
            return UiStep::failed(QStringLiteral("the snack bar (%1) lies over %2 (%3)")
                                      .arg(placeText(place), describe(button), placeText(seen)));
    }
    // Nor higher than those buttons and the bars and buttons kept clear that show make it:
    // lifted from its resting place above each one it would lie over, and no further.
    std::vector<QQuickItem *> kept;
    keptClearItems(window->contentItem(), kept);
    for (QQuickItem *item : kept) {
        const QRectF seen = inSight(item);
        // A button that is also marked keepClear may be listed twice; this changes nothing, since
        // only the smallest top counts below.
        if (!seen.isEmpty() && !bar->isAncestorOf(item) && !scrimOver(window->contentItem(), item, seen.center()))
            pressable.emplace_back(seen, item);
    }
    QRectF lowest = place;
    // Moves the rectangle without resizing it, so `lowest` keeps the bar's width and height
    // throughout.
    lowest.moveBottom(window->height() - restMargin);
    // Repeats because a lifted bar can meet something higher up. With height 600, margin 16 and a
    // bar 48 high, it spans 536 to 584; a button at 540 lifts its bottom to 524, one spanning 470
    // to 500 then lifts it to 454, and the next pass changes nothing. Each lift clears what caused
    // it, so the loop ends.
    for (bool lifted = true; lifted;) {
        // Above the highest of those it lies over where it stands now.
        qreal bottom = lowest.bottom();
        for (const auto &[seen, button] : pressable) {
            if (seen.intersects(lowest))
                bottom = std::min(bottom, seen.top() - restMargin);
        }
        lifted = bottom < lowest.bottom();
        lowest.moveBottom(bottom);
    }
    // One pixel is allowed for fractional places: with a computed bottom of 454, 453 passes and
    // 452 fails. Only a bar that stands too high is reported here.
    if (place.bottom() < lowest.bottom() - 1)
        return UiStep::failed(QStringLiteral("the snack bar (%1) floats above its place (%2) with nothing to keep clear of")
                                  .arg(placeText(place), placeText(lowest)));
    return UiStep::done();
}

} // namespace test_support
