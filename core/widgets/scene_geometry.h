#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

#include <iterator>
#include <vector>

/// Where items stand on their window as a user sees them: shared by the snack bar's clearance
/// and the tests that check what a page shows.
namespace scene_geometry {

/// The part of `item` a user sees, in scene coordinates: none when it or a parent is hidden or
/// transparent, or where a clipping parent or the window cuts it away.
inline QRectF seenRect(const QQuickItem *item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0 || !item->window())
        return {};
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *parent = item; parent; parent = parent->parentItem()) {
        if (parent->opacity() <= 0)
            return {};
        if (parent != item && parent->clip())
            rect &= parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
    }
    rect &= QRectF(QPointF(), item->window()->size());
    return rect.width() > 0 && rect.height() > 0 ? rect : QRectF();
}

/// Whether `a` is painted over `b`: children over their parent, siblings by z, then in order.
inline bool paintsOver(const QQuickItem *a, const QQuickItem *b)
{
    if (a->isAncestorOf(b))
        return false;
    if (b->isAncestorOf(a))
        return true;
    std::vector<const QQuickItem *> upA;
    std::vector<const QQuickItem *> upB;
    for (const QQuickItem *item = a; item; item = item->parentItem())
        upA.push_back(item);
    for (const QQuickItem *item = b; item; item = item->parentItem())
        upB.push_back(item);
    auto itA = upA.rbegin();
    auto itB = upB.rbegin();
    if (*itA != *itB)
        return false;
    while (std::next(itA) != upA.rend() && std::next(itB) != upB.rend() && *std::next(itA) == *std::next(itB)) {
        ++itA;
        ++itB;
    }
    const QQuickItem *common = *itA;
    const QQuickItem *underA = *std::next(itA);
    const QQuickItem *underB = *std::next(itB);
    if (underA->z() != underB->z())
        return underA->z() > underB->z();
    const QList<QQuickItem *> children = common->childItems();
    return children.indexOf(underA) > children.indexOf(underB);
}

} // namespace scene_geometry
