#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

/// Set by the pieces the user presses at the bottom of a surface (AppButton, and so every
/// submit button; the floating buttons; the quick bar) and on a bar of bottom actions:
/// `SnackBarClearance.keepClear: true`. Set by a modal scrim: `SnackBarClearance.covers: true`,
/// what it lies over never needs room.
class SnackBarClearanceAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// Whether a snack bar that would lie over this item while it shows floats above it.
    Q_PROPERTY(bool keepClear READ keepClear WRITE setKeepClear NOTIFY keepClearChanged)
    /// Whether this item, while it shows, hides from the user what it is painted over.
    Q_PROPERTY(bool covers READ covers WRITE setCovers NOTIFY coversChanged)

public:
    explicit SnackBarClearanceAttached(QObject *parent);
    ~SnackBarClearanceAttached() override;

    [[nodiscard]] bool keepClear() const { return m_keepClear; }
    void setKeepClear(bool keepClear);
    [[nodiscard]] bool covers() const { return m_covers; }
    void setCovers(bool covers);

Q_SIGNALS:
    void keepClearChanged();
    void coversChanged();

private:
    bool m_keepClear = false;
    bool m_covers = false;
};

/// The snack bar host's measure of the items it must stay clear of: `bottomInset` is how far
/// above its resting place (`restMargin` above the bottom of `item`, centred, `barWidth` by
/// `barHeight`) the bar must float so that it lies over none of the items kept clear that a user
/// sees there. An item hidden, transparent, clipped away or under a modal scrim never counts.
/// Measured at each frame while `active`, since an item moves with its page, its sheet's rise
/// and its layout.
class SnackBarClearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(SnackBarClearanceAttached)
    /// The host whose bottom edge the inset is measured from.
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    /// Whether to measure; the host measures only while a bar shows.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    /// The snack bar's size and its margin above the host's bottom edge at rest.
    Q_PROPERTY(qreal barWidth MEMBER m_barWidth NOTIFY barChanged)
    Q_PROPERTY(qreal barHeight MEMBER m_barHeight NOTIFY barChanged)
    Q_PROPERTY(qreal restMargin MEMBER m_restMargin NOTIFY barChanged)
    /// Pixels from the host's bottom edge that the items kept clear under the bar take (the
    /// bar's own margin comes on top); 0 for none.
    Q_PROPERTY(qreal bottomInset READ bottomInset NOTIFY bottomInsetChanged)

public:
    using QObject::QObject;

    static SnackBarClearanceAttached *qmlAttachedProperties(QObject *object);

    [[nodiscard]] QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] qreal bottomInset() const { return m_bottomInset; }

    /// The inset `host` needs for a bar of `size` resting `restMargin` above its bottom edge,
    /// for the items kept clear that show in its window now.
    [[nodiscard]] static qreal measure(QQuickItem *host, QSizeF size, qreal restMargin);

Q_SIGNALS:
    void itemChanged();
    void activeChanged();
    void bottomInsetChanged();
    void barChanged();

private:
    void follow();
    void remeasure();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    bool m_active = false;
    qreal m_barWidth = 0;
    qreal m_barHeight = 48;
    qreal m_restMargin = 0;
    qreal m_bottomInset = 0;
};
