#include "modal_focus.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

ModalFocus::ModalFocus(QObject *parent) : QObject(parent) {}

ModalFocus::~ModalFocus()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void ModalFocus::setSurface(QQuickItem *surface)
{
    if (surface == m_surface)
        return;
    m_surface = surface;
    Q_EMIT surfaceChanged();
    update();
}

void ModalFocus::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    update();
}

void ModalFocus::setLayers(QAbstractItemModel *layers)
{
    if (layers == m_layers)
        return;
    disconnect(m_removal);
    m_layers = layers;
    if (layers)
        m_removal = connect(layers, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this](const QModelIndex &, int first, int last) { releaseLayers(first, last); });
    Q_EMIT layersChanged();
}

void ModalFocus::releaseLayers(int, int last)
{
    // Only the top layer holds the keys. It lets them go while it is whole: a control inside
    // it that loses them while the layer is being destroyed (an open drop-down list closing
    // its popup) crashed the toolkit.
    if (!m_window || !m_surface || !m_layers || last != m_layers->rowCount() - 1)
        return;
    QQuickItem *layer = m_window->activeFocusItem();
    if (layer == nullptr || layer == m_surface || !holds(layer))
        return;
    while (layer->parentItem() != m_surface)
        layer = layer->parentItem();
    layer->setFocus(false);
}

void ModalFocus::update()
{
    const bool holding = m_window != nullptr;
    if (m_shown && m_surface && !holding)
        take();
    else if ((!m_shown || !m_surface) && holding)
        giveBack();
}

void ModalFocus::take()
{
    m_window = m_surface->window();
    if (!m_window)
        return;
    QQuickItem *current = m_window->activeFocusItem();
    m_before = current != nullptr && !holds(current) ? current : nullptr;
    // A control the keys had brought the focus to shows its ring again when it gets it back.
    m_beforeByKeys = m_before && m_before->property("visualFocus").toBool();
    m_surface->forceActiveFocus(Qt::PopupFocusReason);
    // Filters installed later are asked first: a dialog over a sheet takes Tab before it.
    m_window->installEventFilter(this);
}

void ModalFocus::giveBack()
{
    const QPointer<QQuickWindow> window = m_window;
    m_window = nullptr;
    if (!window)
        return;
    window->removeEventFilter(this);
    // A surface that goes invisible first has already lost the focus to the window's root.
    QQuickItem *current = window->activeFocusItem();
    const bool lost = current == nullptr || current == window->contentItem() || holds(current);
    if (lost && m_before)
        m_before->forceActiveFocus(m_beforeByKeys ? Qt::TabFocusReason : Qt::PopupFocusReason);
    m_before = nullptr;
}

bool ModalFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            // The toolkit would go on through the whole window (from a focus scope, from its
            // first control): the surface's own chain is walked here instead.
            step(forward);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalFocus::step(bool forward)
{
    if (!m_window || !m_surface)
        return;
    QQuickItem *start = m_window->activeFocusItem();
    if (start == nullptr || !holds(start))
        start = m_surface;
    // The window's focus chain goes round every item; the first one inside the surface is next.
    QQuickItem *item = start;
    for (int steps = 0; steps < 10000; ++steps) {
        item = item->nextItemInFocusChain(forward);
        if (item == nullptr || item == start)
            return;
        if (item != m_surface && holds(item)) {
            item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool ModalFocus::holds(const QQuickItem *item) const
{
    for (; item != nullptr; item = item->parentItem()) {
        if (item == m_surface)
            return true;
    }
    return false;
}
