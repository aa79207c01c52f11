/*
 * Shows one ticket's conversation and sends replies to it. `load` fetches the detail, turns its
 * messages into rows and records the outcome in `m_detail`, from which title, subtitle, error and
 * `canReply` are derived. `send` goes through `sendReply` to `replyAndReload`, which posts the
 * text, clears the field and loads again. Loads can overlap, so each one holds a token from
 * `m_detail.begin()` and applies its result only while that token is current.
 */
#include "portal_ticket_detail_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "core/network/crm_api_exception.h"
#include "portal_tickets_screen.h"

#include <QPointer>

namespace portal_ticket_detail {

QString title(const Json &detail)
{
    return json::optionalTextOf(detail, "title").value_or(QStringLiteral("Ticket"));
}

bool isStaffReply(const Json &message)
{
    const Json *flag = json::member(message, "is_staff_reply");
    if (!flag)
        return false;
    if (flag->is_boolean())
        return flag->get<bool>();
    // 1.0 is the number 1 as much as 1 is: a server that writes its flags as reals still
    // marks its staff.
    if (flag->is_number())
        return flag->get<double>() == 1.0;
    return false; // the text "1" and anything else are the client's own
}

// A "message_text" that is present but empty still wins: with "message_text" as "" and "message"
// as "Hola" the result is empty. Only a missing or null one falls through to "message".
QString messageText(const Json &message)
{
    if (std::optional<QString> text = json::optionalTextOf(message, "message_text"))
        return *text;
    return json::optionalTextOf(message, "message").value_or(QString());
}

// The index counts the object entries alone, so a list of object, number, object gives rows 0 and
// 1. The second field is true for the client's own messages.
std::vector<PortalMessageRow> messages(const Json &detail)
{
    const Json *list = json::member(detail, "messages");
    if (!list || !list->is_array())
        return {};
    std::vector<PortalMessageRow> rows;
    int index = 0;
    for (const Json &message : json::objects(*list)) {
        const bool staff = isStaffReply(message);
        rows.push_back(
            {index++, !staff, staff ? QStringLiteral("Equipo") : QStringLiteral("Tú"), messageText(message)});
    }
    return rows;
}

} // namespace portal_ticket_detail

PortalTicketDetailScreen::PortalTicketDetailScreen(AppContext context, SessionData session,
                                                   PortalTicket ticket, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_ticket(std::move(ticket)), m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this)),
      m_messages(new PortalMessageListModel(this)), m_reply(new FormTextFieldModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    m_reply->setHint(QStringLiteral("Escribe una respuesta"));
    m_reply->setMaxLength(replyLimit);
    m_reply->setLines(1);
    m_reply->setMaxLines(4);
    connect(m_runner, &MobileMutationRunner::busyChanged, this, [this] {
        // The field is locked during the change because `replyAndReload` empties it after the
        // post; anything typed in between would be lost.
        m_reply->setEnabled(!m_runner->busy());
        Q_EMIT replyingChanged();
    });
    // Comes last because the load uses the task runner and the message model and reports through
    // signals.
    refresh();
}

PortalTicketDetailScreen::~PortalTicketDetailScreen() = default;

QUrl PortalTicketDetailScreen::pageSource()
{
    return qml_pages::portal::PortalTicketDetailPage();
}

QString PortalTicketDetailScreen::title() const
{
    return m_detail.value() ? portal_ticket_detail::title(*m_detail.value()) : QString();
}

QString PortalTicketDetailScreen::subtitle() const
{
    if (!m_detail.value())
        return {};
    return portal_ticket_labels::summary(json::textOf(*m_detail.value(), "status"),
                                         json::textOf(*m_detail.value(), "priority"));
}

// Only the exact code "closed" blocks replies; an unknown status leaves the bar open. `failed()`
// is false during a load, so `loading()` has to be asked too.
bool PortalTicketDetailScreen::canReply() const
{
    return !loading() && !failed() && m_detail.value() &&
           json::textOf(*m_detail.value(), "status") != QLatin1String("closed");
}

QCoro::Task<std::optional<QString>> PortalTicketDetailScreen::load()
{
    const QPointer<PortalTicketDetailScreen> self(this);
    // This is the token of the load, not the portal ticket in `m_ticket`. The signal that follows
    // lets the bindings see the loading state before the request is awaited.
    const auto ticket = m_detail.begin();
    Q_EMIT detailChanged();
    std::optional<Json> detail;
    std::optional<QString> refusal;
    QString failure;
    try {
        detail = co_await m_repository.ticket(m_session, m_ticket.id);
    } catch (const CrmApiException &error) {
        // A `CrmApiException` fills both texts: `failure` is shown in the page and `refusal` goes
        // back to the caller. Other exceptions fill only `failure`, so the caller gets no refusal.
        refusal = error.message();
        failure = *refusal;
    } catch (...) {
        failure = loadFailureText();
    }
    // `self` is tested before `m_detail` is touched, as the screen may be gone. A load overtaken
    // by a newer one leaves rows and state alone.
    if (!self || !m_detail.isCurrent(ticket))
        co_return refusal;
    if (detail) {
        // The rows are built before `finish`, which receives the detail by move.
        m_messages->setRows(portal_ticket_detail::messages(*detail));
        m_detail.finish(ticket, std::move(*detail));
    } else {
        // Clears the old conversation so that it does not remain beside the error.
        m_messages->setRows({});
        m_detail.fail(ticket, failure);
    }
    Q_EMIT detailChanged();
    co_return refusal;
}

// The refusal can be dropped because `load` has already recorded the failure in `m_detail`.
QCoro::Task<> PortalTicketDetailScreen::reload()
{
    co_await load();
}

QCoro::Task<std::optional<QString>> PortalTicketDetailScreen::replyAndReload(QString text)
{
    const QPointer<PortalTicketDetailScreen> self(this);
    const qint64 id = m_ticket.id;
    // The inner function refers to `id` and `text` by reference; both live in this coroutine's
    // frame, which lasts across the await.
    auto reply =
        refusalOf(m_submission.submit(PortalRepository::ticketMessagesPath(id),
                                      PortalRepository::messageBody(text), [&](const QString &operationId) {
                                          return m_repository.replyTicket(m_session, id, text, operationId);
                                      }));
    if (std::optional<QString> refusal = co_await std::move(reply))
        co_return refusal; // the typed text stays
    if (!self)
        co_return std::nullopt;
    m_reply->setText(QString());
    // A refusal of this load is returned like one of the reply, although by now the reply was
    // accepted and the field emptied.
    co_return co_await load();
}

// Blank text ends quietly, without the snack bar the compose screen shows for incomplete input.
QCoro::Task<> PortalTicketDetailScreen::sendReply()
{
    const QString text = m_reply->text().trimmed();
    if (text.isEmpty())
        co_return;
    auto run = runPortalChange(this, m_context, m_runner, [this, text] { return replyAndReload(text); });
    co_await std::move(run);
}

// Needs no failure handler, unlike `send`: `load` turns a failed request into the page's error
// state.
void PortalTicketDetailScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalTicketDetailScreen::send()
{
    m_tasks->launch(
        [this] { return sendReply(); },
        [this](const QString &failure) { showPortalSnackBar(m_context, portalChangeFailureText(failure)); });
}

void PortalTicketDetailScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
