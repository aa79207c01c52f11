/*
 * Turns the server's JSON description of a finance form into plain values and answers lookups on
 * them. `FinanceComposerSchema::fromJson` drives the parsing and hands nested objects to the
 * `fromJson` of their own type; missing members become defaults rather than errors. The
 * `finance_choice` functions turn references into picker options and a picked value back into an
 * optional id, with the empty text standing for no choice.
 */
#include "finance_composer_schema.h"

namespace {

/// Text form of the first of two members that is present and not null; empty otherwise.
QString textEither(const Json &object, std::string_view first, std::string_view second)
{
    // An empty first member still wins: {"label": "", "value": "x"} gives "", because only a
    // missing or null one falls through.
    if (std::optional<QString> text = json::optionalTextOf(object, first))
        return *text;
    return json::optionalTextOf(object, second).value_or(QString());
}

} // namespace

FinanceOption FinanceOption::fromJson(const Json &object)
{
    return {json::textOf(object, "value"), textEither(object, "label", "value")};
}

FinanceReference FinanceReference::fromJson(const Json &object)
{
    const Json *id = json::member(object, "id");
    return {id ? json::integer(*id) : 0, json::textOf(object, "label")};
}

FinanceComposerField FinanceComposerField::fromJson(const Json &object)
{
    FinanceComposerField field;
    field.key = json::textOf(object, "key");
    field.label = textEither(object, "label", "key");
    for (const Json &option : json::objectsOf(object, "options"))
        field.options.push_back(FinanceOption::fromJson(option));
    field.raw = object;
    return field;
}

FinanceComposerSchema FinanceComposerSchema::fromJson(const Json &object)
{
    FinanceComposerSchema schema;
    schema.title = json::optionalTextOf(object, "title").value_or(QStringLiteral("Nueva operación"));
    schema.submitLabel = json::optionalTextOf(object, "submit_label").value_or(QStringLiteral("Guardar"));
    if (const Json *defaults = json::member(object, "defaults"); defaults && defaults->is_object())
        schema.defaults = *defaults;
    for (const Json &field : json::objectsOf(object, "fields"))
        schema.fields.push_back(FinanceComposerField::fromJson(field));
    if (const Json *references = json::member(object, "references"); references && references->is_object()) {
        for (const auto &[key, value] : references->items()) {
            // A member that is no list leaves no key behind, while a list whose entries are all
            // dropped keeps its key with an empty vector. `reference` answers both with an empty
            // vector.
            if (!value.is_array())
                continue;
            std::vector<FinanceReference> kept;
            for (const Json &entry : json::objects(value)) {
                FinanceReference reference = FinanceReference::fromJson(entry);
                // The label is trimmed for this test only and kept as received.
                if (reference.id > 0 && !reference.label.trimmed().isEmpty())
                    kept.push_back(std::move(reference));
            }
            schema.references[json::qs(key)] = std::move(kept);
        }
    }
    return schema;
}

std::optional<FinanceComposerField> FinanceComposerSchema::field(const QString &key) const
{
    for (const FinanceComposerField &field : fields) {
        if (field.key == key)
            return field;
    }
    return std::nullopt;
}

QString FinanceComposerSchema::labelOr(const QString &key, const QString &fallback) const
{
    // The fallback covers an absent field only; a field whose label is empty gives that empty
    // label.
    const std::optional<FinanceComposerField> found = field(key);
    return found ? found->label : fallback;
}

std::vector<FinanceReference> FinanceComposerSchema::reference(const QString &key) const
{
    const auto found = references.find(key);
    return found == references.end() ? std::vector<FinanceReference>{} : found->second;
}

namespace finance_choice {

QList<ChoiceOption> referenceOptions(const QString &none, const std::vector<FinanceReference> &references)
{
    // The empty value must stay the same marker in all three functions: `choose` reads it as no
    // choice, and `shown` returns it for an id that is not listed.
    QList<ChoiceOption> options{{QString(), none, {}}};
    for (const FinanceReference &reference : references)
        options.append({QString::number(reference.id), reference.label, {}});
    return options;
}

QString shown(const std::optional<qint64> &selected, const std::vector<FinanceReference> &references)
{
    if (!selected)
        return QString();
    for (const FinanceReference &reference : references) {
        if (reference.id == *selected)
            return QString::number(*selected);
    }
    return QString();
}

void choose(std::optional<qint64> &chosen, std::optional<qint64> &other, const QString &value)
{
    if (value.isEmpty()) {
        chosen.reset();
        return;
    }
    // `toLongLong` gives 0 for text that is no number, so `value` has to be an id as
    // `referenceOptions` wrote it. With client 4 chosen, picking prospect 9 leaves only the 9.
    chosen = value.toLongLong();
    other.reset();
}

} // namespace finance_choice
