#include "core/widgets/snack_bar_clearance.h"
#include "core/widgets/scene_geometry.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace {

using scene_geometry::paintsOver;
using scene_geometry::seenRect;

using Items = std::vector<QPointer<QQuickItem>>;

/// Every item that asked to be kept clear, in every window; a few dozen, so a frame walks them
/// all while a snack bar shows.
Items &keptClear()
{
    static Items items;
    return items;
}

/// Every modal scrim, in every window.
Items &covering()
{
    static Items items;
    return items;
}

void forget(Items &items, QQuickItem *item)
{
    std::erase_if(items, [item](const QPointer<QQuickItem> &kept) { return kept.isNull() || kept == item; });
}


/// Whether a scrim shown in the item's window lies over it: what a modal sheet, dialog or
/// drawer covers takes no presses and needs no room.
bool underScrim(const QQuickItem *item, QPointF sceneCentre)
{
    for (const QPointer<QQuickItem> &scrim : covering()) {
        if (!scrim || scrim->window() != item->window())
            continue;
        if (seenRect(scrim).contains(sceneCentre) && paintsOver(scrim, item))
            return true;
    }
    return false;
}

} // namespace

SnackBarClearanceAttached::SnackBarClearanceAttached(QObject *parent) : QObject(parent) {}

SnackBarClearanceAttached::~SnackBarClearanceAttached()
{
    auto *item = qobject_cast<QQuickItem *>(parent());
    forget(keptClear(), item);
    forget(covering(), item);
}

void SnackBarClearanceAttached::setKeepClear(bool keepClear)
{
    if (m_keepClear == keepClear)
        return;
    m_keepClear = keepClear;
    auto *item = qobject_cast<QQuickItem *>(parent());
    forget(keptClear(), item);
    if (keepClear && item)
        keptClear().emplace_back(item);
    Q_EMIT keepClearChanged();
}

void SnackBarClearanceAttached::setCovers(bool covers)
{
    if (m_covers == covers)
        return;
    m_covers = covers;
    auto *item = qobject_cast<QQuickItem *>(parent());
    forget(covering(), item);
    if (covers && item)
        covering().emplace_back(item);
    Q_EMIT coversChanged();
}

SnackBarClearanceAttached *SnackBarClearance::qmlAttachedProperties(QObject *object)
{
    return new SnackBarClearanceAttached(object);
}

void SnackBarClearance::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, &QQuickItem::windowChanged, this, nullptr);
    m_item = item;
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &SnackBarClearance::follow);
    follow();
    Q_EMIT itemChanged();
}

void SnackBarClearance::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    follow();
    Q_EMIT activeChanged();
}

qreal SnackBarClearance::measure(QQuickItem *host, QSizeF size, qreal restMargin)
{
    if (!host || !host->window())
        return 0;
    // What the user sees of each item kept clear, where the host measures.
    std::vector<QRectF> shown;
    for (const QPointer<QQuickItem> &item : keptClear()) {
        if (!item || item->window() != host->window())
            continue;
        const QRectF seen = seenRect(item);
        if (seen.isEmpty() || underScrim(item, seen.center()))
            continue;
        shown.push_back(host->mapRectFromScene(seen));
    }
    // Raised above each item the bar would lie over, until it lies over none; never past the
    // middle, where a bar of buttons at the bottom is no longer what it stands for.
    const qreal limit = host->height() / 2;
    const qreal left = (host->width() - size.width()) / 2;
    qreal inset = 0;
    for (bool raised = true; raised && inset < limit;) {
        raised = false;
        const QRectF bar(left, host->height() - restMargin - inset - size.height(), size.width(), size.height());
        for (const QRectF &item : shown) {
            if (item.intersects(bar) && host->height() - item.top() > inset) {
                inset = host->height() - item.top();
                raised = true;
            }
        }
    }
    return std::min(inset, limit);
}

void SnackBarClearance::follow()
{
    QQuickWindow *window = m_active && m_item ? m_item->window() : nullptr;
    if (window != m_window) {
        disconnect(m_frames);
        m_window = window;
        if (window)
            m_frames = connect(window, &QQuickWindow::afterAnimating, this, &SnackBarClearance::remeasure);
    }
    remeasure();
}

void SnackBarClearance::remeasure()
{
    const qreal inset = m_active ? measure(m_item, {m_barWidth, m_barHeight}, m_restMargin) : 0;
    if (qFuzzyCompare(inset + 1, m_bottomInset + 1))
        return;
    m_bottomInset = inset;
    Q_EMIT bottomInsetChanged();
}
