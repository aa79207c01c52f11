#pragma once

#include "core/models/json.h"

#include <QString>

#include <optional>

/// One support ticket of the tenant as the tickets section and the dashboard read it. Every
/// value is read through its text form; the labels are the Spanish texts of the codes.
struct Ticket
{
    /// 0 when the server gave none or no whole number.
    qint64 id = 0;
    /// "Ticket sin asunto" when the server gave none; an empty title stays empty.
    QString title;
    /// The raw codes.
    QString status;
    QString priority;
    /// None when the server gave none.
    std::optional<QString> clientName;
    QString statusLabel;
    QString priorityLabel;

    [[nodiscard]] static Ticket fromJson(const Json &object);

    friend bool operator==(const Ticket &, const Ticket &) = default;
};

/// "Recibido", "Asignado" … for the known codes, any other code in words, "Sin estado" when blank.
[[nodiscard]] QString ticketStatusLabel(const QString &code);
/// "Urgente", "Alta", "Normal" or "Baja" for the known codes, any other code in words, "Normal"
/// when blank.
[[nodiscard]] QString ticketPriorityLabel(const QString &code);
