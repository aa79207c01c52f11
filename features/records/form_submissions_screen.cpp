/*
 * Loads one form's responses, turns each JSON row into a SubmissionRow and hands the rows to the
 * list model. The constructor, "Reintentar" and the pull gesture all lead to reload(), so loads
 * can overlap; the ticket taken from m_load lets only the current one change what is shown. The
 * raw record stays with its row, and openAt() passes it on to the detail screen as a starting
 * record.
 */
#include "form_submissions_screen.h"
#include "qml_pages/vantelia_records.h"

#include "core/network/crm_api.h"
#include "core/theme/status_colors.h"
#include "read_only_record_detail_screen.h"
#include "record_values.h"

#include <QPointer>

// --- SubmissionRow

SubmissionRow SubmissionRow::fromJson(const Json &row)
{
    // A row that is no object becomes an empty one, so the reads below fall back to defaults: id
    // 0, the title "Respuesta #0" and a row that does not open.
    SubmissionRow result;
    result.record = row.is_object() ? row : Json::object();
    const Json &record = result.record;
    result.id = json::integerOf(record, "id", 0);
    if (const std::optional<QString> submitter = json::optionalTextOf(record, "submitter_name"))
        result.title = *submitter;
    else if (const std::optional<QString> name = json::optionalTextOf(record, "name"))
        result.title = *name;
    else
        result.title = QStringLiteral("Respuesta #") + QString::number(result.id);
    QStringList parts;
    const QString email = json::textOf(record, "submitter_email").trimmed();
    if (!email.isEmpty())
        parts << email;
    // A missing date is passed on as a null value, and an empty result adds no part, so the
    // separator never stands alone.
    const Json *submittedAt = json::member(record, "submitted_at");
    const QString date = record_values::formatDateValue(submittedAt ? *submittedAt : Json());
    if (!date.isEmpty())
        parts << date;
    result.subtitle = parts.join(QStringLiteral(" · "));
    return result;
}

// Built once and shared. The entries follow the order of SubmissionListModel::Role, so a new role
// belongs at the same place in both.
const RowRoles<SubmissionRow> &SubmissionRow::roles()
{
    static const RowRoles<SubmissionRow> table{
        fieldRole("rowId", &SubmissionRow::id), fieldRole("title", &SubmissionRow::title),
        fieldRole("subtitle", &SubmissionRow::subtitle),
        {"opens", [](const SubmissionRow &row) { return QVariant(row.id > 0); }}};
    return table;
}

// --- FormSubmissionsScreen

FormSubmissionsScreen::FormSubmissionsScreen(AppContext context, SessionData session, qint64 formId, QString title,
                                             QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_formId(formId),
      m_title(std::move(title)), m_tasks(new ScreenTasks(this)), m_rows(new SubmissionListModel(this)),
      // The pull ends at once: the spinner in place of the list shows the new load.
      m_refresher(new PullToRefresh(
          [this]() -> QCoro::Task<> {
              retry();
              co_return;
          },
          this))
{
    // Launched from the body because reload() uses m_load, which is declared last and is
    // initialised after the other members.
    m_tasks->launch([&] { return reload(); });
}

FormSubmissionsScreen::~FormSubmissionsScreen() = default;

QUrl FormSubmissionsScreen::pageSource()
{
    return qml_pages::records::FormSubmissionsPage();
}

QColor FormSubmissionsScreen::iconColor()
{
    return status_colors::blue();
}

// Form 7 gives "/staff/forms/7/submissions?limit=50".
QString FormSubmissionsScreen::pathFor(qint64 formId)
{
    return QStringLiteral("/staff/forms/") + QString::number(formId) + QStringLiteral("/submissions?limit=") +
           QString::number(pageSize);
}

QCoro::Task<> FormSubmissionsScreen::reload()
{
    const QPointer<FormSubmissionsScreen> self(this);
    // Starts a new load and makes it the current one; the signal then lets the page show it before
    // the request goes out.
    const auto ticket = m_load.begin();
    Q_EMIT rowsChanged();
    std::optional<std::vector<Json>> answer;
    try {
        answer = co_await CrmApi::fetchCollection(m_session, pathFor(m_formId));
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    if (!self)
        co_return;
    if (!answer) {
        // A failure that belongs to a superseded load changes nothing and stays silent.
        if (m_load.fail(ticket, QString()))
            Q_EMIT rowsChanged();
        co_return;
    }
    // Checked before the model is touched, otherwise a slow older answer could overwrite newer
    // rows.
    if (!m_load.isCurrent(ticket))
        co_return;
    // The first rows the server sent are all the list ever shows.
    if (answer->size() > std::size_t(pageSize))
        answer->resize(std::size_t(pageSize));
    std::vector<SubmissionRow> rows;
    rows.reserve(answer->size());
    for (const Json &row : *answer)
        rows.push_back(SubmissionRow::fromJson(row));
    // The rows go in before the load is marked finished, because empty() combines both and would
    // otherwise describe the previous rows.
    m_rows->setRows(std::move(rows));
    m_load.finish(ticket, true);
    Q_EMIT rowsChanged();
}

void FormSubmissionsScreen::retry()
{
    m_tasks->launch([&] { return reload(); });
}

void FormSubmissionsScreen::openAt(int row)
{
    if (row < 0 || row >= m_rows->rowCount() || !m_context.navigator)
        return;
    // A copy, so the id and the record do not depend on the model's storage.
    const SubmissionRow tapped = m_rows->rowAt(row);
    if (tapped.id <= 0)
        return;
    // Response 12 is read from "/staff/form-submissions/12"; the listed record stands in if that
    // answer carries no "data" object.
    m_context.navigator->open(
        {ReadOnlyRecordDetailScreen::pageSource(),
         new ReadOnlyRecordDetailScreen(m_context, m_session,
                                        QStringLiteral("/staff/form-submissions/") + QString::number(tapped.id),
                                        QStringLiteral("Respuesta"), QStringLiteral("assignment"), tapped.record)});
}

void FormSubmissionsScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
