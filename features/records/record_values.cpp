/*
 * Reads CRM records whose field names and nesting vary, and turns them into text, groups, form
 * answers and ticket messages. Lookups try several keys in order of preference, and structured
 * members may also arrive as JSON inside a string, which `decodeStructured` opens. For a form,
 * `formAnswers` matches the fields of `formSchema` with the merged values of `formResponseValues`,
 * and `formatFormValue` later makes each answer one line. Missing, null or unreadable input gives
 * an empty result instead of an error. The only lasting data is the constant table of group rules.
 */
#include "record_values.h"

#include "core/presentation/ui_text.h"
#include "core/theme/status_colors.h"

#include <QSet>

#include <algorithm>
#include <set>

namespace record_values {

namespace {

/// Text form of a member; missing and null are empty.
QString textAt(const Json &record, std::string_view key)
{
    return json::textOf(record, key);
}

/// The member, or null when missing.
Json at(const Json &record, std::string_view key)
{
    // Returning a copy, with null for a missing member, lets callers pass the result on without a
    // pointer test; to them missing and null are the same.
    const Json *found = json::member(record, key);
    return found ? *found : Json();
}

// One row of the generic layout. The pointers and string views own nothing, so they must refer to
// text that lives as long as the program, as the literals in the table do.
struct GroupRule
{
    const char *title;
    const char *icon;
    QRgb accent;
    std::vector<std::string_view> keys;
};

// The generic layout's groups in the order they are filled; "Información adicional" takes the rest.
const std::vector<GroupRule> &groupRules()
{
    // The order of the rows is also the order on the page. A key named in two rows would go to the
    // earlier one, since `groupRecordFields` gives each key out once.
    static const std::vector<GroupRule> rules = {
        {"Estado y seguimiento",
         "flag",
         status_colors::amberRgb,
         {"status", "priority", "lifecycle_stage", "stage", "followup_status", "assigned_to", "owner_name"}},
        {"Contacto",
         "contact_phone",
         status_colors::blueRgb,
         {"email", "phone", "mobile", "guest_email", "guest_phone", "client_name", "prospect_name",
          "submitter_name", "submitter_email"}},
        {"Planificación",
         "schedule",
         status_colors::greenRgb,
         {"start_at", "end_at", "starts_at", "ends_at", "due_at", "scheduled_for", "created_at", "updated_at"}},
        {"Contenido",
         "notes",
         status_colors::blueRgb,
         {"description", "content", "notes", "body", "message", "service_description"}},
        {"Relaciones",
         "account_tree",
         status_colors::greenRgb,
         {"service_name", "form_name", "resource_name", "resource_group_name", "ticket_number", "relation_status",
          "source_label"}},
    };
    return rules;
}

bool inKeys(const std::string &key, const std::vector<std::string_view> &keys)
{
    // The comparison is exact and case-sensitive: "Status" does not match "status" and would end
    // up in the catch-all group.
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

/// Merges every entry of `from` into `into`: an existing key keeps its place and takes the new value.
void mergeInto(Json &into, const Json &from)
{
    // Both sides must be objects, because `key()` throws for the elements of an array. The callers
    // test `is_object` first.
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()] = it.value();
}

/// A member's text form, trimmed; null and missing are empty.
QString trimmedTextAt(const Json &object, std::string_view key)
{
    return textAt(object, key).trimmed();
}

QString formatFormValueAt(const Json &value, int depth)
{
    // Deeper than any parsed value can be: a value built elsewhere stops here.
    if (depth > json::maxDepth)
        return {};
    // Nested values are flattened and an object's keys are dropped. Empty parts are skipped so
    // that no stray commas remain: ["a", "", ["b", "c"]] gives "a, b, c".
    if (value.is_array() || value.is_object()) {
        QStringList parts;
        for (const Json &element : value) {
            QString part = formatFormValueAt(element, depth + 1);
            if (!part.isEmpty())
                parts << std::move(part);
        }
        return parts.join(QStringLiteral(", "));
    }
    return json::text(value).trimmed();
}

} // namespace

QString value(const Json &record, std::initializer_list<std::string_view> keys)
{
    // The order of `keys` is the order of preference, and blank text counts as missing: with
    // "phone" holding a space and "mobile" holding "600", the result is "600".
    for (std::string_view key : keys) {
        QString text = textAt(record, key).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString recordTitle(const Json &record, const QString &fallback)
{
    const QString title = value(record, {"name", "title", "guest_name", "submitter_name", "email"});
    // The fallback is returned just as given, even when it is empty itself.
    return title.isEmpty() ? fallback : title;
}

bool isEmpty(const Json &value)
{
    if (value.is_null())
        return true;
    if (value.is_string())
        return value.get_ref<const std::string &>().empty();
    if (value.is_array() || value.is_object())
        return value.empty();
    // Numbers and booleans count as filled, so an answer of 0 or false is still shown. A string of
    // spaces also passes as filled; formatting that trims removes it later.
    return false;
}

QString indentedJson(const Json &value)
{
    // By default `dump` throws on invalid UTF-8; `replace` writes a substitute character instead,
    // so one bad byte does not stop the page. The `false` keeps accented letters readable rather
    // than escaped.
    return json::qs(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

QString formatValue(const Json &value, const QString &key)
{
    if (value.is_array() || value.is_object())
        return indentedJson(value);
    // Only plain values get the wording of `UiText`, always as a string; lists and objects have
    // already left as indented JSON.
    return UiText::value(key, Json(json::ss(json::text(value))));
}

QString formatValue(const Json &value)
{
    if (value.is_array() || value.is_object())
        return indentedJson(value);
    const QString text = json::text(value).trimmed();
    // The brackets are checked before parsing so that plain text such as "12" or "true" is left
    // alone. "[1,2]" is spread over four lines, while "{nota}" fails to parse and is shown as it
    // stands.
    const bool looksLikeJson = (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) ||
                               (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')));
    if (looksLikeJson) {
        if (const std::optional<Json> parsed = json::parse(text))
            return indentedJson(*parsed);
    }
    return text;
}

bool isFormSubmission(const Json &record)
{
    // The presence of a key is enough, even when its value is null.
    return record.is_object() &&
           (record.contains("schema_snapshot") || record.contains("response_data") ||
            record.contains("submitter_profile"));
}

std::vector<FieldGroup> groupRecordFields(const Json &record)
{
    // The pointers refer into `record`, which outlives this list, so values are copied only once,
    // when they enter a group.
    std::vector<std::pair<std::string, const Json *>> candidates;
    if (record.is_object()) {
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (!isEmpty(it.value()) && !UiText::isTechnicalField(json::qs(it.key())))
                candidates.emplace_back(it.key(), &it.value());
        }
    }
    // Seeded with the identity and title keys, so that no group lists them, not even the
    // catch-all.
    std::set<std::string> taken = {"id", "name", "title", "subject", "guest_name"};
    std::vector<FieldGroup> groups;
    const auto take = [&](FieldGroup group, const auto &belongs) {
        // The walk follows the record, so fields inside a group keep the record's order and not
        // that of the rule's key list.
        for (const auto &[key, v] : candidates) {
            if (taken.count(key) > 0 || !belongs(key))
                continue;
            taken.insert(key);
            group.entries.emplace_back(json::qs(key), *v);
        }
        if (!group.entries.empty())
            groups.push_back(std::move(group));
    };
    for (const GroupRule &rule : groupRules()) {
        take(FieldGroup{QString::fromUtf8(rule.title), QString::fromUtf8(rule.icon), QColor::fromRgb(rule.accent), {}},
             [&](const std::string &key) { return inKeys(key, rule.keys); });
    }
    // Has to run last because it accepts every key still free. For a record with "status", "phone"
    // and "color", none of them technical, the first two go to their own groups and only "color"
    // is left for this one.
    take(FieldGroup{QStringLiteral("Información adicional"), QStringLiteral("info"), status_colors::blue(), {}},
         [](const std::string &) { return true; });
    return groups;
}

bool isAddressLabel(const QString &label)
{
    const QString lower = label.toLower();
    // The accented word needs `QStringLiteral`: `QLatin1String` would read the two UTF-8 bytes of
    // "ó" as two characters and never match. Part of a label is enough, as in "Dirección fiscal".
    return lower.contains(QStringLiteral("dirección")) || lower.contains(QLatin1String("direccion")) ||
           lower.contains(QLatin1String("address"));
}

Json decodeStructured(const Json &value)
{
    if (value.is_object() || value.is_array())
        return value;
    if (!value.is_string())
        return nullptr;
    const QString text = json::text(value).trimmed();
    if (text.isEmpty())
        return nullptr;
    // Text that does not parse becomes null. Text that holds a bare number parses well, so callers
    // still have to test for the object or array they need.
    return json::parse(text).value_or(Json());
}

QString formatDateValue(const Json &value)
{
    return UiText::dateTime(value);
}

std::vector<Json> formSchema(const Json &record)
{
    for (std::string_view key : {std::string_view("schema_snapshot"), std::string_view("schema")}) {
        Json decoded = decodeStructured(at(record, key));
        if (decoded.is_object()) {
            const Json *fields = json::member(decoded, "fields");
            // `fields` points into `decoded`, so its array is copied before `decoded` is replaced.
            // A null "fields" counts as missing and "schema" is tried instead.
            decoded = fields && !fields->is_null() ? Json(*fields) : at(decoded, "schema");
        }
        // The first key that yields an array ends the search, even if that array is empty; any
        // other result moves on to the next key.
        if (decoded.is_array())
            return json::objects(decoded);
    }
    return {};
}

Json formResponseValues(const Json &record)
{
    Json values = Json::object();
    // Later merges overwrite earlier ones, and a source's own entries are merged after its nested
    // ones. With response_data {"answers": {"a": 1}, "a": 2} the value of "a" is 2, and a further
    // source "data" with {"a": 3} makes it 3.
    for (std::string_view source : {"response_data", "answers", "values", "data"}) {
        const Json object = decodeStructured(at(record, source));
        if (!object.is_object())
            continue;
        for (std::string_view inner : {"answers", "values", "data"}) {
            const Json nested = decodeStructured(at(object, inner));
            if (nested.is_object())
                mergeInto(values, nested);
        }
        mergeInto(values, object);
    }
    return values;
}

std::vector<FormAnswer> formAnswers(const Json &record)
{
    const Json values = formResponseValues(record);
    QSet<QString> used;
    std::vector<FormAnswer> answers;
    for (const Json &field : formSchema(record)) {
        const QString type = textAt(field, "type").toLower();
        // These elements only structure the form and take no answer.
        if (type == QLatin1String("info") || type == QLatin1String("heading") || type == QLatin1String("section") ||
            type == QLatin1String("divider"))
            continue;
        std::optional<QString> key;
        for (std::string_view name : {"id", "name", "key"}) {
            const QString candidate = trimmedTextAt(field, name);
            // A name counts only if the response has a value under it. A field with id "7" and
            // name "email" is matched by "email" when the values hold no "7".
            if (!candidate.isEmpty() && values.contains(json::ss(candidate))) {
                key = candidate;
                break;
            }
        }
        // A field without a match may carry its answer itself, in "value".
        const Json answer = key ? values.at(json::ss(*key)) : at(field, "value");
        // Leaving before the key is marked as used does no harm, since the second loop rejects
        // empty values too.
        if (isEmpty(answer))
            continue;
        if (key)
            used.insert(*key);
        QString label;
        bool labelled = false;
        for (std::string_view name : {"label", "title", "name"}) {
            // The first of the three that gives a text wins, even an empty one; the label is then
            // "Respuesta" and not the key.
            if (const std::optional<QString> given = json::optionalTextOf(field, name)) {
                label = given->trimmed();
                labelled = true;
                break;
            }
        }
        if (!labelled && key)
            label = key->trimmed();
        if (label.isEmpty())
            label = QStringLiteral("Respuesta");
        answers.push_back({label, unwrapFormValue(answer)});
    }
    // Values that no schema field claimed follow the others, labelled by their key. Without a
    // schema the whole list comes from this loop.
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString key = json::qs(it.key());
        if (used.contains(key) || UiText::isTechnicalField(key) || isEmpty(it.value()))
            continue;
        answers.push_back({UiText::fieldLabel(key), unwrapFormValue(it.value())});
    }
    return answers;
}

Json unwrapFormValue(const Json &value)
{
    if (!value.is_object())
        return value;
    // The readable form comes first: {"label": "Sí", "value": "1"} gives "Sí".
    for (std::string_view key : {"label", "value", "text", "answer"}) {
        const Json *found = json::member(value, key);
        if (found && !isEmpty(*found))
            return *found;
    }
    // An object with none of these keys filled becomes a list of its non-empty members, without
    // their names: {"a": "x", "b": ""} gives ["x"].
    Json remaining = Json::array();
    for (const Json &element : value) {
        if (!isEmpty(element))
            remaining.push_back(element);
    }
    return remaining;
}

QString formatFormValue(const Json &value)
{
    return formatFormValueAt(value, 0);
}

std::vector<Json> ticketMessages(const Json &record)
{
    for (std::string_view key : {"messages", "replies", "comments", "thread"}) {
        const Json decoded = decodeStructured(at(record, key));
        // The first key that decodes to an array decides, and the later keys are not read.
        if (!decoded.is_array())
            continue;
        std::vector<Json> messages;
        for (Json &message : json::objects(decoded)) {
            // The text is tested before the move, which leaves the source element without its
            // content.
            if (!ticketMessageText(message).isEmpty())
                messages.push_back(std::move(message));
        }
        return messages;
    }
    return {};
}

QString ticketMessageText(const Json &message)
{
    return value(message, {"message", "content", "body", "text", "description"});
}

QString ticketMessageLabel(const Json &message)
{
    QString author = value(message, {"staff_name", "author_name", "sender_name", "user_name", "name"});
    if (author.isEmpty()) {
        const Json staffReply = at(message, "is_staff_reply");
        // Each type is tested before it is read, because `get` throws on a mismatch. True, 1 and
        // "1" mark a staff reply; a missing flag gives "Cliente".
        const bool fromStaff = (staffReply.is_boolean() && staffReply.get<bool>()) ||
                               (staffReply.is_number() && staffReply.get<double>() == 1.0) ||
                               (staffReply.is_string() && staffReply.get_ref<const std::string &>() == "1");
        author = fromStaff ? QStringLiteral("Equipo") : QStringLiteral("Cliente");
    }
    Json when;
    for (std::string_view key : {"created_at", "sent_at", "date"}) {
        const Json *found = json::member(message, key);
        if (found && !found->is_null()) {
            when = *found;
            break;
        }
    }
    const QString date = formatDateValue(when);
    // Without a date the author stands alone, so no loose separator is left at the end.
    return date.isEmpty() ? author : author + QStringLiteral(" · ") + date;
}

} // namespace record_values
