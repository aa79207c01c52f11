#include "core/widgets/snack_bar_clearance.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace {

/// Every item that asked to be kept clear, in every window; few, so a frame walks them all.
std::vector<QPointer<QQuickItem>> &keptClear()
{
    static std::vector<QPointer<QQuickItem>> items;
    return items;
}

void forget(QQuickItem *item)
{
    auto &items = keptClear();
    std::erase_if(items, [item](const QPointer<QQuickItem> &kept) { return kept.isNull() || kept == item; });
}

} // namespace

SnackBarClearanceAttached::SnackBarClearanceAttached(QObject *parent) : QObject(parent) {}

SnackBarClearanceAttached::~SnackBarClearanceAttached()
{
    forget(qobject_cast<QQuickItem *>(parent()));
}

void SnackBarClearanceAttached::setKeepClear(bool keepClear)
{
    if (m_keepClear == keepClear)
        return;
    m_keepClear = keepClear;
    auto *item = qobject_cast<QQuickItem *>(parent());
    forget(item);
    if (keepClear && item)
        keptClear().emplace_back(item);
    Q_EMIT keepClearChanged();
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

qreal SnackBarClearance::measure(QQuickItem *host)
{
    if (!host || !host->window())
        return 0;
    qreal inset = 0;
    for (const QPointer<QQuickItem> &bar : keptClear()) {
        // isVisible is the effective visibility: a bar of a page or section not shown is skipped.
        if (!bar || bar->window() != host->window() || !bar->isVisible() || bar->width() <= 0 || bar->height() <= 0)
            continue;
        const qreal top = bar->mapToItem(host, QPointF(0, 0)).y();
        const qreal bottom = top + bar->height();
        // Only bars that reach the bottom part of the host; one that lies wholly below it (a
        // sheet still rising) or at its top needs no room.
        if (top >= host->height() || bottom <= host->height() / 2)
            continue;
        inset = std::max(inset, host->height() - top);
    }
    return std::min(inset, host->height() / 2);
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
    const qreal inset = m_active ? measure(m_item) : 0;
    if (qFuzzyCompare(inset + 1, m_bottomInset + 1))
        return;
    m_bottomInset = inset;
    Q_EMIT bottomInsetChanged();
}
