#include "core/widgets/pointer_cover.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

bool takesPointer(const QQuickItem *item)
{
    // The popup overlay spans the window while any popup shows; only the popups in it count.
    if (item->inherits("QQuickOverlay"))
        return false;
    return item->acceptedMouseButtons() != Qt::NoButton || item->acceptHoverEvents() || item->acceptTouchEvents();
}

/// The topmost visible item at `scenePoint` in `item`'s subtree that takes the pointer. Disabled
/// items let the pointer through to what lies under them, so they cover nothing; `target` and
/// its ancestors count all the same: a disabled button lies where it is, and is not covered
/// by the bar it stands on.
QQuickItem *topmostAt(QQuickItem *item, QPointF scenePoint, const QQuickItem *target)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    if (!item->isEnabled() && item != target && !item->isAncestorOf(target))
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(scenePoint));
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    // Painted by z, then in order: the last painted lies on top.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem *found = topmostAt(*it, scenePoint, target))
            return found;
    }
    return inside && takesPointer(item) ? item : nullptr;
}

} // namespace

bool PointerCover::covered(QQuickItem *item)
{
    if (!item || !item->window())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QQuickItem *top = topmostAt(item->window()->contentItem(), centre, item);
    return top != nullptr && top != item && !item->isAncestorOf(top);
}
