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

/// The topmost visible, enabled item at `scenePoint` in `item`'s subtree that takes the pointer.
QQuickItem *topmostAt(QQuickItem *item, QPointF scenePoint)
{
    if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(scenePoint));
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    // Painted by z, then in order: the last painted lies on top.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem *found = topmostAt(*it, scenePoint))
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
    QQuickItem *top = topmostAt(item->window()->contentItem(), centre);
    return top != nullptr && top != item && !item->isAncestorOf(top);
}
