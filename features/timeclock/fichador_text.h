#pragma once

#include "core/models/json.h"

#include <QDate>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

/// One clock button: the type it records, its label and its icon.
struct ClockAction
{
    Q_GADGET
    QML_VALUE_TYPE(clockAction)
    Q_PROPERTY(QString clockType MEMBER clockType CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)

public:
    QString clockType;
    QString label;
    QString icon;

    friend bool operator==(const ClockAction &, const ClockAction &) = default;
};

/// One line of the work-alerts card.
struct WorkAlert
{
    QString icon;
    QString text;

    friend bool operator==(const WorkAlert &, const WorkAlert &) = default;
};

/// The time clock's texts and reading rules, shared by the tab, its sheets and dialogs.
namespace fichador {

/// A number of minutes as "H h M min"; a value that is no whole number counts as 0. A negative
/// number writes its sign before the hours of its magnitude ("-1 h 30 min").
[[nodiscard]] QString minutes(const Json &value);
/// Words of a code, each with a capital first letter ("turno asignado" gives "Turno Asignado").
[[nodiscard]] QString label(const QString &text);
/// A request's status in Spanish ("pending" and "pendiente" give "Pendiente" …).
[[nodiscard]] QString statusLabel(const QString &text);
/// Year-month-day, zero-padded (2026-03-07).
[[nodiscard]] QString isoDate(QDate date);

/// The label of a clock record's type ("in" gives "Entrada"); an unknown code as it is.
[[nodiscard]] QString recordLabel(const QString &clockType);
/// The label of the current state ("in" gives "Jornada en curso").
[[nodiscard]] QString stateLabel(const QString &state);
/// The clock buttons offered in a state, in order.
[[nodiscard]] std::vector<ClockAction> actionsFor(const QString &state);

/// The alerts of a dashboard, in order; never empty.
[[nodiscard]] std::vector<WorkAlert> workAlerts(const QString &state, const Json &absences, const Json &incidents,
                                                const Json &shifts);
/// Whether the alerts card opens expanded: two alerts or more, or one outside the "out" state.
[[nodiscard]] bool alertsStartExpanded(const std::vector<WorkAlert> &alerts, const QString &state);

/// The type of an incident row ("missing_entry" gives "Entrada no registrada").
[[nodiscard]] QString incidentTypeLabel(const QString &type);

/// The plain-text extract of a records answer that goes to the share sheet.
[[nodiscard]] QString recordsExtract(const Json &records);

} // namespace fichador
