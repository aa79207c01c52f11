/*
 * Reads the server's JSON for an expense and its lines into plain values, and writes its date as a
 * label. The small readers in the unnamed namespace decide what a missing or null member becomes.
 * Both fromJson methods are built on them, so an absent member takes its own fallback and the rest
 * is still read.
 */
#include "expense.h"

#include "core/models/decimal.h"
#include "core/models/iso_date_time.h"

namespace {

/// The member unless it is missing or null.
const Json *present(const Json &object, std::string_view key)
{
    const Json *member = json::member(object, key);
    return member && !member->is_null() ? member : nullptr;
}

QString textOr(const Json &object, std::string_view key, const QString &fallback)
{
    const Json *member = present(object, key);
    return member ? json::text(*member) : fallback;
}

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *member = present(object, key);
    return member ? std::optional<QString>(json::text(*member)) : std::nullopt;
}

std::optional<qint64> optionalId(const Json &object, std::string_view key)
{
    const Json *member = json::member(object, key);
    if (!member)
        return std::nullopt;
    const std::optional<qint64> id = json::parseInteger(json::text(*member));
    // The optional is tested before it is dereferenced, so text that is no integer and an id of 0
    // or -3 all end as no id.
    return id && *id > 0 ? id : std::nullopt;
}

double amountOf(const Json &object, std::string_view key)
{
    const Json *member = present(object, key);
    return member ? expense_text::amount(json::text(*member)) : 0;
}

} // namespace

namespace expense_text {

double amount(const QString &text)
{
    // The decimal reader also takes a comma; an expense's amount is written with a point only.
    if (text.contains(QLatin1Char(',')))
        return 0;
    const std::optional<Decimal> parsed = Decimal::parse(text);
    return parsed ? parsed->toString().toDouble() : 0;
}

QString dateLabel(const std::optional<QDateTime> &date)
{
    // Expense::fromJson stores the converted date unchecked, so one can be present yet invalid;
    // without the second test its label would be empty.
    if (!date || !date->isValid())
        return QStringLiteral("Sin fecha");
    return date->date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace expense_text

// A line is read without sight of its expense: lacking a currency it becomes EUR, even under an
// expense in USD.
ExpenseLine ExpenseLine::fromJson(const Json &object)
{
    ExpenseLine line;
    line.title = textOr(object, "title", QStringLiteral("Concepto"));
    line.category = textOr(object, "category", QStringLiteral("General"));
    line.amount = amountOf(object, "amount");
    line.currency = textOr(object, "currency", QStringLiteral("EUR"));
    return line;
}

Expense Expense::fromJson(const Json &object)
{
    Expense expense;
    // A missing id or one that is no integer ends as 0; unlike the client and prospect ids, a
    // negative one is kept.
    if (const Json *id = json::member(object, "id"))
        expense.id = json::parseInteger(json::text(*id)).value_or(0);
    expense.title = textOr(object, "title", QStringLiteral("Gasto"));
    expense.category = textOr(object, "category", QStringLiteral("General"));
    expense.amount = amountOf(object, "amount");
    expense.currency = textOr(object, "currency", QStringLiteral("EUR"));
    if (const Json *date = present(object, "expense_date")) {
        if (const std::optional<IsoDateTime> parsed = IsoDateTime::parse(json::text(*date)))
            expense.expenseDate = parsed->toDateTime();
    }
    expense.description = optionalText(object, "description");
    expense.clientId = optionalId(object, "client_id");
    expense.prospectId = optionalId(object, "prospect_id");
    expense.clientName = optionalText(object, "client_name");
    expense.prospectName = optionalText(object, "prospect_name");
    for (const Json &line : json::objectsOf(object, "lines"))
        expense.lines.push_back(ExpenseLine::fromJson(line));
    return expense;
}
