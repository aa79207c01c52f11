/*
 * Fetches one record from its endpoint and picks the layout that displays it. reload() takes a
 * ticket, waits for the answer, settles m_record and then calls rebuildLayout(), so the layout
 * always follows the stored record. For a client or prospect profile the rebuild also creates the
 * activity and budget cards, which then load their own data. recordChanged goes out once when a
 * load starts and again when it settles.
 */
#include "read_only_record_detail_screen.h"
#include "qml_pages/vantelia_records.h"

#include "core/network/crm_api.h"

#include <QPointer>

// Anything but an object is replaced by an empty one, so the fallback in reload() is an object in
// every case.
ReadOnlyRecordDetailScreen::ReadOnlyRecordDetailScreen(AppContext context, SessionData session, QString endpoint,
                                                       QString title, QString icon, Json initialRecord,
                                                       QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_endpoint(std::move(endpoint)),
      m_title(std::move(title)), m_icon(std::move(icon)),
      m_initialRecord(initialRecord.is_object() ? std::move(initialRecord) : Json::object()),
      m_tasks(new ScreenTasks(this))
{
    m_tasks->launch([&] { return reload(); });
}

ReadOnlyRecordDetailScreen::~ReadOnlyRecordDetailScreen() = default;

QUrl ReadOnlyRecordDetailScreen::pageSource()
{
    return qml_pages::records::ReadOnlyRecordDetailPage();
}

QCoro::Task<> ReadOnlyRecordDetailScreen::reload()
{
    const QPointer<ReadOnlyRecordDetailScreen> self(this);
    const auto ticket = m_record.begin();
    Q_EMIT recordChanged();
    std::optional<Json> answer;
    bool failed = false;
    try {
        answer = co_await CrmApi::requestJson(m_session, QStringLiteral("GET"), m_endpoint);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
        failed = true;
    }
    // The screen may have been closed during the request; no member may be touched before this
    // check.
    if (!self)
        co_return;
    bool settled = false;
    if (failed) {
        settled = m_record.fail(ticket, QString());
    } else {
        const Json *data = json::member(*answer, "data");
        // The record is copied out because data points into the local answer. Without a "data"
        // object the load still succeeds, with the record the screen was opened with.
        settled = m_record.finish(ticket, data && data->is_object() ? Json(*data) : m_initialRecord);
    }
    // A newer load has taken over, so the layout and the cards are left to it.
    if (!settled)
        co_return;
    rebuildLayout();
    Q_EMIT recordChanged();
}

void ReadOnlyRecordDetailScreen::rebuildLayout()
{
    const std::optional<Json> &record = m_record.value();
    // With no record held, the old layout is cleared rather than left on show.
    if (!record) {
        m_layout = {};
        return;
    }
    switch (record_layouts::chooseLayout(*record, m_endpoint)) {
    case RecordDetailLayout::Kind::FormSubmission:
        m_layout = record_layouts::formSubmissionDetail(*record);
        break;
    case RecordDetailLayout::Kind::StaffTicket:
        m_layout = record_layouts::staffTicketDetail(*record);
        break;
    case RecordDetailLayout::Kind::ClientProfile:
        m_layout = record_layouts::clientProfileDetail(*record, kindWord());
        makeProfileCards(*record);
        break;
    case RecordDetailLayout::Kind::Generic:
        m_layout = record_layouts::genericRecordDetail(*record, m_icon, m_title);
        break;
    }
}

// The word also decides how EntityBudgets binds its budgets: "/staff/prospects/8" gives a
// prospect's id, any other path a client's.
QString ReadOnlyRecordDetailScreen::kindWord() const
{
    return m_endpoint.startsWith(QLatin1String("/staff/prospects/")) ? QStringLiteral("prospecto")
                                                                     : QStringLiteral("cliente");
}

// Runs on every profile rebuild but makes each card once, so a retry keeps the existing cards and
// what they have loaded. A record without a positive id gets none, as the cards need a contact to
// bind to.
void ReadOnlyRecordDetailScreen::makeProfileCards(const Json &record)
{
    const qint64 id = json::integerOf(record, "id", 0);
    if (id <= 0)
        return;
    if (!m_activity)
        m_activity = new EntityActivity(m_context, m_session, m_endpoint + QStringLiteral("/context"), id, kindWord(),
                                        this);
    // The budgets card needs the read right; the activity card above is made without such a check.
    if (!m_budgets && m_session.can("proposals", "read"))
        m_budgets = new EntityBudgets(m_context, m_session, id, kindWord(), this);
}

void ReadOnlyRecordDetailScreen::retry()
{
    m_tasks->launch([&] { return reload(); });
}

void ReadOnlyRecordDetailScreen::openLink(const QUrl &link)
{
    if (m_context.urlLauncher)
        static_cast<void>(m_context.urlLauncher->open(link));
}

void ReadOnlyRecordDetailScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
