/*
 * Collects a title, a description, two local times and participants, and posts them as one
 * calendar event. The two pickers and the save run as coroutines on the sheet's task runner, and
 * `m_saving` keeps a save from overlapping another save or the start of a new date pick. The sheet
 * can be destroyed while one of them is suspended, so each checks a QPointer to it before touching
 * members again. A successful save closes the sheet with true, the value on which the agenda
 * decides to reload.
 */
#include "calendar_create_sheet.h"
#include "qml_pages/vantelia_calendar.h"

#include "core/models/iso_date_time.h"
#include "core/network/crm_api.h"
#include "core/presentation/date_picker_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/time_picker_model.h"
#include "core/services/staff_modules_repository.h"

#include <QPointer>

namespace {

// Arguments come by value because a coroutine outlives its call: references could dangle once it
// suspends. The repository is a local, so it stays alive in the coroutine frame until the list has
// arrived.
QCoro::Task<std::vector<StaffMember>> loadMembers(std::shared_ptr<SecureStorage> storage,
                                                  std::shared_ptr<Clock> clock, SessionData session)
{
    const StaffMembersRepository members(std::make_shared<CachedCollectionStore>(storage, clock));
    auto list = members.list(std::move(session), QStringLiteral("calendar"));
    co_return co_await std::move(list);
}

/// Local time as written on the wire: no zone, seconds and milliseconds.
QString localIso(const QDateTime &time)
{
    return IsoDateTime::write(QDateTime(time.date(), time.time(), Qt::LocalTime));
}

Json eventBody(const QString &title, const QString &description, const QDateTime &start, const QDateTime &end,
               const QList<qint64> &staffIds)
{
    // Starts as an explicit array, so an event without participants sends an empty list.
    Json ids = Json::array();
    for (const qint64 id : staffIds)
        ids.push_back(id);
    Json body = Json::object();
    body["event_type"] = "event";
    body["title"] = json::ss(title);
    body["description"] = json::ss(description);
    body["start_at"] = json::ss(localIso(start));
    body["end_at"] = json::ss(localIso(end));
    body["staff_user_ids"] = std::move(ids);
    return body;
}

QString twoDigits(int value)
{
    // Pads to two digits in base 10: 7 gives "07", 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

CalendarCreateSheet::CalendarCreateSheet(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_tasks(new ScreenTasks(this)),
      m_title(new FormTextFieldModel(this)), m_description(new FormTextFieldModel(this)),
      m_members(new MemberPickerFieldModel(m_context.sheets, QStringLiteral("Participantes"), this))
{
    m_title->setLabel(QStringLiteral("Título"));
    m_description->setLabel(QStringLiteral("Descripción (opcional)"));
    m_description->setLines(2);
    m_description->setMaxLines(4);

    const QDateTime now = m_context.clock ? m_context.clock->now() : QDateTime::currentDateTime();
    // Opened at 14:20, the sheet proposes 15:00 to 16:00.
    m_startAt = nextWholeHour(now);
    m_endAt = m_startAt.addSecs(3600);

    // The picker only reports a choice; it is kept here for the request body and handed back as
    // the picker's selection.
    connect(m_members, &MemberPickerFieldModel::changed, this, [this](const QList<qint64> &ids) {
        m_selectedIds = ids;
        m_members->setSelectedIds(ids);
    });
    const auto storage = m_context.secureStorage;
    const auto clock = m_context.clock;
    const SessionData forMembers = m_session;
    QPointer<MemberPickerFieldModel> members(m_members);
    m_tasks->launch([members, storage, clock, forMembers]() {
        return members->setMembers(loadMembers(storage, clock, forMembers));
    });
}

CalendarCreateSheet::~CalendarCreateSheet() = default;

QUrl CalendarCreateSheet::source()
{
    return qml_pages::calendar::CalendarCreateSheetView();
}

ModalRequest CalendarCreateSheet::request(const AppContext &context, SessionData session)
{
    return {source(), new CalendarCreateSheet(context, std::move(session))};
}

QDateTime CalendarCreateSheet::nextWholeHour(const QDateTime &now)
{
    // Converted first, so the hour is cut in local time. 23:40 is cut to 23:00 and becomes 00:00
    // of the next day; exactly 15:00 gives 16:00, not 15:00.
    const QDateTime local = now.toLocalTime();
    const QDateTime hour(local.date(), QTime(local.time().hour(), 0), Qt::LocalTime);
    return hour.addSecs(3600);
}

QString CalendarCreateSheet::format(const QDateTime &time)
{
    return twoDigits(time.date().day()) + QLatin1Char('/') + twoDigits(time.date().month()) +
           QStringLiteral(" · ") + twoDigits(time.time().hour()) + QLatin1Char(':') +
           twoDigits(time.time().minute());
}

void CalendarCreateSheet::setStart(const QDateTime &start)
{
    m_startAt = start;
    // Equal counts as not after: with 10:00 to 11:00, a start of 11:00 moves the end to 12:00,
    // while a start of 10:30 leaves it at 11:00.
    if (!(m_endAt > m_startAt))
        m_endAt = m_startAt.addSecs(3600);
    Q_EMIT timesChanged();
}

void CalendarCreateSheet::setEnd(const QDateTime &end)
{
    // With a start of 10:00, an end of 09:00 becomes 11:00, while 10:00 is kept and gives an event
    // of no length.
    m_endAt = end < m_startAt ? m_startAt.addSecs(3600) : end;
    Q_EMIT timesChanged();
}

// The one signal also announces `m_error`, so callers change the error text before calling this.
void CalendarCreateSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_members->setEnabled(!saving);
    Q_EMIT stateChanged();
}

QCoro::Task<> CalendarCreateSheet::pickDateTime(bool forStart)
{
    if (m_saving || !m_context.dialogs)
        co_return;
    const QPointer<CalendarCreateSheet> self(this);
    const QDateTime current = forStart ? m_startAt : m_endAt;
    const QDate today = m_context.clock ? m_context.clock->now().toLocalTime().date() : QDate::currentDate();
    auto pickingDay = pickDate(m_context.dialogs, {current.date(), firstDay(), lastDay(), today});
    const std::optional<QDate> day = co_await std::move(pickingDay);
    // Cancelling either picker drops the whole change; a day chosen without a time is not applied.
    if (!self || !day)
        co_return;
    auto pickingTime = pickTime(m_context.dialogs, {QTime(current.time().hour(), current.time().minute())});
    const std::optional<QTime> time = co_await std::move(pickingTime);
    if (!self || !time)
        co_return;
    // The setters repair the other end of the range, so a picked start may also move the end.
    const QDateTime picked(*day, QTime(time->hour(), time->minute()), Qt::LocalTime);
    if (forStart)
        setStart(picked);
    else
        setEnd(picked);
}

QCoro::Task<> CalendarCreateSheet::save()
{
    // The flag is set before the first suspension, so a second tap during the request ends here.
    if (m_saving)
        co_return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        m_title->setErrorText(QStringLiteral("El título es obligatorio."));
        co_return;
    }
    m_title->setErrorText(QString());
    const QPointer<CalendarCreateSheet> self(this);
    // Cleared before `setSaving`, whose signal then hides the old message and shows the saving
    // state together.
    m_error.clear();
    setSaving(true);
    const Json body = eventBody(title, m_description->text().trimmed(), m_startAt, m_endAt, m_selectedIds);
    std::optional<QString> failure;
    try {
        auto request = m_submission.post(m_session, QStringLiteral("/staff/calendar"), body);
        co_await std::move(request);
    } catch (const std::exception &error) {
        // Kept for after the try block, where the sheet's existence is checked before the text is
        // stored. An empty optional means success, so even an empty message still counts as a
        // failure.
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (failure)
        m_error = *failure;
    setSaving(false);
    // Closing comes last, since the host owns this model and nothing here may use it afterwards.
    // The any must hold a `bool`, the type the agenda asks for when it shows the sheet.
    if (!failure && m_context.sheets)
        m_context.sheets->close(this, std::any(true));
}

void CalendarCreateSheet::pickStart()
{
    m_tasks->launch([this] { return pickDateTime(true); });
}

void CalendarCreateSheet::pickEnd()
{
    m_tasks->launch([this] { return pickDateTime(false); });
}

void CalendarCreateSheet::submit()
{
    m_tasks->launch([this] { return save(); });
}
