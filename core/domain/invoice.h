#pragma once

#include "core/models/decimal.h"
#include "core/models/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

/// One line of a fiscal invoice. Amounts are read through their text form ("," as ".") with
/// the strict decimal reader; missing or unreadable counts as 0.
struct FiscalInvoiceLine
{
    /// "description", else "concept"; "Línea" when both are missing.
    QString description = QStringLiteral("Línea");
    /// "quantity", else "qty".
    double quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;

    [[nodiscard]] static FiscalInvoiceLine fromJson(const Json &object);
    /// What a draft sends of the line: description, quantity and unit price. The server prices
    /// the line itself, so its total never goes out.
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const FiscalInvoiceLine &, const FiscalInvoiceLine &) = default;
};

/// A fiscal invoice as the server describes it, immutable once read. Shared by the invoices
/// section and the dashboards, which read it through this header.
struct FiscalInvoice
{
    qint64 id = 0;
    QString seriesCode;
    QString invoiceNumber;
    QString customerName = QStringLiteral("Cliente");
    QString customerTaxId;
    std::optional<qint64> clientId;
    /// The invoice's state in the tax agency's reporting system; empty when none was given.
    QString verifactuStatus;
    QString description;
    double subtotalAmount = 0;
    double taxAmount = 0;
    /// "total_amount", else "total".
    double totalAmount = 0;
    QString currency = QStringLiteral("EUR");
    /// "draft", "test" or anything else for an issued invoice.
    QString status = QStringLiteral("draft");
    /// Local time when written without a zone, UTC when written with one.
    std::optional<QDateTime> issueDate;
    /// "document_type", else "doc_type"; "RECTIFICATIVA" marks a rectifying invoice.
    QString documentType = QStringLiteral("FACTURA");
    std::optional<qint64> correctsInvoiceId;
    QString rectificationReasonCode;
    QString rectificationReasonDesc;
    std::vector<FiscalInvoiceLine> lines;

    [[nodiscard]] static FiscalInvoice fromJson(const Json &object);

    /// Series, "-" and number when either is set; "Factura" when both are empty.
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool isDraft() const;
    [[nodiscard]] bool isTest() const;
    /// Rejected or failed by the tax agency's system.
    [[nodiscard]] bool hasFiscalIssue() const;
    [[nodiscard]] bool isRectification() const;

    friend bool operator==(const FiscalInvoice &, const FiscalInvoice &) = default;
};

/// One client of the tenant as the draft form's picker offers it.
struct FiscalClient
{
    qint64 id = 0;
    QString name = QStringLiteral("Cliente");
    /// "dni", else "tax_id".
    QString taxId;

    [[nodiscard]] static FiscalClient fromJson(const Json &object);

    friend bool operator==(const FiscalClient &, const FiscalClient &) = default;
};

namespace invoice_numbers {
/// A typed or received number: "," read as ".", then the strict decimal reader (so "1.234,56",
/// "nan" and "1e3" are refused); none when it is no number.
[[nodiscard]] std::optional<Decimal> read(const QString &text);
/// The value of `read` as a double; 0 when it is no number.
[[nodiscard]] double value(const QString &text);
/// The double of an exact decimal.
[[nodiscard]] double toDouble(const Decimal &value);
/// A number for an editable field: two decimals when they hold it exactly (2.5 gives "2.50"),
/// without a final ".00" (2 gives "2"), else the shortest plain text that reads back as the
/// same number (1.4567 stays "1.4567").
[[nodiscard]] QString editText(double value);
} // namespace invoice_numbers
