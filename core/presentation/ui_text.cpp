/*
 * Turns field keys, codes and JSON values into Spanish display text. Constant tables map
 * lower-case codes to texts, and codeText falls back to humanize, so a code outside its table
 * still gives readable words. `value` settles nulls, booleans and blanks first, then lets the
 * field's key choose the date format or a code table. Labels follow a similar path through their
 * own table, with the server's label and the humanized key behind it.
 */
#include "ui_text.h"

#include "core/models/iso_date_time.h"
#include "text_patterns.h"

#include <QHash>
#include <QRegularExpression>

#include <initializer_list>
#include <utility>

namespace {

using Table = QHash<QString, QString>;

// Several codes share one text: each row lists its codes, then the text.
Table table(std::initializer_list<std::pair<std::initializer_list<const char *>, const char *>> rows)
{
    // The strings are copied into the hash, so nothing points into the initializer lists after the
    // call. A code listed in two rows would keep the text of the later one, because insert
    // overwrites.
    Table result;
    for (const auto &[codes, text] : rows) {
        for (const char *code : codes)
            result.insert(QString::fromUtf8(code), QString::fromUtf8(text));
    }
    return result;
}

QString normalized(const QString &text)
{
    // Lookups in the tables and the technical list go through here, so their entries must be lower
    // case without outer blanks, or they would never match. " In_Progress " becomes "in_progress";
    // inner blanks and underscores stay as they are.
    return text.trimmed().toLower();
}

const Table &fieldLabels()
{
    // Built on the first call and shared from then on. The returned reference is always the same
    // object, which callers rely on when they compare a found iterator with a constEnd() from a
    // second call.
    static const Table labels = table({
        {{"submitted_at"}, "Recibida"},
        {{"source_label"}, "Origen"},
        {{"relation_status"}, "Vinculación"},
        {{"assigned_to"}, "Asignado a"},
        {{"owner_name"}, "Responsable"},
        {{"followup_status"}, "Seguimiento"},
        {{"status"}, "Estado"},
        {{"priority"}, "Prioridad"},
        {{"start_at"}, "Inicio"},
        {{"end_at"}, "Fin"},
        {{"starts_at"}, "Inicio"},
        {{"ends_at"}, "Fin"},
        {{"due_at"}, "Vencimiento"},
        {{"scheduled_for"}, "Programado para"},
        {{"created_at"}, "Creado"},
        {{"updated_at"}, "Actualizado"},
        {{"step_id"}, "Etapa"},
        {{"step_name"}, "Etapa"},
        {{"task_kind"}, "Tipo de tarea"},
        {{"reminder_policy"}, "Política de recordatorios"},
        {{"automation_last_escalation_key"}, "Última automatización"},
        {{"client_name"}, "Cliente"},
        {{"prospect_name"}, "Contacto"},
        {{"client_type"}, "Tipo de cliente"},
        {{"prospect_type"}, "Tipo de contacto"},
        {{"ticket_number"}, "Número de ticket"},
        {{"task_type"}, "Tipo de tarea"},
        {{"payment_status"}, "Estado del cobro"},
        {{"supply_status"}, "Estado de suministro"},
        {{"verifactu_status"}, "Estado fiscal"},
        {{"document_type"}, "Tipo de documento"},
        {{"marketing_consent_status"}, "Consentimiento comercial"},
        {{"assigned_user_name"}, "Responsable"},
        {{"id"}, "Identificador"},
        {{"name"}, "Nombre"},
        {{"title"}, "Título"},
        {{"subject"}, "Asunto"},
        {{"description"}, "Descripción"},
        {{"content"}, "Contenido"},
        {{"email"}, "Correo"},
        {{"phone"}, "Teléfono"},
        {{"mobile"}, "Móvil"},
        {{"address"}, "Dirección"},
        {{"city"}, "Ciudad"},
        {{"province"}, "Provincia"},
        {{"country"}, "País"},
        {{"postal_code"}, "Código postal"},
        {{"quantity"}, "Cantidad"},
        {{"total"}, "Total"},
    });
    return labels;
}

const QStringList &technicalFields()
{
    // Independent of the label table: "step_id" and "automation_last_escalation_key" are listed
    // here and have a label too, so having a label does not make a field non-technical.
    static const QStringList fields = {
        QStringLiteral("schema_snapshot"),
        QStringLiteral("schema"),
        QStringLiteral("response_data"),
        QStringLiteral("answers"),
        QStringLiteral("values"),
        QStringLiteral("data"),
        QStringLiteral("messages"),
        QStringLiteral("submitter_profile"),
        QStringLiteral("assigned_user_id"),
        QStringLiteral("client_id"),
        QStringLiteral("prospect_id"),
        QStringLiteral("form_id"),
        QStringLiteral("user_id"),
        QStringLiteral("step_id"),
        QStringLiteral("automation_last_escalation_key"),
    };
    return fields;
}

const Table &statusTexts()
{
    // Both "in_progress" and "in progress" are listed because normalization does not turn a space
    // into an underscore.
    static const Table texts = table({
        {{"received", "open", "new"}, "Recibido"},
        {{"assigned"}, "Asignado"},
        {{"in_progress", "in progress"}, "En proceso"},
        {{"pending", "en_espera", "waiting_staff", "pending_staff"}, "Pendiente de atención"},
        {{"waiting_customer", "pending_customer"}, "Pendiente del cliente"},
        {{"resolved"}, "Resuelto"},
        {{"closed"}, "Cerrado"},
        {{"draft"}, "Borrador"},
        {{"sent"}, "Enviado"},
        {{"accepted"}, "Aceptado"},
        {{"rejected"}, "Rechazado"},
        {{"cancelled"}, "Cancelado"},
        {{"converted"}, "Convertido"},
        {{"delivered"}, "Entregado"},
        {{"failed"}, "Con incidencias"},
        {{"queued"}, "En cola"},
        {{"sending"}, "Enviando"},
        {{"pending_sync", "pendiente_sincronizacion"}, "Pendiente de sincronización"},
    });
    return texts;
}

const Table &priorityTexts()
{
    static const Table texts = table({
        {{"urgent"}, "Urgente"},
        {{"high", "alta"}, "Alta"},
        {{"medium", "media", "normal"}, "Normal"},
        {{"low", "baja"}, "Baja"},
    });
    return texts;
}

const Table &relationStatusTexts()
{
    // "none" reads differently as a reminder policy, one reason why each kind of code has its own
    // table.
    static const Table texts = table({
        {{"matched_client"}, "Vinculada a un cliente"},
        {{"matched_prospect"}, "Vinculada a un contacto"},
        {{"unmatched", "none"}, "Sin vinculación"},
    });
    return texts;
}

const Table &taskKindTexts()
{
    static const Table texts = table({
        {{"standard"}, "Estándar"},
        {{"custom"}, "Personalizada"},
        {{"template"}, "Plantilla"},
    });
    return texts;
}

const Table &reminderPolicyTexts()
{
    static const Table texts = table({
        {{"inherit"}, "Heredada"},
        {{"default"}, "Predeterminada"},
        {{"none", "disabled"}, "Desactivada"},
    });
    return texts;
}

const Table &lifecycleStageTexts()
{
    static const Table texts = table({
        {{"lead"}, "Contacto potencial"},
        {{"prospect"}, "Prospecto"},
        {{"customer", "client"}, "Cliente"},
        {{"inactive"}, "Inactivo"},
    });
    return texts;
}

const Table &paymentStatusTexts()
{
    static const Table texts = table({
        {{"pending"}, "Pendiente"},
        {{"paid"}, "Pagado"},
        {{"partial", "partially_paid"}, "Pago parcial"},
        {{"refunded"}, "Devuelto"},
    });
    return texts;
}

const Table &supplyStatusTexts()
{
    // "pending" is about parts here, but reads "Pendiente" for a payment and "Pendiente de
    // atención" for a general status. Merging the tables would let one meaning overwrite the
    // others.
    static const Table texts = table({
        {{"stock", "in_stock"}, "En stock"},
        {{"waiting_parts", "pending"}, "Pendiente de piezas"},
        {{"ordered"}, "Pedido"},
        {{"received"}, "Recibida"},
        {{"unavailable"}, "No disponible"},
    });
    return texts;
}

const Table &fiscalStatusTexts()
{
    // These texts differ from the general status table on purpose of meaning: "draft" is
    // "Pendiente" here and "Borrador" there. "accepted_with_warnings" shows the same text as
    // "accepted", so the warnings cannot be told from it.
    static const Table texts = table({
        {{"draft"}, "Pendiente"},
        {{"ready"}, "Preparado"},
        {{"queued", "sending"}, "Enviando"},
        {{"accepted", "accepted_with_warnings"}, "Aceptada"},
        {{"rejected", "failed"}, "Requiere revisión"},
    });
    return texts;
}

const Table &contactTypeTexts()
{
    static const Table texts = table({
        {{"individual", "person"}, "Persona"},
        {{"company", "business"}, "Empresa"},
        {{"lead"}, "Contacto potencial"},
    });
    return texts;
}

QString twoDigits(int number)
{
    // Two is a minimum width: 7 gives "07", 12 stays "12", and a longer number is not cut.
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QString UiText::codeText(const QHash<QString, QString> &texts, const QString &code)
{
    // An unlisted code such as "on_hold" comes out as "On Hold", and an empty one as an empty
    // string.
    const auto found = texts.constFind(normalized(code));
    return found == texts.constEnd() ? humanize(code) : *found;
}

QString UiText::humanize(const QString &text)
{
    // Compiled once. The explicit class also splits at Unicode blanks such as the no-break space.
    static const QRegularExpression blanks(
        QStringLiteral("[%1]+").arg(text_patterns::whiteSpaceClassMembers()));
    // Underscores turn into blanks before the split, so "waiting__parts" gives two words. Skipping
    // empty parts matters for outer blanks: an empty word would break the front() call below.
    QStringList words =
        QString(text).replace(QLatin1Char('_'), QLatin1Char(' ')).split(blanks, Qt::SkipEmptyParts);
    for (QString &word : words) {
        // The first character may be a surrogate pair.
        const qsizetype first = word.front().isHighSurrogate() && word.size() > 1 ? 2 : 1;
        // Lower-casing the rest makes the result independent of the input's case: "ON_hold" gives
        // "On Hold". A surrogate pair is taken as two units, since half of one has no upper case.
        word = word.left(first).toUpper() + word.mid(first).toLower();
    }
    return words.join(QLatin1Char(' '));
}

QString UiText::status(const QString &code)
{
    return codeText(statusTexts(), code);
}

QString UiText::priority(const QString &code)
{
    return codeText(priorityTexts(), code);
}

QString UiText::relationStatus(const QString &code)
{
    return codeText(relationStatusTexts(), code);
}

QString UiText::taskKind(const QString &code)
{
    return codeText(taskKindTexts(), code);
}

QString UiText::reminderPolicy(const QString &code)
{
    return codeText(reminderPolicyTexts(), code);
}

QString UiText::lifecycleStage(const QString &code)
{
    return codeText(lifecycleStageTexts(), code);
}

QString UiText::paymentStatus(const QString &code)
{
    return codeText(paymentStatusTexts(), code);
}

QString UiText::supplyStatus(const QString &code)
{
    return codeText(supplyStatusTexts(), code);
}

QString UiText::fiscalStatus(const QString &code)
{
    return codeText(fiscalStatusTexts(), code);
}

QString UiText::contactType(const QString &code)
{
    return codeText(contactTypeTexts(), code);
}

QString UiText::value(const QString &key, const Json &value)
{
    if (value.is_null())
        return {};
    // Answered before the key is looked at, so a boolean under a status or date key still reads
    // "Sí" or "No".
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("Sí") : QStringLiteral("No");
    const QString text = json::text(value).trimmed();
    // Blank text ends here, so the rules below always get at least one visible character.
    if (text.isEmpty())
        return {};

    const QString k = normalized(key);
    // Matching by suffix covers keys such as "created_at" and "due_date" without a list. A text
    // under such a key that is no date does no harm, because dateTime hands it back unchanged.
    if (k.endsWith(QLatin1String("_at")) || k.endsWith(QLatin1String("_date")) || k == QLatin1String("date"))
        return dateTime(text);
    // Compared as whole keys, not by the "_status" suffix, since payment, supply and others need
    // their own tables further down.
    if (k == QLatin1String("status") || k == QLatin1String("followup_status"))
        return status(text);
    if (k == QLatin1String("priority"))
        return priority(text);
    if (k == QLatin1String("relation_status"))
        return relationStatus(text);
    if (k == QLatin1String("task_kind"))
        return taskKind(text);
    if (k == QLatin1String("reminder_policy"))
        return reminderPolicy(text);
    if (k == QLatin1String("lifecycle_stage"))
        return lifecycleStage(text);
    if (k == QLatin1String("payment_status"))
        return paymentStatus(text);
    if (k == QLatin1String("supply_status"))
        return supplyStatus(text);
    if (k == QLatin1String("verifactu_status"))
        return fiscalStatus(text);
    if (k == QLatin1String("client_type") || k == QLatin1String("prospect_type"))
        return contactType(text);
    // Other keys keep their trimmed text. It is not humanized, which would change the capitals of
    // names and free text.
    return text;
}

QString UiText::dateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(trimmed);
    // Text that does not parse is shown as it came, trimmed, rather than lost.
    if (!parsed)
        return trimmed;
    const QDateTime shown = parsed->wallClock();
    const QDate date = shown.date();
    const QTime time = shown.time();
    // Day first, with seconds left out: a wall clock of 5 March 2024, 9:07:30 gives "05/03/2024 ·
    // 09:07".
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/') +
           QString::number(date.year()) + QStringLiteral(" · ") + twoDigits(time.hour()) + QLatin1Char(':') +
           twoDigits(time.minute());
}

QString UiText::dateTime(const Json &value)
{
    return dateTime(json::text(value));
}

QString UiText::labelFor(const QString &key, const QString &serverLabel)
{
    // The table wins over the server: "status" is "Estado" whatever label was sent. The server's
    // label counts only for keys the table lacks.
    const auto found = fieldLabels().constFind(normalized(key));
    if (found != fieldLabels().constEnd())
        return *found;
    const QString given = serverLabel.trimmed();
    if (!given.isEmpty())
        return given;
    // The table has already missed at this point, so this ends in the humanized key: "postal_zone"
    // gives "Postal Zone".
    return fieldLabel(key);
}

QString UiText::fieldLabel(const QString &key)
{
    const QString k = normalized(key);
    const auto found = fieldLabels().constFind(k);
    return found == fieldLabels().constEnd() ? humanize(k) : *found;
}

bool UiText::isTechnicalField(const QString &key)
{
    // The whole key must match: "Client_ID" counts as technical, "client_id_old" does not.
    return technicalFields().contains(normalized(key));
}
