#pragma once

#include "core/models/json.h"
#include "core/models/staff_mobile_module.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "core/theme/status_colors.h"
#include "fichador_entries.h"
#include "fichador_repository.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// Fixed texts of the time clock's page.
struct FichadorTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(fichadorTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString locationNote MEMBER locationNote CONSTANT)
    Q_PROPERTY(QString alertsTitle MEMBER alertsTitle CONSTANT)
    Q_PROPERTY(QString profileTitle MEMBER profileTitle CONSTANT)
    Q_PROPERTY(QString profileNote MEMBER profileNote CONSTANT)
    Q_PROPERTY(QString monthTitle MEMBER monthTitle CONSTANT)
    Q_PROPERTY(QString shiftsTitle MEMBER shiftsTitle CONSTANT)
    Q_PROPERTY(QString complianceTitle MEMBER complianceTitle CONSTANT)
    Q_PROPERTY(QString reportTitle MEMBER reportTitle CONSTANT)
    Q_PROPERTY(QString reportFailed MEMBER reportFailed CONSTANT)
    Q_PROPERTY(QString reportEmpty MEMBER reportEmpty CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString absencesTitle MEMBER absencesTitle CONSTANT)
    Q_PROPERTY(QString requestAbsence MEMBER requestAbsence CONSTANT)
    Q_PROPERTY(QString incidentsTitle MEMBER incidentsTitle CONSTANT)
    Q_PROPERTY(QString reportIncident MEMBER reportIncident CONSTANT)
    Q_PROPERTY(QString historyTitle MEMBER historyTitle CONSTANT)
    Q_PROPERTY(QColor infoColor MEMBER infoColor CONSTANT)
    Q_PROPERTY(QColor doneColor MEMBER doneColor CONSTANT)

public:
    QString title = QStringLiteral("Fichaje");
    QString subtitle = QStringLiteral("Registra tu jornada y consulta el cumplimiento horario.");
    QString failed = QStringLiteral("No se pudo cargar el fichador.");
    QString locationNote = QStringLiteral("Este tenant solicita ubicación precisa al fichar.");
    QString alertsTitle = QStringLiteral("Avisos de jornada");
    QString profileTitle = QStringLiteral("Mi ficha laboral");
    QString profileNote = QStringLiteral("Datos de solo lectura. Para cualquier corrección, contacta con RRHH.");
    QString monthTitle = QStringLiteral("Mi mes");
    QString shiftsTitle = QStringLiteral("Próximos turnos");
    QString complianceTitle = QStringLiteral("Control de jornada");
    QString reportTitle = QStringLiteral("Mi resumen operativo");
    QString reportFailed = QStringLiteral("No se pudo cargar el resumen.");
    QString reportEmpty = QStringLiteral("Todavía no hay cierres diarios disponibles.");
    QString retry = QStringLiteral("Reintentar");
    QString absencesTitle = QStringLiteral("Mis ausencias");
    QString requestAbsence = QStringLiteral("Solicitar");
    QString incidentsTitle = QStringLiteral("Incidencias de fichaje");
    QString reportIncident = QStringLiteral("Comunicar");
    QString historyTitle = QStringLiteral("Últimos fichajes");
    QColor infoColor = status_colors::blue();
    QColor doneColor = status_colors::green();
};

/// View-model of the time-clock section of a "time_clock_v1" module: today's clocking with its
/// buttons, the work alerts, the read-only employment profile, the month, the next shifts, the
/// requests and the latest records, and the ways into the report, the legal records and the
/// incident and absence sheets. Every control needs the module's operation; the dashboard
/// itself is always read. Every reload shows the spinner until its answer.
class FichadorTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY dashboardChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    /// Fixed texts of the page.
    Q_PROPERTY(FichadorTabLabels labels READ labels CONSTANT)
    /// The clock card's headline: the section's title, " · " and the state.
    Q_PROPERTY(QString clockHeadline READ clockHeadline NOTIFY dashboardChanged)
    /// "Hoy llevas … trabajadas."
    Q_PROPERTY(QString todayLine READ todayLine NOTIFY dashboardChanged)
    /// The tenant asks for a precise location (only the JSON value true).
    Q_PROPERTY(bool showsLocationNote READ showsLocationNote NOTIFY dashboardChanged)
    /// The `ClockAction`s of the current state.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY dashboardChanged)
    /// The module lets the worker clock.
    Q_PROPERTY(bool canClock READ canClock NOTIFY rightsChanged)
    /// A clock request, its receipt and the reload after it are under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(FichadorEntryListModel *alerts READ alerts CONSTANT)
    /// The first alert's text.
    Q_PROPERTY(QString alertsSubtitle READ alertsSubtitle NOTIFY dashboardChanged)
    /// How the alerts card opens.
    Q_PROPERTY(bool alertsStartExpanded READ alertsStartExpanded NOTIFY dashboardChanged)
    Q_PROPERTY(QString profileSubtitle READ profileSubtitle NOTIFY dashboardChanged)
    /// "Identidad", "Documento" … as title (label) and subtitle (value).
    Q_PROPERTY(FichadorEntryListModel *profileLines READ profileLines CONSTANT)
    /// The month's "Plan", "Trabajado" and "Extra" as title (label) and subtitle (value).
    Q_PROPERTY(FichadorEntryListModel *month READ month CONSTANT)
    /// The next shifts, or the one row that says there are none.
    Q_PROPERTY(FichadorEntryListModel *shifts READ shifts CONSTANT)
    Q_PROPERTY(bool showsCompliance READ showsCompliance NOTIFY rightsChanged)
    Q_PROPERTY(QString complianceSubtitle READ complianceSubtitle NOTIFY dashboardChanged)
    Q_PROPERTY(bool showsReportToggle READ showsReportToggle NOTIFY rightsChanged)
    Q_PROPERTY(bool reportShown READ reportShown NOTIFY reportChanged)
    Q_PROPERTY(QString reportToggleLabel READ reportToggleLabel NOTIFY reportChanged)
    Q_PROPERTY(QString reportToggleIcon READ reportToggleIcon NOTIFY reportChanged)
    Q_PROPERTY(AsyncSnapshot reportSnapshot READ reportSnapshot NOTIFY reportChanged)
    /// "Hoy: … trabajadas."
    Q_PROPERTY(QString reportTodayLine READ reportTodayLine NOTIFY reportChanged)
    /// Up to 7 daily closings: the work date as title, the worked time as subtitle.
    Q_PROPERTY(FichadorEntryListModel *reportDays READ reportDays CONSTANT)
    Q_PROPERTY(bool reportEmpty READ reportEmpty NOTIFY reportChanged)
    Q_PROPERTY(bool canRequestAbsence READ canRequestAbsence NOTIFY rightsChanged)
    Q_PROPERTY(FichadorEntryListModel *absences READ absences CONSTANT)
    Q_PROPERTY(bool canReportIncident READ canReportIncident NOTIFY rightsChanged)
    /// The latest incidents, or the one row that says there are none.
    Q_PROPERTY(FichadorEntryListModel *incidents READ incidents CONSTANT)
    Q_PROPERTY(FichadorEntryListModel *history READ history CONSTANT)

public:
    FichadorTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~FichadorTab() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_dashboard.snapshot(); }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static FichadorTabLabels labels() { return {}; }
    [[nodiscard]] QString clockHeadline() const;
    [[nodiscard]] QString todayLine() const;
    [[nodiscard]] bool showsLocationNote() const;
    [[nodiscard]] QVariantList actions() const;
    [[nodiscard]] bool canClock() const { return allows(QStringLiteral("clock"), QStringLiteral("POST")); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] FichadorEntryListModel *alerts() const { return m_alerts; }
    [[nodiscard]] QString alertsSubtitle() const;
    [[nodiscard]] bool alertsStartExpanded() const { return m_alertsExpanded; }
    [[nodiscard]] QString profileSubtitle() const;
    [[nodiscard]] FichadorEntryListModel *profileLines() const { return m_profile; }
    [[nodiscard]] FichadorEntryListModel *month() const { return m_month; }
    [[nodiscard]] FichadorEntryListModel *shifts() const { return m_shifts; }
    [[nodiscard]] bool showsCompliance() const { return allows(QStringLiteral("records"), QStringLiteral("POST")); }
    [[nodiscard]] QString complianceSubtitle() const;
    [[nodiscard]] bool showsReportToggle() const { return allows(QStringLiteral("report"), QStringLiteral("GET")); }
    [[nodiscard]] bool reportShown() const { return m_reportShown; }
    [[nodiscard]] QString reportToggleLabel() const;
    [[nodiscard]] QString reportToggleIcon() const;
    [[nodiscard]] AsyncSnapshot reportSnapshot() const { return m_report.snapshot(); }
    [[nodiscard]] QString reportTodayLine() const;
    [[nodiscard]] FichadorEntryListModel *reportDays() const { return m_reportDays; }
    [[nodiscard]] bool reportEmpty() const { return m_report.snapshot().showsContent() && m_reportDays->rowCount() == 0; }
    [[nodiscard]] bool canRequestAbsence() const
    {
        return allows(QStringLiteral("absence_create"), QStringLiteral("POST"));
    }
    [[nodiscard]] FichadorEntryListModel *absences() const { return m_absences; }
    [[nodiscard]] bool canReportIncident() const
    {
        return allows(QStringLiteral("incident_create"), QStringLiteral("POST"));
    }
    [[nodiscard]] FichadorEntryListModel *incidents() const { return m_incidents; }
    [[nodiscard]] FichadorEntryListModel *history() const { return m_history; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The dashboard shown; an empty object before the first answer.
    [[nodiscard]] const Json &dashboard() const { return m_data; }

    /// Loads the dashboard again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// The clock request of a button: refused while one runs.
    QCoro::Task<> clockWith(QString clockType);
    /// The incident and absence sheets and what they return.
    QCoro::Task<> createIncident();
    QCoro::Task<> createAbsence();
    /// The choice of a period, then its records.
    QCoro::Task<> showLegalRecords();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A clock button.
    Q_INVOKABLE void clock(const QString &clockType);
    /// "Ver resumen de 30 días" / "Ocultar resumen"; the first show loads the report.
    Q_INVOKABLE void toggleReport();
    /// The report card's "Reintentar".
    Q_INVOKABLE void retryReport();
    /// "Comunicar", "Solicitar" and the compliance card.
    Q_INVOKABLE void reportIncident();
    Q_INVOKABLE void requestAbsence();
    Q_INVOKABLE void openLegalRecords();

Q_SIGNALS:
    void dashboardChanged();
    void rightsChanged();
    void busyChanged();
    void reportChanged();

private:
    [[nodiscard]] bool allows(const QString &operation, const QString &method) const;
    /// The dashboard load; a failure is rethrown when `rethrow` (the end of a change).
    QCoro::Task<> load(bool rethrow);
    QCoro::Task<> loadReport();
    /// Shows a request sheet and sends what it returns.
    QCoro::Task<> sendRequest(QObject *sheet, bool incident);
    void show(Json data);
    void setBusy(bool busy);
    [[nodiscard]] QDate today() const;

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    QString m_title;
    std::optional<StaffMobileModule> m_module;
    FichadorRepository m_repository;
    SubmissionOperationId m_clockSubmission;
    int m_clockings = 0; ///< clockings started, so a late reading of the day gives way to a newer one
    SubmissionOperationId m_incidentSubmission;
    SubmissionOperationId m_absenceSubmission;
    ScreenTasks *m_tasks;
    PullToRefresh *m_refresher;
    FichadorEntryListModel *m_alerts;
    FichadorEntryListModel *m_profile;
    FichadorEntryListModel *m_month;
    FichadorEntryListModel *m_shifts;
    FichadorEntryListModel *m_reportDays;
    FichadorEntryListModel *m_absences;
    FichadorEntryListModel *m_incidents;
    FichadorEntryListModel *m_history;
    PendingLoad<bool> m_dashboard;
    PendingLoad<Json> m_report;
    Json m_data = Json::object();
    bool m_alertsExpanded = false;
    bool m_busy = false;
    bool m_reportShown = false;
    bool m_reportStarted = false;
};
