#pragma once

#include "core/network/http_transport.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

/// How pictures are fetched: the transport (the real one when unset) and its limits (a body
/// never over `answer_size::picture`).
/// Pictures go out as plain GET requests, outside the CRM client and without session headers.
struct RemotePictureSettings
{
    std::shared_ptr<HttpTransport> transport;
    HttpLimits limits;
};

/// A picture from an address the server gave (an avatar, a logo), drawn as SVG or as a bitmap
/// by the address, scaled to cover or fit the item and clipped to its rounded corners. Only
/// https addresses are fetched; `showsFallback` says when the face behind it is to be seen.
class RemotePicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The address as the server gave it; blanks around it are ignored.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    /// Radius of the corners the picture is clipped to; half the side clips to a circle.
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    /// Whether the address is drawn as SVG.
    Q_PROPERTY(bool svg READ svg NOTIFY sourceChanged)
    /// Whether the fallback face shows: without an address, on failure, and while an SVG loads.
    Q_PROPERTY(bool showsFallback READ showsFallback NOTIFY statusChanged)

public:
    enum class FillMode { Cover, Contain };
    Q_ENUM(FillMode)
    /// Null: no address. Error: an address that is not fetched, or loading or drawing failed.
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RemotePicture(QQuickItem *parent = nullptr);

    [[nodiscard]] QString source() const { return m_source; }
    void setSource(const QString &source);
    [[nodiscard]] FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode fillMode);
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool svg() const { return m_svg; }
    [[nodiscard]] bool showsFallback() const;

    void paint(QPainter *painter) override;

    /// How every picture is fetched from now on.
    static void configure(RemotePictureSettings settings);

Q_SIGNALS:
    void sourceChanged();
    void fillModeChanged();
    void cornerRadiusChanged();
    void statusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QCoro::Task<> load(quint64 generation, QUrl url);
    void decode();
    void setStatus(Status status);

    QString m_source;
    FillMode m_fillMode = FillMode::Cover;
    qreal m_cornerRadius = 0;
    Status m_status = Status::Null;
    bool m_svg = false;
    quint64 m_generation = 0;
    QByteArray m_bytes;
    QImage m_image;
};

/// The face drawn in place of a missing picture, for QML.
class IdentityVisuals : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    /// The name's first character upper-cased, or "?" for a blank name.
    Q_INVOKABLE QString initial(const QString &name) const;
};
