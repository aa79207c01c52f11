/*
 * Reads fiscal invoices, their lines and clients from JSON, and converts between number texts and
 * doubles for the draft form. The `fromJson` methods share small helpers that treat a null member
 * like a missing one and put a default in its place, so an incomplete object still gives a value.
 * Received amounts pass through `invoice_numbers::read` just as typed ones do, so both follow the
 * same decimal rule.
 */
#include "invoice.h"

#include "core/models/iso_date_time.h"

#include <array>
#include <charconv>
#include <cmath>

namespace invoice_numbers {

std::optional<Decimal> read(const QString &text)
{
    // Every comma is replaced, not just the last: "12,5" becomes "12.5" and parses, while
    // "1.234,56" becomes "1.234.56", which has two points and is refused instead of being guessed
    // at.
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::parse(normalised);
}

double toDouble(const Decimal &value)
{
    // The decimal's own text converts to the nearest double.
    return value.toString().toDouble();
}

double value(const QString &text)
{
    const std::optional<Decimal> parsed = read(text);
    // The 0 for unreadable text looks the same as a real 0, so a caller that must tell them apart
    // has to use `read`.
    return parsed ? toDouble(*parsed) : 0;
}

QString editText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const QString cents = QString::number(value, 'f', 2);
    // Two decimals are used only if they lose nothing: 2.5 prints as "2.50", which reads back
    // equal, but 1.4567 prints as "1.46", which does not, and goes on to the form below.
    if (cents.toDouble() == value) {
        QString text = cents.endsWith(QLatin1String(".00")) ? cents.chopped(3) : cents;
        // A negative zero prints as "-0.00" and compares equal to 0, so without this it would show
        // as "-0".
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    // The shortest plain form that reads back as the same double: never an exponent, which
    // the strict reader would refuse.
    std::array<char, 400> buffer{};
    // The longest fixed texts of a finite double stay under 330 characters (5e-324 takes 326), so
    // the buffer cannot run out and the error code is not looked at.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
}

} // namespace invoice_numbers

namespace {

/// The member unless it is missing or null.
const Json *present(const Json &object, std::string_view key)
{
    const Json *member = json::member(object, key);
    return member && !member->is_null() ? member : nullptr;
}

/// The first key when present, else the second ("else" keys stand in for a missing first).
const Json *either(const Json &object, std::string_view first, std::string_view second)
{
    // {"total_amount": null, "total": 12} reads the 12, but an empty text counts as present and
    // hides the second key.
    const Json *member = present(object, first);
    return member ? member : present(object, second);
}

QString textOr(const Json *value, const QString &fallback)
{
    return value ? json::text(*value) : fallback;
}

std::optional<qint64> optionalId(const Json &object, std::string_view key)
{
    const Json *member = present(object, key);
    return member ? json::parseInteger(json::text(*member)) : std::nullopt;
}

double amount(const Json *value)
{
    return value ? invoice_numbers::value(json::text(*value)) : 0;
}

double amountOf(const Json &object, std::string_view key)
{
    return amount(present(object, key));
}

} // namespace

FiscalInvoiceLine FiscalInvoiceLine::fromJson(const Json &object)
{
    FiscalInvoiceLine line;
    line.description = textOr(either(object, "description", "concept"), QStringLiteral("Línea"));
    line.quantity = amount(either(object, "quantity", "qty"));
    line.unitPrice = amountOf(object, "unit_price");
    line.lineTotal = amountOf(object, "line_total");
    return line;
}

Json FiscalInvoiceLine::toJson() const
{
    Json line = Json::object();
    line["description"] = json::ss(description);
    line["quantity"] = quantity;
    line["unit_price"] = unitPrice;
    return line;
}

FiscalInvoice FiscalInvoice::fromJson(const Json &object)
{
    FiscalInvoice invoice;
    // Here 0 stands for a missing or unreadable id, whereas `clientId` and `correctsInvoiceId`
    // stay empty in that case.
    invoice.id = optionalId(object, "id").value_or(0);
    invoice.seriesCode = textOr(present(object, "series_code"), QString());
    invoice.invoiceNumber = textOr(present(object, "invoice_number"), QString());
    invoice.customerName = textOr(present(object, "customer_name"), QStringLiteral("Cliente"));
    invoice.customerTaxId = textOr(present(object, "customer_tax_id"), QString());
    invoice.clientId = optionalId(object, "client_id");
    invoice.verifactuStatus = textOr(present(object, "verifactu_status"), QString());
    invoice.description = textOr(present(object, "description"), QString());
    invoice.subtotalAmount = amountOf(object, "subtotal_amount");
    invoice.taxAmount = amountOf(object, "tax_amount");
    invoice.totalAmount = amount(either(object, "total_amount", "total"));
    invoice.currency = textOr(present(object, "currency"), QStringLiteral("EUR"));
    invoice.status = textOr(present(object, "status"), QStringLiteral("draft"));
    if (const Json *issued = present(object, "issue_date")) {
        // A date that does not parse leaves `issueDate` empty, as a missing one does, and the rest
        // of the invoice is still read.
        if (const std::optional<IsoDateTime> parsed = IsoDateTime::parse(json::text(*issued)))
            invoice.issueDate = parsed->toDateTime();
    }
    invoice.documentType = textOr(either(object, "document_type", "doc_type"), QStringLiteral("FACTURA"));
    invoice.correctsInvoiceId = optionalId(object, "corrects_invoice_id");
    invoice.rectificationReasonCode = textOr(present(object, "rectification_reason_code"), QString());
    invoice.rectificationReasonDesc = textOr(present(object, "rectification_reason_desc"), QString());
    for (const Json &line : json::objectsOf(object, "lines"))
        invoice.lines.push_back(FiscalInvoiceLine::fromJson(line));
    return invoice;
}

QString FiscalInvoice::label() const
{
    if (seriesCode.isEmpty() && invoiceNumber.isEmpty())
        return QStringLiteral("Factura");
    // The dash stays when only one part is set: series "A" without a number gives "A-".
    return seriesCode + QLatin1Char('-') + invoiceNumber;
}

bool FiscalInvoice::isDraft() const
{
    // Letter case is ignored because `fromJson` keeps the status as received. An invoice without a
    // status was given "draft" there, so it counts as a draft here.
    return status.toLower() == QLatin1String("draft");
}

bool FiscalInvoice::isTest() const
{
    return status.toLower() == QLatin1String("test");
}

bool FiscalInvoice::hasFiscalIssue() const
{
    const QString code = verifactuStatus.toLower();
    return code == QLatin1String("rejected") || code == QLatin1String("failed");
}

bool FiscalInvoice::isRectification() const
{
    // Either sign is enough: the document type, or a link to a corrected invoice. An id of 0 is no
    // link, so a "FACTURA" with "corrects_invoice_id" 0 is not a rectification.
    return documentType.toUpper() == QLatin1String("RECTIFICATIVA")
           || (correctsInvoiceId && *correctsInvoiceId >= 1);
}

FiscalClient FiscalClient::fromJson(const Json &object)
{
    FiscalClient client;
    client.id = optionalId(object, "id").value_or(0);
    client.name = textOr(present(object, "name"), QStringLiteral("Cliente"));
    client.taxId = textOr(either(object, "dni", "tax_id"), QString());
    return client;
}
