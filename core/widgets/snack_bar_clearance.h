#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

/// Set on a bar the user presses at the bottom of a surface (the quick bar, a page's or sheet's
/// bottom actions, a floating button): `SnackBarClearance.keepClear: true`.
class SnackBarClearanceAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// Whether snack bars float above this item while it shows.
    Q_PROPERTY(bool keepClear READ keepClear WRITE setKeepClear NOTIFY keepClearChanged)

public:
    explicit SnackBarClearanceAttached(QObject *parent);
    ~SnackBarClearanceAttached() override;

    [[nodiscard]] bool keepClear() const { return m_keepClear; }
    void setKeepClear(bool keepClear);

Q_SIGNALS:
    void keepClearChanged();

private:
    bool m_keepClear = false;
};

/// The snack bar host's measure of the bars it must stay above: `bottomInset` is how far the
/// highest shown bar kept clear reaches up from the bottom of `item`. Measured at each frame
/// while `active`, since a bar moves with its page, its sheet's rise and its layout.
class SnackBarClearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(SnackBarClearanceAttached)
    /// The host whose bottom edge the inset is measured from.
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    /// Whether to measure; the host measures only while a bar shows.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    /// Pixels from the item's bottom edge that the highest bar kept clear takes; 0 for none.
    Q_PROPERTY(qreal bottomInset READ bottomInset NOTIFY bottomInsetChanged)

public:
    using QObject::QObject;

    static SnackBarClearanceAttached *qmlAttachedProperties(QObject *object);

    [[nodiscard]] QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] qreal bottomInset() const { return m_bottomInset; }

    /// The inset `host` needs for the bars kept clear that show in its window now.
    [[nodiscard]] static qreal measure(QQuickItem *host);

Q_SIGNALS:
    void itemChanged();
    void activeChanged();
    void bottomInsetChanged();

private:
    void follow();
    void remeasure();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    bool m_active = false;
    qreal m_bottomInset = 0;
};
