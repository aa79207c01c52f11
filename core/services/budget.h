#pragma once

#include "core/models/json.h"
#include "mutation_outbox.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

/// One line of a budget as the server sent it. Every number is read through its text form with
/// the strict decimal reader; a value missing or unreadable counts as 0.
struct BudgetLine
{
    /// The concept as sent, not trimmed; "Linea" when missing or null (`concept` is a keyword).
    QString conceptText = QStringLiteral("Linea");
    double qty = 0;
    double unitPrice = 0;
    double lineTotal = 0;
    /// "tax_percent", else "tax_rate".
    double taxPercent = 0;
    /// "line_discount_pct", else "discount_percent".
    double discountPercent = 0;

    [[nodiscard]] static BudgetLine fromJson(const Json &object);

    friend bool operator==(const BudgetLine &, const BudgetLine &) = default;
};

/// A budget (the CRM's commercial document of type budget), immutable once read. Shared by the
/// budgets section, the dashboards and the contact profiles.
struct Budget
{
    /// 0 when missing or no whole number.
    qint64 id = 0;
    /// Trimmed; "Presupuesto sin título" when missing or blank.
    QString title;
    /// The code as received (not trimmed, case kept); "draft" only when missing or null.
    QString status;
    double total = 0;
    /// Trimmed; "EUR" when missing or blank.
    QString currency;
    std::optional<QString> clientName;
    /// Absent (not 0) when missing or no whole number.
    std::optional<qint64> clientId;
    std::optional<QString> prospectName;
    std::optional<qint64> prospectId;
    std::optional<QString> clientEmail;
    std::optional<QString> prospectEmail;
    /// Local time when written without a zone, UTC when written with one.
    std::optional<QDateTime> validUntil;
    std::optional<QString> description;
    std::optional<QString> footerTerms;
    std::vector<BudgetLine> items;
    /// Only on the placeholder of a creation that waits in the outbox.
    std::optional<LocalMutationState> localState;

    /// The status code of a placeholder.
    [[nodiscard]] static QString pendingStatus() { return QStringLiteral("pendiente_sincronizacion"); }
    /// The title a budget without one shows.
    [[nodiscard]] static QString untitled() { return QStringLiteral("Presupuesto sin título"); }

    [[nodiscard]] static Budget fromJson(const Json &object);
    /// The placeholder of a queued creation: one line of quantity 1 at `unitPrice` and a total
    /// of 1.21 × `unitPrice`, whatever the queued lines hold.
    [[nodiscard]] static Budget pending(QString conceptText, LocalMutationState localState, QString title,
                                        double unitPrice);

    /// The trimmed client name when not blank, else the trimmed prospect name, else empty.
    [[nodiscard]] QString contactName() const;
    /// The trimmed client e-mail when not blank, else the trimmed prospect e-mail, else empty.
    [[nodiscard]] QString contactEmail() const;

    friend bool operator==(const Budget &, const Budget &) = default;
};

namespace budget_json {
/// The decimal value of a JSON value's text form; none when it is no decimal number.
[[nodiscard]] std::optional<double> decimal(const Json &value);
/// The decimal value of a member; `fallback` when missing, null or unreadable.
[[nodiscard]] double decimalOf(const Json &object, std::string_view key, double fallback = 0);
} // namespace budget_json
