#pragma once

#include "core/models/json.h"

#include <QColor>
#include <QString>

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

/// How the record detail layouts read a record's values: names, emptiness, display text, the
/// generic layout's field groups, and the structured parts of form responses and tickets
/// (schemas, answers, conversations), which servers send as objects or as JSON text.
namespace record_values {

/// The first of `keys` whose value has a non-blank text form, trimmed; empty when none has.
[[nodiscard]] QString value(const Json &record, std::initializer_list<std::string_view> keys);
/// The record's name-like value, else `fallback`.
[[nodiscard]] QString recordTitle(const Json &record, const QString &fallback);
/// Null, "", [] and {}; a text of blanks, numbers and booleans are not empty.
[[nodiscard]] bool isEmpty(const Json &value);
/// The display text of a field's value: through `UiText::value` under a key, indented JSON for
/// lists and objects, and, without a key, JSON-looking text re-indented when it parses.
[[nodiscard]] QString formatValue(const Json &value, const QString &key);
[[nodiscard]] QString formatValue(const Json &value);
/// Two blanks per level.
[[nodiscard]] QString indentedJson(const Json &value);

/// The record carries a form response ("schema_snapshot", "response_data" or "submitter_profile").
[[nodiscard]] bool isFormSubmission(const Json &record);

/// One titled group of the generic layout with its record entries, in record order.
struct FieldGroup
{
    QString title;
    QString icon;
    QColor accent;
    std::vector<std::pair<QString, Json>> entries;
};
/// The record's shown entries in groups: empty values, technical keys and the name-like keys
/// left out, each group in record order, groups without entries dropped.
[[nodiscard]] std::vector<FieldGroup> groupRecordFields(const Json &record);
/// A shown label that names an address ("dirección", "direccion", "address").
[[nodiscard]] bool isAddressLabel(const QString &label);

/// An object or a list as it is, a text parsed as JSON (null when blank or not JSON), null
/// for anything else.
[[nodiscard]] Json decodeStructured(const Json &value);
/// `UiText::dateTime` of the value, null as the empty text.
[[nodiscard]] QString formatDateValue(const Json &value);

/// The form's field objects, from "schema_snapshot" or "schema"; empty without one.
[[nodiscard]] std::vector<Json> formSchema(const Json &record);
/// The response's answers merged into one object: "response_data", "answers", "values" and
/// "data" in turn, each with its own inner "answers", "values" and "data" first. A later value
/// replaces an earlier one and keeps its position.
[[nodiscard]] Json formResponseValues(const Json &record);

/// One answer shown: its label and its raw value.
struct FormAnswer
{
    QString label;
    Json value;
};
/// The answers in the schema's order, then the remaining shown values in theirs.
[[nodiscard]] std::vector<FormAnswer> formAnswers(const Json &record);
/// The display value of an answer object ("label", "value", "text" or "answer", else its
/// non-empty values); any other value as it is.
[[nodiscard]] Json unwrapFormValue(const Json &value);
/// Lists and objects as their non-empty parts joined by ", ", anything else as trimmed text.
[[nodiscard]] QString formatFormValue(const Json &value);

/// The ticket's conversation: the first of "messages", "replies", "comments" and "thread" that
/// is a list, with only the objects that have a text.
[[nodiscard]] std::vector<Json> ticketMessages(const Json &record);
[[nodiscard]] QString ticketMessageText(const Json &message);
/// The author (or "Equipo" / "Cliente"), then " · " and the date when there is one.
[[nodiscard]] QString ticketMessageLabel(const Json &message);

} // namespace record_values
