#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;

/// A user's hands on a real window: inputs found as a user names them, clicked with the mouse
/// and typed into key by key (no property is set behind the page's back).
namespace test_support {

/// The shown item named `name` (its objectName) or, when none is, the shown item whose
/// accessible name is `name`; the text control inside either (a field's own input) when it
/// holds one. Null when nothing shown is called so.
[[nodiscard]] QQuickItem *findInput(QQuickItem *root, const QString &name);

/// A left click at the middle of `item` through `window`; false when `item` is not shown
/// there (hidden, or of no size).
[[nodiscard]] bool clickItem(QQuickWindow *window, QQuickItem *item);

/// Types `text` into `window`, one key press and release per character.
void typeText(QQuickWindow *window, const QString &text);

/// Clicks `input` and types `text`; false, with the reason in `failure`, when the click does not
/// give `input` the keyboard.
[[nodiscard]] bool clickAndType(QQuickWindow *window, QQuickItem *input, const QString &text,
                                QString *failure = nullptr);

} // namespace test_support
