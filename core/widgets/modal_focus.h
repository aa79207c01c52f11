#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

/// Keeps the keys on a modal surface (a sheet or dialog host, the drawer) while it is shown:
/// the surface takes the focus when it opens, Tab and Shift+Tab go round its own controls only,
/// and when it closes the focus goes back to the item that had it (the sheet under a dialog, a
/// page's field), unless it was put somewhere else meanwhile.
class ModalFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The surface, a focus scope whose focus chain leads to its top layer.
    Q_PROPERTY(QQuickItem *surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    /// Whether it is shown (a closing drawer may still be drawn).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    /// The host whose layers the surface shows, topmost last (none for the drawer).
    Q_PROPERTY(QAbstractItemModel *layers READ layers WRITE setLayers NOTIFY layersChanged)

public:
    explicit ModalFocus(QObject *parent = nullptr);
    ~ModalFocus() override;

    [[nodiscard]] QQuickItem *surface() const { return m_surface; }
    void setSurface(QQuickItem *surface);
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] QAbstractItemModel *layers() const { return m_layers; }
    void setLayers(QAbstractItemModel *layers);

Q_SIGNALS:
    void surfaceChanged();
    void shownChanged();
    void layersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void take();
    void giveBack();
    void step(bool forward);
    void releaseLayers(int first, int last);
    [[nodiscard]] bool holds(const QQuickItem *item) const;

    QPointer<QQuickItem> m_surface;
    QPointer<QQuickItem> m_before;
    bool m_beforeByKeys = false; ///< the keys had given `m_before` its focus
    QPointer<QQuickWindow> m_window; ///< set while the surface holds the keys
    QPointer<QAbstractItemModel> m_layers;
    QMetaObject::Connection m_removal;
    bool m_shown = false;
};
