#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

/// Wire and stored JSON: keeps key order as received and keeps integers and reals apart.
using Json = nlohmann::ordered_json;

namespace json {

/// Deepest nesting of objects and lists accepted from outside; deeper input is refused.
inline constexpr int maxDepth = 64;

/// Parses JSON text; none when it is not valid JSON or nests deeper than `maxDepth`.
[[nodiscard]] std::optional<Json> parse(std::string_view text);
[[nodiscard]] std::optional<Json> parse(const QString &text);
/// Compact JSON text of a value.
[[nodiscard]] QString dump(const Json &value);

[[nodiscard]] inline QString qs(const std::string &s) { return QString::fromStdString(s); }
[[nodiscard]] inline std::string ss(const QString &s) { return s.toStdString(); }

/// The member of an object, or nullptr when the value is no object or lacks the key.
[[nodiscard]] const Json *member(const Json &object, std::string_view key);

/// Text form of any value: a text as it is, null as empty, numbers and booleans as written,
/// objects and lists as compact JSON. A real keeps its fraction ("3.0" stays "3.0").
[[nodiscard]] QString text(const Json &value);
/// Text form of a member; empty when missing or null.
[[nodiscard]] QString textOf(const Json &object, std::string_view key);
/// Text form of a member; none when missing or null.
[[nodiscard]] std::optional<QString> optionalTextOf(const Json &object, std::string_view key);
/// Trimmed text of a member, or `fallback` when that is empty.
[[nodiscard]] QString textOr(const Json &object, std::string_view key, const QString &fallback);

/// Integer from a text: optional sign and decimal digits, blanks around allowed. None otherwise.
[[nodiscard]] std::optional<qint64> parseInteger(const QString &text);
/// Integer read through the value's text form; `fallback` when that is no integer ("3.0" included).
[[nodiscard]] qint64 integer(const Json &value, qint64 fallback = 0);
[[nodiscard]] qint64 integerOf(const Json &object, std::string_view key, qint64 fallback = 0);

/// The object elements of a list value, in order; everything else is dropped.
[[nodiscard]] std::vector<Json> objects(const Json &list);
[[nodiscard]] std::vector<Json> objectsOf(const Json &object, std::string_view key);

/// The member when it is an object, else an empty object (one shared, never changed).
[[nodiscard]] const Json &objectAt(const Json &object, std::string_view key);

/// True when the member is the JSON boolean true.
[[nodiscard]] bool isTrue(const Json &object, std::string_view key);

} // namespace json
