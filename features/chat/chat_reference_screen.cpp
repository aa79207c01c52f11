/*
 * Loads the record behind a mentioned entity and reduces it to a title and a body for one page.
 * The constructor and `retry` both launch `reload`, which asks the repository and stores a
 * `ChatReferenceSummary` or a failure in `m_load`; the properties read from there, and
 * `recordChanged` tells QML to read again.
 */
#include "chat_reference_screen.h"
#include "qml_pages/vantelia_chat.h"

#include <QPointer>

namespace {

/// The text form of the first of `keys` the record holds (not null).
std::optional<QString> firstText(const Json &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (std::optional<QString> value = json::optionalTextOf(record, key))
            return value;
    }
    return std::nullopt;
}

} // namespace

ChatReferenceSummary ChatReferenceSummary::of(const Json &record, const QString &label)
{
    // Trimming turns a body of spaces into an empty one, so `showsBody` is false for it.
    return {firstText(record, {"title", "name"}).value_or(label),
            firstText(record, {"description", "content", "notes"}).value_or(QString()).trimmed()};
}

ChatReferenceScreen::ChatReferenceScreen(AppContext context, SessionData session, ChatReference reference,
                                         QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_reference(std::move(reference)), m_tasks(new ScreenTasks(this))
{
    // The launch waits for the constructor's body because `reload` uses `m_load`, which is
    // declared after `m_tasks` and so is constructed later.
    m_tasks->launch([this] { return reload(); });
}

ChatReferenceScreen::~ChatReferenceScreen() = default;

QUrl ChatReferenceScreen::pageSource()
{
    return qml_pages::chat::ChatReferencePage();
}

QCoro::Task<> ChatReferenceScreen::reload()
{
    // The screen can be destroyed while the request is awaited; the guarded pointer then turns
    // null.
    const QPointer<ChatReferenceScreen> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT recordChanged();
    std::optional<Json> record;
    try {
        record = co_await m_repository.reference(m_session, m_reference);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    // `self` is tested first because `m_load` is a member of the screen. The ticket test drops the
    // answer of a load that a later one has replaced, such as after `retry`.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (record)
        m_load.finish(ticket, ChatReferenceSummary::of(*record, m_reference.label()));
    else
        m_load.fail(ticket, QString());
    Q_EMIT recordChanged();
}

void ChatReferenceScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void ChatReferenceScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
