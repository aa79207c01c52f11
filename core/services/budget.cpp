/*
 * Turns the CRM's JSON into budget values and builds the placeholder shown for a creation that
 * still waits in the outbox. Reading is lenient: a missing or unreadable member falls back to a
 * default or stays absent, so one bad field does not lose the budget. Numbers go from the JSON
 * value's text through Decimal to a double, and Budget::fromJson hands its line objects to
 * BudgetLine::fromJson. The functions share no state.
 */
#include "budget.h"

#include "core/models/decimal.h"
#include "core/models/iso_date_time.h"

namespace budget_json {

// Strings and numbers take the same way, so "12.50" and 12.5 both give 12.5. The other kinds are
// turned away before their text is taken.
std::optional<double> decimal(const Json &value)
{
    if (value.is_null() || value.is_object() || value.is_array() || value.is_boolean())
        return std::nullopt;
    const std::optional<Decimal> parsed = Decimal::parse(json::text(value));
    if (!parsed)
        return std::nullopt;
    // The decimal's own text converts to the nearest double.
    return parsed->toString().toDouble();
}

double decimalOf(const Json &object, std::string_view key, double fallback)
{
    const Json *member = json::member(object, key);
    if (!member)
        return fallback;
    return decimal(*member).value_or(fallback);
}

} // namespace budget_json

namespace {

/// The member unless it is missing or null.
const Json *present(const Json &object, std::string_view key)
{
    const Json *member = json::member(object, key);
    return member && !member->is_null() ? member : nullptr;
}

// None and 0 stay apart here: Budget::fromJson turns none into 0 for the budget's own id but keeps
// it absent for the client and the prospect.
std::optional<qint64> optionalId(const Json &object, std::string_view key)
{
    const Json *member = present(object, key);
    if (!member || member->is_object() || member->is_array())
        return std::nullopt;
    return json::parseInteger(json::text(*member));
}

/// The first member present of two (the second stands in for a missing or null first).
double decimalEither(const Json &object, std::string_view first, std::string_view second)
{
    // The choice rests on presence, not on readability: with tax_percent null and tax_rate 21 the
    // result is 21, but a tax_percent of 0 or of unreadable text gives 0 without a look at
    // tax_rate.
    const Json *member = present(object, first);
    if (!member)
        member = json::member(object, second);
    return member ? budget_json::decimal(*member).value_or(0) : 0;
}

QString firstNonBlank(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a && !a->trimmed().isEmpty())
        return a->trimmed();
    if (b && !b->trimmed().isEmpty())
        return b->trimmed();
    return {};
}

} // namespace

BudgetLine BudgetLine::fromJson(const Json &object)
{
    BudgetLine line;
    line.conceptText = json::optionalTextOf(object, "concept").value_or(QStringLiteral("Linea"));
    line.qty = budget_json::decimalOf(object, "qty");
    line.unitPrice = budget_json::decimalOf(object, "unit_price");
    line.lineTotal = budget_json::decimalOf(object, "line_total");
    line.taxPercent = decimalEither(object, "tax_percent", "tax_rate");
    line.discountPercent = decimalEither(object, "line_discount_pct", "discount_percent");
    return line;
}

Budget Budget::fromJson(const Json &object)
{
    Budget budget;
    // An id of 0 marks a budget without a usable id; the repository's lists drop such entries.
    budget.id = optionalId(object, "id").value_or(0);
    budget.title = json::textOr(object, "title", untitled());
    budget.status = json::optionalTextOf(object, "status").value_or(QStringLiteral("draft"));
    budget.total = budget_json::decimalOf(object, "total");
    budget.currency = json::textOr(object, "currency", QStringLiteral("EUR"));
    budget.clientName = json::optionalTextOf(object, "client_name");
    budget.clientId = optionalId(object, "client_id");
    budget.prospectName = json::optionalTextOf(object, "prospect_name");
    budget.prospectId = optionalId(object, "prospect_id");
    budget.clientEmail = json::optionalTextOf(object, "client_email");
    budget.prospectEmail = json::optionalTextOf(object, "prospect_email");
    // A date that does not parse leaves validUntil absent, and the rest of the budget is still
    // read.
    if (const std::optional<QString> until = json::optionalTextOf(object, "valid_until")) {
        if (const std::optional<IsoDateTime> parsed = IsoDateTime::parse(until->trimmed()))
            budget.validUntil = parsed->toDateTime();
    }
    budget.description = json::optionalTextOf(object, "description");
    budget.footerTerms = json::optionalTextOf(object, "footer_terms");
    for (const Json &line : json::objectsOf(object, "items"))
        budget.items.push_back(BudgetLine::fromJson(line));
    return budget;
}

Budget Budget::pending(QString conceptText, LocalMutationState localState, QString title, double unitPrice)
{
    // A fixed 21 % on the first unit price: the queued lines are not priced on the device.
    const double total = 1.21 * unitPrice;
    // The id keeps its default of 0, since the server has given none yet.
    Budget budget;
    budget.title = std::move(title);
    budget.status = pendingStatus();
    budget.total = total;
    budget.currency = QStringLiteral("EUR");
    budget.localState = std::move(localState);
    BudgetLine line;
    line.conceptText = std::move(conceptText);
    line.qty = 1;
    line.unitPrice = unitPrice;
    // The line carries the same amount as the budget: a unit price of 100 gives 121 in both.
    line.lineTotal = total;
    budget.items.push_back(std::move(line));
    return budget;
}

QString Budget::contactName() const
{
    return firstNonBlank(clientName, prospectName);
}

QString Budget::contactEmail() const
{
    return firstNonBlank(clientEmail, prospectEmail);
}
