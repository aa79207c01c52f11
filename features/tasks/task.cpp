/*
 * Turns a server's JSON into `Task` values and a task's codes into the Spanish labels shown.
 * Parsing is tolerant: absent texts get a default, while dates and the step id stay empty when
 * they are absent or can't be read. Descriptions lose their markup on the way in, so the rest of
 * the code handles plain text. Status and priority keep their raw codes in the task, and are
 * translated only when a label is asked for.
 */
#include "task.h"

#include "core/models/iso_date_time.h"
#include "core/presentation/ui_text.h"

#include "core/presentation/text_patterns.h"

#include <QRegularExpression>

namespace {

// Absent text and text that doesn't parse both give nullopt, so one bad date doesn't reject the
// whole task.
std::optional<QDateTime> dateTimeOf(const Json &object, std::string_view key)
{
    const std::optional<QString> text = json::optionalTextOf(object, key);
    if (!text)
        return std::nullopt;
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(*text);
    if (!parsed)
        return std::nullopt;
    return parsed->toDateTime();
}

std::optional<qint64> optionalIntegerOf(const Json &object, std::string_view key)
{
    const std::optional<QString> text = json::optionalTextOf(object, key);
    return text ? json::parseInteger(*text) : std::nullopt;
}

} // namespace

TaskFlowStep TaskFlowStep::fromJson(const Json &object)
{
    return {json::integerOf(object, "id", 0),
            json::optionalTextOf(object, "name").value_or(QStringLiteral("Sin etapa"))};
}

bool Task::isDone() const
{
    const QString lowered = status.toLower();
    return lowered == QLatin1String("realizada") || lowered == QLatin1String("completada");
}

// The status is replaced in every case, but an empty step argument means "keep the current one"; a
// step can't be cleared through this call.
Task Task::copyWith(QString newStatus, std::optional<qint64> newStepId, std::optional<QString> newStepName) const
{
    Task copy = *this;
    copy.status = std::move(newStatus);
    if (newStepId)
        copy.stepId = newStepId;
    if (newStepName)
        copy.stepName = std::move(newStepName);
    return copy;
}

// A task that has no server data yet: the id, dates, step, labels and assignees stay at their
// defaults, and the status is a code that `taskStatusLabel` knows.
Task Task::pending(QString title, QString description, QString priority, LocalMutationState localState)
{
    Task task;
    task.title = std::move(title);
    task.status = QStringLiteral("pendiente_sincronizacion");
    task.priority = std::move(priority);
    task.description = std::move(description);
    task.localState = std::move(localState);
    return task;
}

Task Task::fromJson(const Json &object)
{
    Task task;
    task.id = json::integerOf(object, "id", 0);
    task.title = json::textOr(object, "title", QStringLiteral("Tarea sin título"));
    task.status = json::optionalTextOf(object, "status").value_or(QStringLiteral("por_hacer"));
    task.priority = json::optionalTextOf(object, "priority").value_or(QStringLiteral("media"));
    // Stripped here once, so the edit sheet fills its field with plain text, and that plain text
    // is what a later save sends.
    task.description = taskPlainText(json::textOf(object, "description"));
    task.startAt = dateTimeOf(object, "start_at");
    task.dueAt = dateTimeOf(object, "due_at");
    task.createdAt = dateTimeOf(object, "created_at");
    task.stepId = optionalIntegerOf(object, "step_id");
    task.stepName = json::optionalTextOf(object, "step_name");
    for (const Json &label : json::objectsOf(object, "labels"))
        task.labels.push_back({json::optionalTextOf(label, "name").value_or(QStringLiteral("Etiqueta")),
                               json::textOf(label, "color")});
    for (const Json &assignee : json::objectsOf(object, "assignees"))
        task.assignees.push_back({json::integerOf(assignee, "id", 0),
                                  json::optionalTextOf(assignee, "name").value_or(QStringLiteral("Usuario"))});
    return task;
}

// A tag becomes a blank rather than nothing, so words of neighbouring blocks don't merge:
// "<p>Hola</p><p>Ana</p>" turns into " Hola  Ana ", the run of blanks collapses, and the trim
// leaves "Hola Ana".
QString taskPlainText(const QString &markup)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("[%1]+").arg(text_patterns::whiteSpaceClassMembers()));
    QString text = markup;
    text.replace(tags, QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Runs after the "&nbsp;" step: an escaped "&amp;nbsp;" ends as the literal text "&nbsp;",
    // where the reverse order would turn it into a blank.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

// `done` wins over any code, so a caller passing `isDone()` gets "Completada" for both done codes.
// Matching ignores case and outer blanks; an unknown code goes to `humanize` as it was received.
QString taskStatusLabel(const QString &status, bool done)
{
    const QString code = status.trimmed().toLower();
    if (done || code == QLatin1String("realizada"))
        return QStringLiteral("Completada");
    if (code == QLatin1String("en_progreso") || code == QLatin1String("in_progress"))
        return QStringLiteral("En progreso");
    if (code == QLatin1String("por_hacer") || code == QLatin1String("todo") || code == QLatin1String("open"))
        return QStringLiteral("Por hacer");
    if (code == QLatin1String("review"))
        return QStringLiteral("En revisión");
    if (code == QLatin1String("pendiente_sincronizacion") || code == QLatin1String("pending_sync"))
        return QStringLiteral("Pendiente de sincronización");
    if (code.isEmpty())
        return QStringLiteral("Pendiente");
    return UiText::humanize(status);
}

// Accepts English and Spanish codes. Blank and "normal" share the label "Normal", which is
// distinct from "Media".
QString taskPriorityLabel(const QString &priority)
{
    const QString code = priority.trimmed().toLower();
    if (code == QLatin1String("high") || code == QLatin1String("alta"))
        return QStringLiteral("Alta");
    if (code == QLatin1String("medium") || code == QLatin1String("media"))
        return QStringLiteral("Media");
    if (code == QLatin1String("low") || code == QLatin1String("baja"))
        return QStringLiteral("Baja");
    if (code.isEmpty() || code == QLatin1String("normal"))
        return QStringLiteral("Normal");
    return UiText::humanize(priority);
}
