/*
 * Shows a test whether text was treated as markup, from two sides: the addresses requested over
 * the network and the format of the text items. Managers made by create() report to the factory
 * that made them, so one list, guarded by a mutex, gathers their requests. The two item functions
 * share one recursive walk and differ in what they match.
 */
#include "markup_probe.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QQuickItem>

namespace test_support {

namespace {

class RecordingManager : public QNetworkAccessManager
{
public:
    // Keeps a reference, so the factory must outlive the managers it creates.
    RecordingManager(RecordingNetworkFactory &factory, QObject *parent)
        : QNetworkAccessManager(parent), m_factory(factory)
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // Noted before the request is sent, so an address whose fetch fails is listed too.
        m_factory.record(request.url());
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    RecordingNetworkFactory &m_factory;
};

// Text, Label and the label inside the toolkit's IconLabel derive from QQuickText, TextArea
// from QQuickTextEdit; both say how they read their text in `textFormat`.
template <typename Visit> void forEachText(QQuickItem *item, const Visit &visit)
{
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
        visit(item);
    for (QQuickItem *child : item->childItems())
        forEachText(child, visit);
}

} // namespace

QNetworkAccessManager *RecordingNetworkFactory::create(QObject *parent)
{
    return new RecordingManager(*this, parent);
}

QList<QUrl> RecordingNetworkFactory::requested() const
{
    // The copy is made under the lock, so the caller can read it while other threads go on
    // recording.
    QMutexLocker lock(&m_mutex);
    return m_requested;
}

void RecordingNetworkFactory::record(const QUrl &url)
{
    QMutexLocker lock(&m_mutex);
    m_requested.append(url);
}

void RecordingNetworkFactory::clear()
{
    QMutexLocker lock(&m_mutex);
    m_requested.clear();
}

QStringList markupNotShownAsTyped(QQuickItem *root, const QString &markup)
{
    QStringList found;
    // Hidden items count here and part of the text is enough: "<b>" in "Hi <b>you</b>" is reported
    // unless the format is PlainText, automatic detection included.
    forEachText(root, [&](QQuickItem *text) {
        const QString shown = text->property("text").toString();
        if (shown.contains(markup) && text->property("textFormat").toInt() != Qt::PlainText)
            found << QString::fromUtf8(text->metaObject()->className()) + QStringLiteral(": ") + shown;
    });
    return found;
}

int countShownAsTyped(QQuickItem *root, const QString &text)
{
    int count = 0;
    forEachText(root, [&](QQuickItem *item) {
        // Here the whole text must match, and isVisible() is also false when a parent is hidden.
        if (item->isVisible() && item->property("text").toString() == text
            && item->property("textFormat").toInt() == Qt::PlainText)
            ++count;
    });
    return count;
}

} // namespace test_support
