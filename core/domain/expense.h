#pragma once

#include "core/models/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

/// One line of an expense, splitting its cost by category. A line has no id of its own.
struct ExpenseLine
{
    QString title = QStringLiteral("Concepto");
    QString category = QStringLiteral("General");
    /// Read as the expense's amount: a decimal with a point; 0 when missing or unreadable.
    double amount = 0;
    QString currency = QStringLiteral("EUR");

    [[nodiscard]] static ExpenseLine fromJson(const Json &object);

    friend bool operator==(const ExpenseLine &, const ExpenseLine &) = default;
};

/// An expense as the server describes it, immutable once read. Its amount is the server's own
/// and is never worked out from the lines. Shared by the expenses section and the dashboards,
/// which read it through this header.
struct Expense
{
    qint64 id = 0;
    /// "Gasto" when missing or null; an empty title stays empty.
    QString title = QStringLiteral("Gasto");
    QString category = QStringLiteral("General");
    /// A decimal written with a point ("12,50" reads as 0); 0 when missing or unreadable.
    double amount = 0;
    QString currency = QStringLiteral("EUR");
    /// Local time when written without a zone, UTC when written with one.
    std::optional<QDateTime> expenseDate;
    std::optional<QString> description;
    /// Only ids above 0.
    std::optional<qint64> clientId;
    std::optional<qint64> prospectId;
    std::optional<QString> clientName;
    std::optional<QString> prospectName;
    std::vector<ExpenseLine> lines;

    [[nodiscard]] static Expense fromJson(const Json &object);

    friend bool operator==(const Expense &, const Expense &) = default;
};

namespace expense_text {
/// An amount as expenses write it: the strict decimal reader with a point as the only mark;
/// 0 when it is no such number.
[[nodiscard]] double amount(const QString &text);
/// "Sin fecha" without a date, else day/month/year of the date as held (05/03/2024): a date
/// read with a zone shows its UTC day.
[[nodiscard]] QString dateLabel(const std::optional<QDateTime> &date);
} // namespace expense_text
