/*
 * Holds the answers of a server-described form and turns them, with the field definitions, into
 * the rows a view shows. `FormFieldListModel::show` walks the definitions, asks `FormAnswers`
 * which fields are visible, fetches or creates the answer of each and copies it into a row. What
 * the user types travels back through `textEdited`, and the owner of the answers has to store it
 * and call `show` again when visibility may have changed. Answers sit in a vector searched by key,
 * so pointers and references into it last only until an entry is added or the answers are cleared.
 */
#include "form_answers.h"

namespace form_fields {

QString keyOf(const Json &field)
{
    return json::textOf(field, "key");
}

QString typeOf(const Json &field)
{
    return json::textOf(field, "type");
}

QString documentMimeType(const QString &fileName)
{
    // For "informe.v2.PDF" this gives "pdf". A name without a dot comes back whole, so the
    // `contains` tests below keep a file called just "pdf" from counting as a PDF.
    const QString extension = fileName.section(QLatin1Char('.'), -1).toLower();
    if (fileName.contains(QLatin1Char('.')) && extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (fileName.contains(QLatin1Char('.')) && extension == QLatin1String("doc"))
        return QStringLiteral("application/msword");
    return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
}

} // namespace form_fields

FormTextFieldModel *FormFieldListModel::textFieldAt(int position)
{
    // A missing position is inserted here as null and filled in below. The lambda captures the
    // pointer itself, not this reference into the hash, so later insertions do not affect it.
    FormTextFieldModel *&field = m_textFields[position];
    if (!field) {
        field = new FormTextFieldModel(this);
        field->setMaxLines(4);
        connect(field, &FormTextFieldModel::edited, this,
                [this, position, field] { Q_EMIT textEdited(position, field->text()); });
    }
    return field;
}

void FormFieldListModel::show(const std::vector<Json> &fields, FormAnswers &answers, bool canAttach, bool textEnabled)
{
    std::vector<FormFieldRow> result;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Json &field = fields[i];
        if (!answers.visible(field))
            continue;
        const Json &answer = answers.valueFor(field);
        const QString type = form_fields::typeOf(field);
        const bool required = json::isTrue(field, "required");
        FormFieldRow row;
        // The index among all definitions, not among the shown rows: with field 1 of three hidden,
        // the rows carry positions 0 and 2.
        row.position = int(i);
        // A type outside the three named ones is edited as plain text.
        row.kind = type == QLatin1String("check") || type == QLatin1String("photo") || type == QLatin1String("doc")
                       ? type
                       : QStringLiteral("text");
        row.label = json::textOf(field, "label");
        if (required && row.kind != QLatin1String("check"))
            row.label += QStringLiteral(" *");
        row.help = json::textOf(field, "help");
        const Json *value = json::member(answer, "value");
        // Only a JSON boolean can tick the box; a value such as "true" or 1 shows as unchecked.
        row.checked = value && value->is_boolean() && value->get<bool>();
        if (row.kind == QLatin1String("text")) {
            row.textField = textFieldAt(row.position);
            row.textField->setLabel(row.label);
            row.textField->setHint(json::textOf(field, "placeholder"));
            row.textField->setHelpText(row.help);
            row.textField->setEnabled(textEnabled);
            // The input outlives a single build, so its text is written again each time; otherwise
            // a new template would show what was typed at the same position in the previous one.
            row.textField->setText(value ? json::text(*value) : QString());
        }
        for (const Json &file : json::objectsOf(answer, "files")) {
            const QString name = json::textOf(file, "name");
            row.files << QStringLiteral("• ") + (name.isEmpty() ? QStringLiteral("Archivo adjunto") : name);
        }
        row.showsAttach = canAttach && (row.kind == QLatin1String("photo") || row.kind == QLatin1String("doc"));
        row.attachLabel = row.kind == QLatin1String("photo") ? QStringLiteral("Tomar foto")
                                                             : QStringLiteral("Adjuntar documento");
        row.attachIcon = row.kind == QLatin1String("photo") ? QStringLiteral("photo_camera")
                                                            : QStringLiteral("attach_file");
        result.push_back(std::move(row));
    }
    setRows(std::move(result));
}

const RowRoles<FormFieldRow> &FormFieldRow::roles()
{
    // Built once, on first use, with the entries in the same order as `FormFieldListModel::Role`.
    static const RowRoles<FormFieldRow> table{
        fieldRole("position", &FormFieldRow::position),
        fieldRole("kind", &FormFieldRow::kind),
        fieldRole("label", &FormFieldRow::label),
        fieldRole("help", &FormFieldRow::help),
        fieldRole("checked", &FormFieldRow::checked),
        fieldRole("textField", &FormFieldRow::textField),
        fieldRole("files", &FormFieldRow::files),
        fieldRole("showsAttach", &FormFieldRow::showsAttach),
        fieldRole("attachLabel", &FormFieldRow::attachLabel),
        fieldRole("attachIcon", &FormFieldRow::attachIcon),
    };
    return table;
}

// Replaces in place to keep the order: putting a, b and a again leaves a first, with its later
// content.
void FormAnswers::put(const QString &key, Json answer)
{
    for (auto &[existing, value] : m_entries) {
        if (existing == key) {
            value = std::move(answer);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(answer));
}

// Merges into the present entries without clearing them, so a caller that starts over has to call
// `clear` first.
void FormAnswers::load(const std::vector<Json> &saved)
{
    for (const Json &answer : saved) {
        const QString key = json::textOf(answer, "key");
        if (!key.isEmpty())
            put(key, answer);
    }
}

const Json *FormAnswers::find(const QString &key) const
{
    for (const auto &[existing, value] : m_entries)
        if (existing == key)
            return &value;
    return nullptr;
}

// An answer already present is returned untouched, even if its type differs from the field's.
// Adding one can move the others in memory, so do not keep the returned reference across another
// call.
Json &FormAnswers::valueFor(const Json &field)
{
    const QString key = form_fields::keyOf(field);
    for (auto &[existing, value] : m_entries)
        if (existing == key)
            return value;
    const QString type = form_fields::typeOf(field);
    Json answer = Json::object();
    answer["key"] = json::ss(key);
    answer["type"] = json::ss(type);
    answer["label"] = json::ss(json::textOf(field, "label"));
    answer["value"] = type == QLatin1String("check") ? Json(false) : Json("");
    answer["files"] = Json::array();
    m_entries.emplace_back(key, std::move(answer));
    return m_entries.back().second;
}

// Looks one step back only: the named answer counts even if its own field is hidden. A named field
// without an answer yet hides this one.
bool FormAnswers::visible(const Json &field) const
{
    const QString dependsOn = json::textOf(field, "depends_on");
    if (dependsOn.isEmpty())
        return true;
    const Json *answer = find(dependsOn);
    return answer && json::isTrue(*answer, "value");
}

Json FormAnswers::data() const
{
    Json list = Json::array();
    // The map key is left out because each answer carries its own "key", from which `load` can
    // rebuild the entries.
    for (const auto &[key, value] : m_entries)
        list.push_back(value);
    return list;
}
