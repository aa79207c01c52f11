#pragma once

#include <QList>
#include <QMutex>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QStringList>
#include <QUrl>

class QQuickItem;

/// What the tests of server text shown as typed look at: the network requests of a QML engine
/// (an <img> in text read as rich text is fetched through them) and the text items of a window.
namespace test_support {

/// Gives the engine managers that note every address asked for, from any thread. Set it on
/// the engine before anything is loaded.
class RecordingNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
    [[nodiscard]] QList<QUrl> requested() const;
    void record(const QUrl &url);
    /// Forgets what was asked for so far, so that each test sees its own requests only.
    void clear();

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_requested;
};

/// The texts under `root` (the popups too when it is a window's content item) that hold
/// `markup` and are drawn as anything but plain text, each with its item's class. Text built
/// escaped for links holds the escaped form, not `markup`.
[[nodiscard]] QStringList markupNotShownAsTyped(QQuickItem *root, const QString &markup);
/// How many visible text items under `root` show `text` as plain text.
[[nodiscard]] int countShownAsTyped(QQuickItem *root, const QString &text);

} // namespace test_support
