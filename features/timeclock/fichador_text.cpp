/*
 * Turns the time clock's codes and JSON values into Spanish texts, clock buttons and alerts. The
 * functions hold no state of their own, so they can be called in any order. One set of codes,
 * "in", "break_start", "break_end" and "out", is matched exactly, case included, to choose record
 * labels, state labels, buttons and the open-shift alert. The alert list built from a dashboard is
 * then measured to decide how its card opens.
 */
#include "fichador_text.h"

#include <QRegularExpression>

namespace fichador {

QString minutes(const Json &value)
{
    const qint64 total = json::integer(value, 0);
    // The sign is taken off before the split, because dividing a negative total would leave it on
    // both parts: -90 becomes 90, then 1 and 30, and reads "-1 h 30 min".
    const qint64 magnitude = total < 0 ? -total : total;
    return (total < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 60) + QStringLiteral(" h ") +
           QString::number(magnitude % 60) + QStringLiteral(" min");
}

QString label(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString spaced = text.trimmed();
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList words;
    // Trimming ran before underscores became blanks, so "_turno" still starts with a blank here;
    // skipping empty parts drops the piece before it. The rest of each word is lowered, so
    // "TURNO_ASIGNADO" gives "Turno Asignado".
    for (const QString &word : spaced.split(blanks, Qt::SkipEmptyParts))
        words << word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString statusLabel(const QString &text)
{
    // The lowered copy serves only the comparisons. An unmatched status goes to label() as
    // received, so "in_review" shows as "In Review".
    const QString code = text.trimmed().toLower();
    if (code == QLatin1String("pending") || code == QLatin1String("pendiente"))
        return QStringLiteral("Pendiente");
    if (code == QLatin1String("approved") || code == QLatin1String("aprobada") || code == QLatin1String("aprobado"))
        return QStringLiteral("Aprobada");
    if (code == QLatin1String("rejected") || code == QLatin1String("rechazada") ||
        code == QLatin1String("rechazado"))
        return QStringLiteral("Rechazada");
    if (code == QLatin1String("reported") || code == QLatin1String("comunicada"))
        return QStringLiteral("Comunicada");
    if (code == QLatin1String("assigned"))
        return QStringLiteral("Asignado");
    return label(text);
}

QString isoDate(QDate date)
{
    // An invalid date has year, month and day 0 and gives "0000-00-00", so callers must check
    // validity first.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString recordLabel(const QString &clockType)
{
    if (clockType == QLatin1String("in"))
        return QStringLiteral("Entrada");
    if (clockType == QLatin1String("break_start"))
        return QStringLiteral("Inicio de pausa");
    if (clockType == QLatin1String("break_end"))
        return QStringLiteral("Fin de pausa");
    if (clockType == QLatin1String("out"))
        return QStringLiteral("Salida");
    // The raw code stays visible, also in the extract, instead of passing for a known record type.
    return clockType;
}

QString stateLabel(const QString &state)
{
    if (state == QLatin1String("in"))
        return QStringLiteral("Jornada en curso");
    if (state == QLatin1String("break_start"))
        return QStringLiteral("En pausa");
    if (state == QLatin1String("break_end"))
        return QStringLiteral("Jornada reanudada");
    // "out", an empty state and an unknown one all end here; actionsFor() falls back the same way
    // and offers only the entry button.
    return QStringLiteral("Sin jornada activa");
}

std::vector<ClockAction> actionsFor(const QString &state)
{
    // A finished pause puts the worker back at work, so it offers the same two buttons as an
    // entry.
    if (state == QLatin1String("in") || state == QLatin1String("break_end"))
        return {{QStringLiteral("break_start"), QStringLiteral("Iniciar pausa"), QStringLiteral("pause")},
                {QStringLiteral("out"), QStringLiteral("Registrar salida"), QStringLiteral("logout")}};
    if (state == QLatin1String("break_start"))
        return {{QStringLiteral("break_end"), QStringLiteral("Terminar pausa"), QStringLiteral("play_arrow")}};
    return {{QStringLiteral("in"), QStringLiteral("Registrar entrada"), QStringLiteral("login")}};
}

std::vector<WorkAlert> workAlerts(const QString &state, const Json &absences, const Json &incidents,
                                  const Json &shifts)
{
    std::vector<WorkAlert> alerts;
    if (state == QLatin1String("in") || state == QLatin1String("break_start") || state == QLatin1String("break_end"))
        alerts.push_back({QStringLiteral("timer"),
                          QStringLiteral("Tienes una jornada abierta. Registra la salida al finalizar.")});
    qint64 pending = 0;
    // Each comparison adds 1 or 0.
    for (const Json &absence : json::objects(absences))
        pending += json::textOf(absence, "status").toLower() == QLatin1String("pending");
    if (pending > 0) {
        // Noun and adjective must agree: 1 gives "1 solicitud pendiente", 3 gives "3 solicitudes
        // pendientes".
        const bool many = pending > 1;
        alerts.push_back({QStringLiteral("pending_actions"),
                          QString::number(pending) + QStringLiteral(" solicitud") +
                              (many ? QStringLiteral("es") : QString()) + QStringLiteral(" pendiente") +
                              (many ? QStringLiteral("s") : QString()) + QStringLiteral(" de revisión.")});
    }
    const qint64 reported = qint64(json::objects(incidents).size());
    if (reported > 0) {
        const QString s = reported > 1 ? QStringLiteral("s") : QString();
        alerts.push_back({QStringLiteral("report_problem"),
                          QString::number(reported) + QStringLiteral(" incidencia") + s + QStringLiteral(" comunicada") +
                              s + QStringLiteral(" pendiente") + s + QStringLiteral(" de gestión.")});
    }
    // A value that is no array, null included, counts as having no shifts.
    if (!shifts.is_array() || shifts.empty())
        alerts.push_back(
            {QStringLiteral("event_busy"), QStringLiteral("No tienes turnos asignados para los próximos 14 días.")});
    // Must stay the last check, since it fills the list only when no other alert did; callers can
    // then rely on a first entry.
    if (alerts.empty())
        alerts.push_back({QStringLiteral("check_circle"), QStringLiteral("No tienes avisos de jornada pendientes.")});
    return alerts;
}

bool alertsStartExpanded(const std::vector<WorkAlert> &alerts, const QString &state)
{
    // The all-clear line counts as an alert here: alone it leaves the card closed in "out" but
    // opens it in an empty state.
    return alerts.size() >= 2 || (alerts.size() == 1 && state != QLatin1String("out"));
}

QString incidentTypeLabel(const QString &type)
{
    if (type == QLatin1String("missing_entry"))
        return QStringLiteral("Entrada no registrada");
    if (type == QLatin1String("missing_exit"))
        return QStringLiteral("Salida no registrada");
    if (type == QLatin1String("technical_issue"))
        return QStringLiteral("Problema técnico");
    // Unlike recordLabel(), an unknown type is hidden behind a generic word.
    return QStringLiteral("Incidencia");
}

QString recordsExtract(const Json &records)
{
    // The empty last string becomes a blank line between heading and records; without records the
    // text ends there.
    QStringList lines{QStringLiteral("EXTRACTO PERSONAL DE REGISTROS DE JORNADA"),
                      QStringLiteral("Periodo: ") + json::textOf(records, "period_start") + QStringLiteral(" — ") +
                          json::textOf(records, "period_end"),
                      QStringLiteral("Consulta generada desde la app del trabajador. La hora del servidor es la "
                                     "referencia."),
                      QString()};
    // One row per record, as "Entrada; time; zone", with the time printed as received and not
    // converted.
    for (const Json &item : json::objectsOf(records, "items"))
        lines << recordLabel(json::textOf(item, "clock_type")) + QStringLiteral("; ") +
                     json::textOf(item, "clocked_at") + QStringLiteral("; ") + json::textOf(item, "timezone");
    return lines.join(QLatin1Char('\n'));
}

} // namespace fichador
