/*
 * Reads one ticket from a JSON object and turns its status and priority codes into Spanish labels.
 * The labels are worked out once, from the codes just read, so code that later changes `status` or
 * `priority` must set the matching label again. Both label functions look the code up trimmed and
 * in lower case, and put an unlisted code into words.
 */
#include "ticket.h"

#include "core/presentation/ui_text.h"

#include <QHash>

Ticket Ticket::fromJson(const Json &object)
{
    Ticket ticket;
    ticket.id = json::integerOf(object, "id", 0);
    ticket.title = json::optionalTextOf(object, "title").value_or(QStringLiteral("Ticket sin asunto"));
    ticket.status = json::textOf(object, "status");
    ticket.priority = json::textOf(object, "priority");
    ticket.clientName = json::optionalTextOf(object, "client_name");
    ticket.statusLabel = ticketStatusLabel(ticket.status);
    ticket.priorityLabel = ticketPriorityLabel(ticket.priority);
    return ticket;
}

QString ticketStatusLabel(const QString &code)
{
    // Built on the first call and kept. Keys must be lower case, as the lookup text is: " Open "
    // is looked up as "open" and gives "Recibido".
    static const QHash<QString, QString> labels = {
        {QStringLiteral("received"), QStringLiteral("Recibido")},
        {QStringLiteral("open"), QStringLiteral("Recibido")},
        {QStringLiteral("new"), QStringLiteral("Recibido")},
        {QStringLiteral("assigned"), QStringLiteral("Asignado")},
        {QStringLiteral("in_progress"), QStringLiteral("En proceso")},
        {QStringLiteral("in progress"), QStringLiteral("En proceso")},
        {QStringLiteral("waiting_customer"), QStringLiteral("Pendiente del cliente")},
        {QStringLiteral("pending_customer"), QStringLiteral("Pendiente del cliente")},
        {QStringLiteral("waiting_staff"), QStringLiteral("Pendiente de atención")},
        {QStringLiteral("pending_staff"), QStringLiteral("Pendiente de atención")},
        {QStringLiteral("pending"), QStringLiteral("Pendiente de atención")},
        {QStringLiteral("en_espera"), QStringLiteral("Pendiente de atención")},
        {QStringLiteral("resolved"), QStringLiteral("Resuelto")},
        {QStringLiteral("closed"), QStringLiteral("Cerrado")},
    };
    const QString normalized = code.trimmed().toLower();
    if (normalized.isEmpty())
        return QStringLiteral("Sin estado");
    // `humanize` gets the code as it came, not the normalised text, so its original case is still
    // there to work with.
    return labels.value(normalized, UiText::humanize(code));
}

QString ticketPriorityLabel(const QString &code)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("urgent"), QStringLiteral("Urgente")}, {QStringLiteral("high"), QStringLiteral("Alta")},
        {QStringLiteral("medium"), QStringLiteral("Normal")},  {QStringLiteral("normal"), QStringLiteral("Normal")},
        {QStringLiteral("low"), QStringLiteral("Baja")},
    };
    const QString normalized = code.trimmed().toLower();
    // A blank priority gets the same label as "medium", so only the raw code tells the two apart.
    if (normalized.isEmpty())
        return QStringLiteral("Normal");
    return labels.value(normalized, UiText::humanize(code));
}
