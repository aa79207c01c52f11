/*
 * Lets a plain item be worked by the keys: an event filter on it turns key presses into focus
 * moves or the activated signal, and keeps the visual flag in step with how the focus came. For an
 * item in a list or grid view, the filter finds the row around it and the row's model index, then
 * scrolls the neighbouring row into sight and focuses it. Focus that enters a view by Tab or
 * Backtab is passed on, through the event loop, to a row in sight. One flag shared by all items
 * tells the moves made here from focus that comes from outside.
 */
#include "core/widgets/key_focus.h"

#include "core/widgets/pointer_focus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace {

/// Set while a view moves the keys from row to row itself.
bool stepping = false;

/// ListView's and GridView's PositionMode Contain.
constexpr int positionContain = 4;

// The false makes this a pure lookup: an item without KeyFocus yields null instead of getting an
// attached object.
KeyFocusAttached *keysOf(QQuickItem *item)
{
    return qobject_cast<KeyFocusAttached *>(qmlAttachedPropertiesObject<KeyFocus>(item, false));
}

// The nearest view counts when views are nested. It is matched by class name, as the common base
// of ListView and GridView is not public API.
QQuickItem *viewOf(QQuickItem *item)
{
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickItemView"))
            return parent;
    }
    return nullptr;
}

QQuickItem *contentOf(QQuickItem *view)
{
    return qvariant_cast<QQuickItem *>(view->property("contentItem"));
}

/// The row of `view` holding `item` (a delegate), not its header or footer; null for none.
QQuickItem *rowOf(QQuickItem *view, QQuickItem *item)
{
    QQuickItem *content = contentOf(view);
    QQuickItem *row = item;
    // Delegates are direct children of the view's content item, so the climb stops just below it.
    // An item outside the content runs out of parents and ends as null.
    while (row && row->parentItem() != content)
        row = row->parentItem();
    if (!row || row == qvariant_cast<QQuickItem *>(view->property("headerItem")) ||
        row == qvariant_cast<QQuickItem *>(view->property("footerItem")))
        return nullptr;
    return row;
}

/// The row's index in the model, by where it lies in the view.
int indexOf(QQuickItem *view, QQuickItem *row)
{
    int index = -1;
    // indexAt takes content coordinates, which are those of the row's own x and y. The centre is
    // used to stay clear of the edges: a row at y 120 and 40 high asks for y 140.
    QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, row->x() + row->width() / 2),
                              Q_ARG(qreal, row->y() + row->height() / 2));
    return index;
}

/// The item of `row` (itself or inside it) that the keys work.
QQuickItem *keyItemOf(QQuickItem *row)
{
    if (!row || !row->isVisible())
        return nullptr;
    // The row itself goes before its children, and the search runs depth first, so the first
    // visible item that activates is taken. A hidden item rules out everything inside it.
    if (KeyFocusAttached *keys = keysOf(row); keys && keys->activates())
        return row;
    for (QQuickItem *child : row->childItems()) {
        if (QQuickItem *found = keyItemOf(child))
            return found;
    }
    return nullptr;
}

QQuickItem *rowAt(QQuickItem *view, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

void focusRow(QQuickItem *view, int index, bool forward)
{
    // Must come before rowAt: a view makes delegates only around what it shows, and itemAtIndex
    // gives null for a row that does not exist. If no key item is found even then, the focus stays
    // where it is.
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, positionContain));
    if (QQuickItem *target = keyItemOf(rowAt(view, index))) {
        // The FocusIn event arrives during forceActiveFocus; without the flag the filter would
        // take this step for an entry into the view and redirect it.
        stepping = true;
        target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        stepping = false;
    }
}

/// The first (or last) row of `view` whose key item shows in sight, by the model's order.
int rowInSight(QQuickItem *view, bool first)
{
    const QRectF sight = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    int found = -1;
    for (QQuickItem *child : contentOf(view)->childItems()) {
        QQuickItem *row = rowOf(view, child);
        QQuickItem *key = row ? keyItemOf(row) : nullptr;
        if (!key || !sight.intersects(key->mapRectToScene(QRectF(0, 0, key->width(), key->height()))))
            continue;
        const int index = indexOf(view, row);
        // The children are in no model order, so their indices are compared: with 7, 5 and 6 in
        // sight, the first is 5 and the last is 7.
        if (index >= 0 && (found < 0 || (first ? index < found : index > found)))
            found = index;
    }
    return found;
}

} // namespace

KeyFocusAttached::KeyFocusAttached(QObject *parent) : QObject(parent), m_item(qobject_cast<QQuickItem *>(parent))
{
    if (!m_item)
        return;
    m_item->installEventFilter(this);
    // An item can be created before it is in a window or move to another one, so each new window
    // is watched as well as the present one.
    connect(m_item, &QQuickItem::windowChanged, this, [](QQuickWindow *window) { PointerFocus::watch(window); });
    PointerFocus::watch(m_item->window());
}

void KeyFocusAttached::setActivates(bool activates)
{
    if (m_activates == activates)
        return;
    m_activates = activates;
    // This puts the item into the Tab chain or takes it out; the event filter checks m_activates
    // separately.
    if (m_item)
        m_item->setActiveFocusOnTab(activates);
    Q_EMIT activatesChanged();
}

void KeyFocusAttached::setVisual(bool visual)
{
    if (m_visual == visual)
        return;
    m_visual = visual;
    Q_EMIT visualChanged();
}

bool KeyFocusAttached::stepInView(bool forward)
{
    QQuickItem *view = viewOf(m_item);
    QQuickItem *row = view ? rowOf(view, m_item) : nullptr;
    // False leaves the key to Qt's normal Tab handling; true tells the filter to swallow it.
    if (!row)
        return false;
    const int next = indexOf(view, row) + (forward ? 1 : -1);
    // With 10 rows, Tab on index 9 gives 10 and Backtab on index 0 gives -1; both fall through to
    // the search outside the rows.
    if (next >= 0 && next < view->property("count").toInt()) {
        focusRow(view, next, forward);
        return true;
    }
    // Past the last row (or before the first): the next item of the chain outside the rows.
    QQuickItem *item = m_item;
    // The bound ends the search in a chain that never leads back to m_item.
    for (int guard = 0; guard < 10000; ++guard) {
        item = item->nextItemInFocusChain(forward);
        // Back at the start, there is nowhere else to go: the key is used up and the focus stays.
        if (!item || item == m_item)
            return true;
        // Forward past everything the view holds (its header lies before the rows); back to
        // the first item that is no row (the header's last control).
        if (forward ? !contentOf(view)->isAncestorOf(item) : !rowOf(view, item))
            break;
    }
    item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void KeyFocusAttached::enteredView(bool forward)
{
    QQuickItem *view = viewOf(m_item);
    QQuickItem *row = view ? rowOf(view, m_item) : nullptr;
    if (!row)
        return;
    const int target = rowInSight(view, forward);
    if (target < 0 || target == indexOf(view, row))
        return;
    // Not while the focus is still being handed over.
    QPointer<QQuickItem> guarded(view);
    QPointer<QQuickItem> self(m_item);
    QMetaObject::invokeMethod(
        this,
        [guarded, self, target, forward] {
            // By the time the queued call runs, the view or the item may be gone, or the focus may
            // have moved elsewhere, and it must not be pulled back.
            if (guarded && self && self->hasActiveFocus())
                focusRow(guarded, target, forward);
        },
        Qt::QueuedConnection);
}

bool KeyFocusAttached::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_item || !m_activates)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeys =
            reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        setVisual(byKeys);
        // Focus from a shortcut shows as key focus too, but stays on the item it was given to.
        if (!stepping && reason != Qt::ShortcutFocusReason && byKeys)
            enteredView(reason == Qt::TabFocusReason);
        break;
    }
    case QEvent::FocusOut:
        setVisual(false);
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the numeric keypad carries KeypadModifier and must still count as pressed
        // without modifiers.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier))
            return stepInView(false);
        if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
            return stepInView(true);
        // Auto-repeat is left out, so holding the key down activates the item once.
        if (modifiers == Qt::NoModifier && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            Q_EMIT activated();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

KeyFocusAttached *KeyFocus::qmlAttachedProperties(QObject *object)
{
    // The constructor makes the item the parent, so the attached object is destroyed with it.
    return new KeyFocusAttached(object);
}
