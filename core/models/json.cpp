/*
 * Parses JSON text and reads values leniently, so that callers need neither type checks nor
 * exception handling. Text passes a nesting count before it reaches the parser, and both failures
 * come back as none. The readers of members build on member(), which answers nullptr for a missing
 * key as well as for a value that is no object. Integers in quotes are read through the text form
 * that text() gives.
 */
#include "json.h"

#include <QRegularExpression>

namespace json {

namespace {

// Counts nesting outside strings, so hostile input is refused before the parser sees it.
bool withinDepth(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        // Brackets inside a string are no nesting, and an escaped quote does not end the string:
        // in "a\"[" the bracket is not counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            // Objects and lists share one count: "[{" is depth 2, the 64th level passes and the
            // 65th is refused.
            if (++depth > maxDepth)
                return false;
            break;
        case '}':
        case ']':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

std::optional<Json> parse(std::string_view text)
{
    if (!withinDepth(text))
        return std::nullopt;
    // With exceptions off, a syntax error comes back as a discarded value, which must be checked
    // before use.
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parse(const QString &text)
{
    // The view below points into these bytes, so they need a name that outlives the call.
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

QString dump(const Json &value)
{
    // Bytes that are no valid UTF-8 become the replacement character; the strict handler would
    // throw here.
    return qs(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    // Points into the caller's object: use it only while that object lives and is not changed.
    return it == object.end() ? nullptr : &*it;
}

QString text(const Json &value)
{
    if (value.is_string())
        return qs(value.get_ref<const std::string &>());
    if (value.is_null())
        return {};
    return dump(value);
}

QString textOf(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    return v ? text(*v) : QString();
}

std::optional<QString> optionalTextOf(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    return text(*v);
}

QString textOr(const Json &object, std::string_view key, const QString &fallback)
{
    const QString value = textOf(object, key).trimmed();
    return value.isEmpty() ? fallback : value;
}

std::optional<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern checks the form, not the range: "9223372036854775808" matches, overflows here
    // and gives none.
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 integer(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > std::uint64_t(std::numeric_limits<qint64>::max()) ? fallback : qint64(v);
    }
    // A text "42" gives 42, while null, true and 3.0 (text "3.0") fail the pattern and give the
    // fallback.
    return parseInteger(text(value)).value_or(fallback);
}

qint64 integerOf(const Json &object, std::string_view key, qint64 fallback)
{
    const Json *v = member(object, key);
    return v ? integer(*v, fallback) : fallback;
}

std::vector<Json> objects(const Json &list)
{
    std::vector<Json> result;
    if (!list.is_array())
        return result;
    for (const Json &element : list) {
        if (element.is_object())
            result.push_back(element);
    }
    return result;
}

std::vector<Json> objectsOf(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    return v ? objects(*v) : std::vector<Json>();
}

const Json &objectAt(const Json &object, std::string_view key)
{
    // Static because a reference to it is returned; a local object would be gone by then.
    static const Json empty = Json::object();
    const Json *v = member(object, key);
    return v && v->is_object() ? *v : empty;
}

bool isTrue(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

} // namespace json
