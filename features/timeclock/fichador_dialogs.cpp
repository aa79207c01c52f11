/*
 * Holds the logic behind the time clock's dialogs: a receipt, two request forms, a choice of
 * period and a list of records. The forms gather input in field models, write it as JSON in body()
 * and take the same keys back in restore(); submit() closes the host with that JSON only while
 * canSubmit() holds. Picking a date is a coroutine that checks after its wait whether the sheet
 * still exists. The records dialog starts its load in the constructor and keeps the raw answer
 * beside the rows, because the period line and the shared extract are made from it.
 */
#include "fichador_dialogs.h"
#include "qml_pages/vantelia_timeclock.h"

#include "fichador_text.h"

#include <QVariantMap>

namespace {

// The first text of a pair is the value that body() sends, the second the label; the third field
// of the option stays empty.
QList<ChoiceOption> options(const std::vector<std::pair<QString, QString>> &pairs)
{
    QList<ChoiceOption> list;
    for (const auto &[value, label] : pairs)
        list.append({value, label, QString()});
    return list;
}

/// A year-month-day of `given`, as `body()` writes it.
QDate readDate(const Json &given, std::string_view key)
{
    // Text that is not an ISO date gives an invalid QDate, which the restore() methods test for
    // and skip.
    return QDate::fromString(json::textOf(given, key), Qt::ISODate);
}

} // namespace

// --- ClockReceiptDialog

ClockReceiptDialog::ClockReceiptDialog(const Json &receipt, QObject *parent) : QObject(parent)
{
    // A receipt without a time zone is shown as UTC.
    const std::optional<QString> zone = json::optionalTextOf(receipt, "timezone");
    m_recordLine = fichador::recordLabel(json::textOf(receipt, "clock_type")) + QStringLiteral(" · ") +
                   json::textOf(receipt, "clocked_at") + QStringLiteral(" (") + zone.value_or(QStringLiteral("UTC")) +
                   QStringLiteral(")");
    // The type is checked before get(), which throws for a value that is not a string. With no
    // hash, or an empty one, m_receiptLine stays empty; a text of 64 characters is cut to its
    // first 12.
    const Json *hash = json::member(receipt, "receipt_hash");
    if (hash && hash->is_string()) {
        const QString text = json::qs(hash->get<std::string>());
        if (!text.isEmpty())
            m_receiptLine = QStringLiteral("Comprobante: ") + text.left(12) + QStringLiteral("…");
    }
}

QUrl ClockReceiptDialog::source()
{
    return qml_pages::timeclock::ClockReceiptView();
}

void ClockReceiptDialog::close()
{
    if (m_host)
        m_host->close(this);
}

// --- IncidentSheet

IncidentSheet::IncidentSheet(DialogHost *dialogs, QDate today, QObject *parent)
    : QObject(parent), m_dialogs(dialogs), m_tasks(new ScreenTasks(this)), m_type(new FormDropDownModel(this)),
      m_details(new FormTextFieldModel(this)), m_today(today), m_date(today)
{
    m_type->setLabel(QStringLiteral("Tipo de incidencia"));
    m_type->setOptions(options({{QStringLiteral("missing_entry"), QStringLiteral("Olvidé registrar la entrada")},
                                {QStringLiteral("missing_exit"), QStringLiteral("Olvidé registrar la salida")},
                                {QStringLiteral("technical_issue"), QStringLiteral("Problema técnico")},
                                {QStringLiteral("other"), QStringLiteral("Otra incidencia")}}));
    // Chosen from the start, so the details are the one thing the user must fill in before
    // submitting.
    m_type->setValue(QStringLiteral("missing_entry"));
    m_details->setLabel(QStringLiteral("Explica la incidencia"));
    m_details->setHint(QStringLiteral("Indica qué ocurrió y, si procede, la hora aproximada."));
    m_details->setLines(3);
    m_details->setMaxLines(5);
    m_details->setMaxLength(1000);
    // canSubmit() depends on the text of the details, so the field's signal is passed on as the
    // sheet's own.
    connect(m_details, &FormTextFieldModel::counterChanged, this, &IncidentSheet::changed);
}

QUrl IncidentSheet::source()
{
    return qml_pages::timeclock::IncidentSheetView();
}

QString IncidentSheet::dateText() const
{
    return fichador::isoDate(m_date);
}

bool IncidentSheet::canSubmit() const
{
    // Details made only of spaces count as empty, matching the trimmed text that body() sends.
    return !m_details->text().trimmed().isEmpty();
}

DatePickerRequest IncidentSheet::dateRequest() const
{
    DatePickerRequest request;
    request.initial = m_date;
    // 1461 days is 4 × 365 + 1, four years with one leap day. The range ends today, so the picker
    // is asked for no future incident.
    request.first = m_today.addDays(-1461);
    request.last = m_today;
    request.today = m_today;
    return request;
}

Json IncidentSheet::body() const
{
    // An empty choice is sent as "other", so the type is not blank in the request.
    const QString type = m_type->value().isEmpty() ? QStringLiteral("other") : m_type->value();
    return Json{{"incident_type", json::ss(type)},
                {"incident_date", json::ss(dateText())},
                {"details", json::ss(m_details->text().trimmed())}};
}

void IncidentSheet::restore(const Json &given)
{
    m_type->setValue(json::textOf(given, "incident_type"));
    // An unreadable date keeps the one already chosen.
    if (const QDate day = readDate(given, "incident_date"); day.isValid())
        m_date = day;
    m_details->setText(json::textOf(given, "details"));
    Q_EMIT changed();
}

void IncidentSheet::selectDate()
{
    m_tasks->launch([this] { return pickDate(); });
}

QCoro::Task<> IncidentSheet::pickDate()
{
    QPointer<IncidentSheet> self(this);
    if (!m_dialogs)
        co_return;
    // The leading colons are needed: inside the class the plain name finds this member function,
    // which hides the free one.
    auto picking = ::pickDate(m_dialogs, dateRequest());
    const std::optional<QDate> picked = co_await std::move(picking);
    // Either the sheet was destroyed during the wait, or no date was picked. Both leave without
    // touching a member.
    if (!self || !picked)
        co_return;
    m_date = *picked;
    Q_EMIT changed();
}

void IncidentSheet::submit()
{
    // Checks again, so a call made while the details are blank does nothing. The std::any holds a
    // Json, and whoever reads the result must cast to exactly that type.
    if (canSubmit() && m_host)
        m_host->close(this, std::any(body()));
}

// --- AbsenceSheet

AbsenceSheet::AbsenceSheet(DialogHost *dialogs, QDate today, QObject *parent)
    : QObject(parent), m_dialogs(dialogs), m_tasks(new ScreenTasks(this)), m_type(new FormDropDownModel(this)),
      m_notes(new FormTextFieldModel(this)), m_today(today), m_start(today), m_end(today)
{
    QList<ChoiceOption> types;
    // Each code serves as both value and label, so changing the shown word here also changes what
    // is sent.
    for (const QString &code : {QStringLiteral("baja"), QStringLiteral("ausencia"), QStringLiteral("vacaciones"),
                                QStringLiteral("permiso")})
        types.append({code, code, QString()});
    m_type->setOptions(types);
    m_type->setValue(QStringLiteral("ausencia"));
    m_notes->setLabel(QStringLiteral("Detalle opcional"));
    m_notes->setLines(1);
    m_notes->setMaxLines(3);
}

QUrl AbsenceSheet::source()
{
    return qml_pages::timeclock::AbsenceSheetView();
}

QString AbsenceSheet::startText() const
{
    return m_start ? fichador::isoDate(*m_start) : QStringLiteral("Inicio");
}

QString AbsenceSheet::endText() const
{
    return m_end ? fichador::isoDate(*m_end) : QStringLiteral("Fin");
}

bool AbsenceSheet::canSubmit() const
{
    // Both dates must be set before they are compared. Equal dates pass: an absence may last one
    // day.
    return m_start && m_end && *m_start <= *m_end;
}

DatePickerRequest AbsenceSheet::dateRequest(bool forStart) const
{
    DatePickerRequest request;
    // The end picker opens on the chosen end, else on the start, else on today.
    if (forStart)
        request.initial = m_start.value_or(m_today);
    else
        request.initial = m_end.value_or(m_start.value_or(m_today));
    // The picker's range runs from yesterday to 730 days ahead.
    request.first = m_today.addDays(-1);
    request.last = m_today.addDays(730);
    request.today = m_today;
    return request;
}

void AbsenceSheet::setStart(QDate day)
{
    m_start = day;
    // Keeps the start from passing the end. With the 10th to the 12th chosen, a start on the 15th
    // moves the end to the 15th, while a start on the 11th leaves it alone.
    if (!m_end || *m_end < day)
        m_end = day;
    Q_EMIT changed();
}

void AbsenceSheet::setEnd(QDate day)
{
    m_end = day;
    // The mirror of setStart(): with a start on the 10th, an end on the 8th pulls the start back
    // to the 8th.
    if (!m_start || *m_start > day)
        m_start = day;
    Q_EMIT changed();
}

Json AbsenceSheet::body() const
{
    const QString type = m_type->value().isEmpty() ? QStringLiteral("ausencia") : m_type->value();
    // An unset date becomes an empty text. submit() does not send one, as canSubmit() asks for
    // both dates.
    return Json{{"absence_type", json::ss(type)},
                {"start_date", json::ss(m_start ? fichador::isoDate(*m_start) : QString())},
                {"end_date", json::ss(m_end ? fichador::isoDate(*m_end) : QString())},
                {"notes", json::ss(m_notes->text().trimmed())}};
}

void AbsenceSheet::restore(const Json &given)
{
    m_type->setValue(json::textOf(given, "absence_type"));
    // Assigned directly rather than through setStart(), which could move the end. The pair comes
    // back as given with a single signal, and canSubmit() still refuses a reversed one.
    if (const QDate day = readDate(given, "start_date"); day.isValid())
        m_start = day;
    if (const QDate day = readDate(given, "end_date"); day.isValid())
        m_end = day;
    m_notes->setText(json::textOf(given, "notes"));
    Q_EMIT changed();
}

void AbsenceSheet::selectStart()
{
    m_tasks->launch([this] { return pickDate(true); });
}

void AbsenceSheet::selectEnd()
{
    m_tasks->launch([this] { return pickDate(false); });
}

QCoro::Task<> AbsenceSheet::pickDate(bool forStart)
{
    QPointer<AbsenceSheet> self(this);
    if (!m_dialogs)
        co_return;
    auto picking = ::pickDate(m_dialogs, dateRequest(forStart));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    // The setters keep the two dates in order and emit changed(), so nothing is emitted here.
    if (forStart)
        setStart(*picked);
    else
        setEnd(*picked);
}

void AbsenceSheet::submit()
{
    if (canSubmit() && m_host)
        m_host->close(this, std::any(body()));
}

// --- LegalRecordsPeriodSheet

QUrl LegalRecordsPeriodSheet::source()
{
    return qml_pages::timeclock::LegalRecordsPeriodView();
}

QVariantList LegalRecordsPeriodSheet::periods()
{
    const auto period = [](const QString &title, const QString &subtitle, int days) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle},
                           {QStringLiteral("days"), days}};
    };
    // The number of days in each entry is what choose() takes; 1461 is four years including a leap
    // day.
    return {period(QStringLiteral("Mis registros de los últimos 30 días"), QString(), 30),
            period(QStringLiteral("Mis registros del último año"), QString(), 365),
            period(QStringLiteral("Mis registros disponibles de 4 años"),
                   QStringLiteral("La consulta se muestra por bloques de 200 fichajes."), 1461)};
}

void LegalRecordsPeriodSheet::choose(int days)
{
    // The result is an int inside the std::any, so the opener must cast to int.
    if (m_host)
        m_host->close(this, std::any(days));
}

// --- LegalRecordsDialog

LegalRecordsDialog::LegalRecordsDialog(Load load, std::shared_ptr<Share> share, AppMessenger *messenger,
                                       QObject *parent)
    : QObject(parent), m_share(std::move(share)), m_messenger(messenger), m_tasks(new ScreenTasks(this)),
      m_records(new FichadorEntryListModel(this))
{
    // run() takes the loader by value, so the coroutine owns a copy that lives across its wait,
    // whatever happens to this closure.
    m_tasks->launch([this, load = std::move(load)] { return run(load); });
}

QUrl LegalRecordsDialog::source()
{
    return qml_pages::timeclock::LegalRecordsView();
}

QCoro::Task<> LegalRecordsDialog::run(Load load)
{
    QPointer<LegalRecordsDialog> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT loadChanged();
    std::optional<Json> answer;
    try {
        // The call stands inside the try as well, so a loader that throws before returning its
        // task also ends as a failed load.
        auto task = load();
        answer = co_await std::move(task);
    } catch (...) {
        // The dialog says only that the records could not be read.
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (answer) {
        std::vector<FichadorEntry> rows;
        // Each record becomes a row with its label and a line of time and time zone, such as
        // "08:00 · UTC".
        for (const Json &item : json::objectsOf(*answer, "items"))
            rows.push_back({0, fichador::recordLabel(json::textOf(item, "clock_type")),
                            json::textOf(item, "clocked_at") + QStringLiteral(" · ") + json::textOf(item, "timezone"),
                            QStringLiteral("schedule")});
        m_records->show(std::move(rows));
        // The answer is moved away only here, after the rows were read from it. Storing it also
        // makes sharing possible.
        m_load.finish(ticket, std::move(*answer));
    } else {
        m_load.fail(ticket, QString());
    }
    Q_EMIT loadChanged();
}

QString LegalRecordsDialog::periodLine() const
{
    // While there is no answer, an empty object is read in its place, so the line can be asked for
    // at any time.
    const Json answer = m_load.value().value_or(Json::object());
    return json::textOf(answer, "period_start") + QStringLiteral(" — ") + json::textOf(answer, "period_end") +
           QStringLiteral(" · Solo lectura");
}

void LegalRecordsDialog::share()
{
    // A failing share sheet shows nothing: the task's failure is dropped on purpose.
    m_tasks->launch([this] { return shareExtract(); });
}

QCoro::Task<> LegalRecordsDialog::shareExtract()
{
    // Without a share service or a loaded answer there is nothing to do, so a tap during the load
    // is ignored.
    if (!m_share || !m_load.value())
        co_return;
    ShareMessage message{fichador::recordsExtract(*m_load.value()),
                         QStringLiteral("Extracto personal de registros de jornada"),
                         QStringLiteral("Mis registros de jornada")};
    // Copied into the coroutine because the dialog may be closed while the share sheet is open.
    // After the wait no member is used, and the messenger is tested on its own.
    const QPointer<AppMessenger> messenger = m_messenger;
    auto sharing = m_share->shareText(std::move(message));
    const ShareOutcome outcome = co_await std::move(sharing);
    // Only the clipboard outcome gets a message; the others end silently.
    if (outcome == ShareOutcome::copiedToClipboard && messenger)
        messenger->showMessage(Share::copiedToClipboardText());
}

void LegalRecordsDialog::close()
{
    if (m_host)
        m_host->close(this);
}
