/*
 * Reads the server's task objects into `Task` values and turns status and priority codes into
 * Spanish labels. Reading is tolerant: missing fields get defaults, dates and step ids that cannot
 * be parsed become absent, and the description loses its markup on the way in. Pending tasks skip
 * that reading and take their texts as given. The label functions compare codes trimmed and
 * lower-cased, and pass unknown ones to a general formatter.
 */
#include "task.h"

#include "core/models/iso_date_time.h"
#include "core/presentation/ui_text.h"



namespace {

// A missing text and one that does not parse both give no value, so a bad date costs the task that
// field only.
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

// Keeps "no number" apart from 0: a task without a readable step id gets no step, where
// `json::integerOf` with its default would put it on step 0.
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
    // Compared without a lowered copy: lists ask this of every task on every change.
    return status.compare(QLatin1String("realizada"), Qt::CaseInsensitive) == 0 ||
           status.compare(QLatin1String("completada"), Qt::CaseInsensitive) == 0;
}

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

Task Task::pending(QString title, QString description, QString priority, LocalMutationState localState)
{
    Task task;
    task.title = std::move(title);
    // `taskStatusLabel` knows this code, and `isDone` does not accept it, so a waiting task counts
    // as open.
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

namespace {

// White space as JavaScript counts it: blanks, tabs, line breaks and the Unicode spaces.
bool isBlank(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == 0x0B || c == u'\f' || c == u'\r' || c == u' ' || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

} // namespace

QString taskPlainText(const QString &markup)
{
    // One pass over the text (lists read thousands): a tag and "&nbsp;" count as a blank,
    // "&amp;" is "&", and every run of blanks becomes one space.
    QString text;
    text.reserve(markup.size());
    // Remembers a blank that is owed but not yet written. It is written only when a visible
    // character follows, which folds runs into one: "a&nbsp;<br> b" becomes "a b".
    bool blank = false;
    const qsizetype size = markup.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = markup[i];
        if (c == u'<') {
            const qsizetype close = markup.indexOf(u'>', i + 1);
            // Without a closing ">" the "<" is ordinary text and falls through to be copied, so "3
            // < 5" stays whole.
            if (close >= 0) {
                blank = true;
                i = close + 1;
                continue;
            }
        } else if (c == u'&') {
            const QStringView rest = QStringView(markup).mid(i + 1);
            if (rest.startsWith(QLatin1String("nbsp;"))) {
                blank = true;
                // Skips the six characters of "&nbsp;"; the step of 5 further down does the same
                // for "&amp;".
                i += 6;
                continue;
            }
            // The scan goes on after the entity, so the "&" it yields is not read again:
            // "&amp;nbsp;" comes out as the text "&nbsp;". A second pass over the result would
            // turn that into a blank, so a text should go through here once.
            if (rest.startsWith(QLatin1String("amp;"))) {
                if (blank)
                    text += u' ';
                blank = false;
                text += u'&';
                i += 5;
                continue;
            }
        }
        if (isBlank(c.unicode())) {
            blank = true;
        } else {
            if (blank)
                text += u' ';
            blank = false;
            text += c;
        }
        // Reached for copied or blank characters only; the tag and entity branches move `i`
        // themselves and continue.
        ++i;
    }
    // Blanks at the end were never written, but one at the start is, before the first visible
    // character; trimming removes it.
    return text.trimmed();
}

QString taskStatusLabel(const QString &status, bool done)
{
    const QString code = status.trimmed().toLower();
    // `done` wins over any code. "completada" gets its label this way, through `Task::isDone`, as
    // only "realizada" is compared here.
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
    // Gets the status as it came, not the lower-cased `code`.
    return UiText::humanize(status);
}

QString taskPriorityLabel(const QString &priority)
{
    const QString code = priority.trimmed().toLower();
    if (code == QLatin1String("high") || code == QLatin1String("alta"))
        return QStringLiteral("Alta");
    if (code == QLatin1String("medium") || code == QLatin1String("media"))
        return QStringLiteral("Media");
    if (code == QLatin1String("low") || code == QLatin1String("baja"))
        return QStringLiteral("Baja");
    // An empty text is "Normal", while a priority missing from the JSON was already read as
    // "media" and shows as "Media".
    if (code.isEmpty() || code == QLatin1String("normal"))
        return QStringLiteral("Normal");
    return UiText::humanize(priority);
}
