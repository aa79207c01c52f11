/*
 * Fakes the server side of a time clock for tests. A request enters through answer(), which finds
 * the user's clock, reads the action from the path and hands over to the matching builder or
 * handler. Clock-ins, incidents and absences are put at the front of that user's lists, and the
 * dashboard, report and record queries read those lists back along with fixed samples. Clocking
 * follows a small state machine, so a clock type is accepted or refused depending on the one
 * accepted before it. Times come from the injected clock function, which lets a test decide what
 * counts as today.
 */
#include "demo_time_clock.h"

#include <QCryptographicHash>

namespace test_support {

namespace {

FakeResponse refusal(int status, const char *message)
{
    return FakeResponse::json(Json{{"message", message}}, status);
}

QString isoDay(QDate day)
{
    return day.toString(Qt::ISODate);
}

// The text carries no milliseconds and no offset. workedToday() and records() parse it back with
// Qt::ISODate, which reads such text as local time.
QString isoMoment(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

/// Whether `type` may follow `state`: out → in → break_start → break_end → … → out.
bool follows(const QString &state, const QString &type)
{
    // Both states mean the user is working at this moment, so a break or the exit may follow
    // either. A second break after break_end is therefore accepted.
    const bool open = state == QLatin1String("in") || state == QLatin1String("break_end");
    if (type == QLatin1String("in"))
        return state == QLatin1String("out");
    if (type == QLatin1String("break_start") || type == QLatin1String("out"))
        return open;
    if (type == QLatin1String("break_end"))
        return state == QLatin1String("break_start");
    // An unknown or blank type fits no state, so clock() answers it with 409 like a step out of
    // order.
    return false;
}

// Trimming makes a value of blanks count as empty in the checks below.
QString text(const Json &body, const char *key)
{
    return json::textOf(body, key).trimmed();
}

} // namespace

DemoTimeClock::DemoTimeClock(std::function<QDateTime()> now) : m_now(std::move(now)) {}

Json DemoTimeClock::module()
{
    Json operations = Json::array();
    // The operations come from routes(), so an action added there is listed here as well.
    for (const auto &[method, action] : routes())
        operations.push_back(Json{{"id", json::ss(action)}, {"methods", Json::array({method.toStdString()})}});
    return Json{{"slug", json::ss(slug())},  {"version", 1},          {"title", "Fichaje"},
                {"icon", "schedule"},        {"screen_type", "time_clock_v1"}, {"operations", operations}};
}

// answer() has a branch for each action named here; a new route needs an entry in both places.
QList<QPair<QByteArray, QString>> DemoTimeClock::routes()
{
    return {{"GET", QStringLiteral("dashboard")},       {"POST", QStringLiteral("clock")},
            {"POST", QStringLiteral("incident_create")}, {"POST", QStringLiteral("absence_create")},
            {"GET", QStringLiteral("report")},           {"POST", QStringLiteral("records")}};
}

// The returned reference points into m_users. Inserting another user may rehash the table and
// leave it dangling, so it should not be kept beyond the request.
DemoTimeClock::UserClock &DemoTimeClock::clockOf(const QString &user)
{
    auto found = m_users.find(user);
    if (found != m_users.end())
        return *found;
    // Every user starts with a closed yesterday and a request already reviewed.
    UserClock clock;
    const QDateTime yesterday = m_now().addDays(-1);
    const QDate day = yesterday.date();
    // The records run newest first, as workedToday() needs, and end on "out" to agree with the
    // initial state. They carry no timezone, which records() fills in. The day adds up to 302
    // minutes before the break and 151 after it.
    clock.history = Json::array({
        Json{{"clock_type", "out"}, {"clocked_at", json::ss(isoMoment(QDateTime(day, QTime(17, 2))))}},
        Json{{"clock_type", "break_end"}, {"clocked_at", json::ss(isoMoment(QDateTime(day, QTime(14, 31))))}},
        Json{{"clock_type", "break_start"}, {"clocked_at", json::ss(isoMoment(QDateTime(day, QTime(14, 0))))}},
        Json{{"clock_type", "in"}, {"clocked_at", json::ss(isoMoment(QDateTime(day, QTime(8, 58))))}},
    });
    // Counted from yesterday, the leave spans days 20 to 24, five days with both ends included.
    clock.absences = Json::array({Json{{"absence_type", "vacaciones"},
                                       {"status", "approved"},
                                       {"start_date", json::ss(isoDay(day.addDays(20)))},
                                       {"end_date", json::ss(isoDay(day.addDays(24)))}}});
    return *m_users.insert(user, clock);
}

FakeResponse DemoTimeClock::answer(const RecordedRequest &request, const QString &user)
{
    UserClock &clock = clockOf(user);
    // The query is cut off first, so a slash inside it can't be taken for a path separator:
    // ".../clock?next=a/b" gives "clock".
    const QString action = request.apiPath.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    // A missing or non-object body becomes an empty object, so the branches can look up keys
    // without testing for it.
    const Json body = request.json && request.json->is_object() ? *request.json : Json::object();
    if (action == QLatin1String("dashboard"))
        return FakeResponse::json(Json{{"data", dashboard(clock)}});
    // The local variable clock hides the method of the same name, hence this->.
    if (action == QLatin1String("clock"))
        return this->clock(clock, body);
    if (action == QLatin1String("incident_create")) {
        if (text(body, "details").isEmpty())
            return refusal(422, "Explica la incidencia.");
        Json incident{{"incident_type", json::ss(text(body, "incident_type"))},
                      {"status", "reported"},
                      {"incident_date", json::ss(text(body, "incident_date"))},
                      {"details", json::ss(text(body, "details"))}};
        clock.incidents.insert(clock.incidents.begin(), incident);
        return FakeResponse::json(Json{{"data", incident}}, 201);
    }
    if (action == QLatin1String("absence_create")) {
        const QDate start = QDate::fromString(text(body, "start_date"), Qt::ISODate);
        const QDate end = QDate::fromString(text(body, "end_date"), Qt::ISODate);
        // An end equal to the start passes, which makes a one-day absence.
        if (!start.isValid() || !end.isValid() || end < start)
            return refusal(422, "Las fechas de la ausencia no son válidas.");
        Json absence{{"absence_type", json::ss(text(body, "absence_type"))},
                     {"status", "pending"},
                     {"start_date", json::ss(isoDay(start))},
                     {"end_date", json::ss(isoDay(end))}};
        clock.absences.insert(clock.absences.begin(), absence);
        return FakeResponse::json(Json{{"data", absence}}, 201);
    }
    if (action == QLatin1String("report"))
        return FakeResponse::json(Json{{"data", report(clock)}});
    if (action == QLatin1String("records"))
        return FakeResponse::json(Json{{"data", records(clock, body)}});
    return refusal(404, "Ruta no encontrada");
}

// Walks back in time with until holding the moment of the next later record, or now for the
// newest. A record that starts work adds the span up to until; "break_start" and "out" just move
// until. With in at 9:00, a break from 14:00 to 14:30 and now at 15:30, it adds 60 and then 300
// minutes, giving 360.
qint64 DemoTimeClock::workedToday(const UserClock &clock) const
{
    // Open spans of today, from the newest record back.
    const QDateTime now = m_now();
    qint64 seconds = 0;
    QDateTime until = now;
    for (const Json &record : clock.history) {
        const QDateTime at = QDateTime::fromString(json::textOf(record, "clocked_at"), Qt::ISODate);
        // Stopping at the first record of another day is right only because the history is newest
        // first.
        if (!at.isValid() || at.date() != now.date())
            break;
        const QString type = json::textOf(record, "clock_type");
        if (type == QLatin1String("in") || type == QLatin1String("break_end"))
            seconds += at.secsTo(until);
        until = at;
    }
    // Whole minutes only: 119 seconds count as 1.
    return seconds / 60;
}

Json DemoTimeClock::dashboard(const UserClock &clock) const
{
    const QDate today = m_now().date();
    Json shifts = Json::array();
    // The loop ends on five shifts, not five days. On a Friday, offsets 1 and 2 are skipped and 3
    // to 7 fill the list.
    for (int offset = 1; shifts.size() < 5; ++offset) {
        const QDate day = today.addDays(offset);
        // Qt numbers the days from Monday as 1, so 6 and 7 are the weekend.
        if (day.dayOfWeek() >= 6)
            continue;
        shifts.push_back(Json{{"work_date", json::ss(isoDay(day))},
                              {"planned_start", "09:00"},
                              {"planned_end", "17:00"},
                              {"schedule_name", "Jornada partida"}});
    }
    Json history = Json::array();
    for (const Json &record : clock.history)
        history.push_back(record);
    // The sample extra_minutes is worked minus planned, 8745 - 9600 = -855, and the profile
    // repeats the hours of the shifts above; change such pairs together.
    return Json{
        {"location_policy", {{"geolocation_required", false}, {"geofence_enabled", false}}},
        {"state", json::ss(clock.state)},
        {"today", {{"worked_minutes", workedToday(clock)}}},
        {"history", history},
        {"absences", clock.absences},
        {"incidents", clock.incidents},
        {"month_summary", {{"planned_minutes", 9600}, {"worked_minutes", 8745}, {"extra_minutes", -855}}},
        {"upcoming_shifts", shifts},
        {"employment_profile",
         {{"schedule_name", "Jornada partida"},
          {"start_time", "09:00"},
          {"end_time", "17:00"},
          {"legal_name", "Ana Martín Ruiz"},
          {"document_masked", "****567X"},
          {"document_type", "DNI"},
          {"employee_code", "EMP-0042"},
          {"team_name", "Operaciones"},
          {"contract_type", "Indefinido"},
          {"weekly_hours", 40}}},
        {"compliance", {{"record_retention_years", 4}}},
    };
}

// Tests the step against the current state before touching anything, so a refusal leaves history,
// state and receipt counter as they were.
FakeResponse DemoTimeClock::clock(UserClock &clock, const Json &body)
{
    const QString type = text(body, "clock_type");
    if (!follows(clock.state, type))
        return refusal(409, "Ese fichaje no corresponde a tu jornada actual.");
    const QString zone = text(body, "timezone").isEmpty() ? QStringLiteral("UTC") : text(body, "timezone");
    const QString at = isoMoment(m_now());
    // The counter, shared by all users, goes into the hashed text, so two equal clock types within
    // the same second still get different receipts.
    const QByteArray hash = QCryptographicHash::hash(
                                QStringLiteral("%1|%2|%3").arg(++m_receipts).arg(type, at).toUtf8(),
                                QCryptographicHash::Sha1)
                                .toHex();
    Json record{{"clock_type", json::ss(type)},
                {"clocked_at", json::ss(at)},
                {"timezone", json::ss(zone)},
                {"receipt_hash", hash.toStdString()}};
    clock.history.insert(clock.history.begin(), record);
    // Accepted clock types double as state names, so the type becomes the state that follows()
    // tests next.
    clock.state = type;
    return FakeResponse::json(Json{{"data", record}}, 201);
}

Json DemoTimeClock::report(const UserClock &clock) const
{
    const QDate today = m_now().date();
    Json items = Json::array();
    for (int offset = 1; offset <= 30; ++offset) {
        const QDate day = today.addDays(-offset);
        if (day.dayOfWeek() >= 6)
            continue;
        // The minutes vary with the offset but are the same on each run: offset 1 gives 472,
        // offset 6 gives 467, and the result stays between 465 and 504.
        items.push_back(Json{{"work_date", json::ss(isoDay(day))}, {"worked_minutes", 465 + (offset * 7) % 40}});
    }
    return Json{{"items", items}, {"today", {{"worked_minutes", workedToday(clock)}}}};
}

// Both bounds are inclusive, and one that doesn't parse as a date sets no limit.
Json DemoTimeClock::records(const UserClock &clock, const Json &body) const
{
    const QDate from = QDate::fromString(text(body, "from"), Qt::ISODate);
    const QDate until = QDate::fromString(text(body, "until"), Qt::ISODate);
    Json items = Json::array();
    for (const Json &record : clock.history) {
        const QDate day = QDateTime::fromString(json::textOf(record, "clocked_at"), Qt::ISODate).date();
        // As the history is newest first, the cap of 200 keeps the most recent matches.
        if ((from.isValid() && day < from) || (until.isValid() && day > until) || items.size() >= 200)
            continue;
        // Works on a copy, so the default timezone reaches the answer without being written into
        // the stored record.
        Json item = record;
        if (!item.contains("timezone"))
            item["timezone"] = "Europe/Madrid";
        items.push_back(item);
    }
    return Json{{"period_start", json::ss(text(body, "from"))},
                {"period_end", json::ss(text(body, "until"))},
                {"items", items}};
}

} // namespace test_support
