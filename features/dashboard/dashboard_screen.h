#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "core/services/tenant_weather_service.h"
#include "dashboard_data.h"
#include "dashboard_loader.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// The dashboard's fixed texts and colours.
struct DashboardLabels
{
    Q_GADGET
    QML_VALUE_TYPE(dashboardLabels)
    Q_PROPERTY(QString focusHeading MEMBER focusHeading CONSTANT)
    Q_PROPERTY(QString attentionHeading MEMBER attentionHeading CONSTANT)
    Q_PROPERTY(QString actionsHeading MEMBER actionsHeading CONSTANT)
    Q_PROPERTY(QString workspace MEMBER workspace CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString loadTitle MEMBER loadTitle CONSTANT)
    Q_PROPERTY(QString financeTitle MEMBER financeTitle CONSTANT)
    Q_PROPERTY(QString financeEmpty MEMBER financeEmpty CONSTANT)
    Q_PROPERTY(QString progressTitle MEMBER progressTitle CONSTANT)
    Q_PROPERTY(QString defaultTenantName MEMBER defaultTenantName CONSTANT)
    /// The failure view's icon colour, and the blue of the load and pace icons.
    Q_PROPERTY(QColor failureColor MEMBER failureColor CONSTANT)
    Q_PROPERTY(QColor insightColor MEMBER insightColor CONSTANT)
    Q_PROPERTY(QColor progressColor MEMBER progressColor CONSTANT)

public:
    QString focusHeading = QStringLiteral("Tu foco de hoy");
    QString attentionHeading = QStringLiteral("Necesita tu atención");
    QString actionsHeading = QStringLiteral("Acciones rápidas");
    QString workspace = QStringLiteral("Espacio operativo");
    QString retry = QStringLiteral("Reintentar");
    QString loadTitle = QStringLiteral("Carga de trabajo");
    QString financeTitle = QStringLiteral("Pulso financiero");
    QString financeEmpty = QStringLiteral("No hay movimientos financieros disponibles para este perfil.");
    QString progressTitle = QStringLiteral("Ritmo de tareas");
    QString defaultTenantName = QStringLiteral("Vantelia");
    QColor failureColor;
    QColor insightColor;
    QColor progressColor;
};

/// What the dashboard is built with beyond the app's context.
struct DashboardOptions
{
    /// Where the tenant's weather is looked up.
    TenantWeatherSettings weather;
};

/// View-model of the home shell's "Inicio" section: every list the user may read, loaded at
/// once, with the figures, the attention queue, the finance pulse and the shortcuts worked out
/// here. "Today" and the hour come from the clock and are read again on every load, when the
/// section is shown again, on resume and at each full hour.
class DashboardScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY viewChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(DashboardLabels labels READ labels CONSTANT)
    // The greeting card.
    Q_PROPERTY(QString tenantName READ tenantName NOTIFY viewChanged)
    Q_PROPERTY(QString tenantLogoUrl READ tenantLogoUrl NOTIFY viewChanged)
    Q_PROPERTY(QString city READ city NOTIFY viewChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY viewChanged)
    Q_PROPERTY(QString focusLine READ focusLine NOTIFY viewChanged)
    Q_PROPERTY(bool showsWeather READ showsWeather NOTIFY viewChanged)
    Q_PROPERTY(QString weatherIcon READ weatherIcon NOTIFY viewChanged)
    Q_PROPERTY(QString temperature READ temperature NOTIFY viewChanged)
    /// Blocks: each a list of maps (see the .cpp for their keys).
    Q_PROPERTY(QVariantList kpiCards READ kpiCards NOTIFY viewChanged)
    Q_PROPERTY(QVariantList metricRows READ metricRows NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap loadCard READ loadCard NOTIFY viewChanged)
    Q_PROPERTY(QVariantList priorityItems READ priorityItems NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap finance READ finance NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap progress READ progress NOTIFY viewChanged)
    Q_PROPERTY(QVariantList quickActions READ quickActions NOTIFY viewChanged)
    Q_PROPERTY(bool showsLoadCard READ showsTaskBlocks NOTIFY viewChanged)
    Q_PROPERTY(bool showsProgress READ showsTaskBlocks NOTIFY viewChanged)
    Q_PROPERTY(bool showsFinance READ showsFinance NOTIFY viewChanged)

public:
    DashboardScreen(AppContext context, const SectionContext &section, DashboardOptions options = {},
                    QObject *parent = nullptr);
    ~DashboardScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static DashboardLabels labels();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_data.snapshot(); }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The data shown; none before the first load ended or after a failure.
    [[nodiscard]] const std::optional<DashboardData> &data() const { return m_data.value(); }
    /// The tenant shown: the default until its load ends.
    [[nodiscard]] DashboardTenant tenant() const;

    [[nodiscard]] QString tenantName() const { return tenant().name; }
    [[nodiscard]] QString tenantLogoUrl() const { return tenant().logoUrl.value_or(QString()); }
    [[nodiscard]] QString city() const { return tenant().city; }
    [[nodiscard]] QString greeting() const;
    [[nodiscard]] QString focusLine() const;
    [[nodiscard]] bool showsWeather() const { return m_weather.has_value() && !city().isEmpty(); }
    [[nodiscard]] QString weatherIcon() const;
    [[nodiscard]] QString temperature() const;
    [[nodiscard]] QVariantList kpiCards() const;
    [[nodiscard]] QVariantList metricRows() const;
    [[nodiscard]] QVariantMap loadCard() const;
    [[nodiscard]] QVariantList priorityItems() const;
    [[nodiscard]] QVariantMap finance() const;
    [[nodiscard]] QVariantMap progress() const;
    [[nodiscard]] QVariantList quickActions() const;
    // The blocks as the page reads them, from any data (the getters above pass the data shown).
    [[nodiscard]] static QVariantList kpiCardsOf(const DashboardData &data, QDate today, const SessionData &session);
    [[nodiscard]] static QVariantList metricRowsOf(const DashboardData &data, QDate today,
                                                   const SessionData &session);
    [[nodiscard]] static QVariantMap loadCardOf(const DashboardData &data, QDate today);
    [[nodiscard]] static QVariantMap financeOf(const DashboardData &data);
    [[nodiscard]] static QVariantMap progressOf(const DashboardData &data);
    [[nodiscard]] static QVariantList quickActionsOf(const SessionData &session);
    [[nodiscard]] bool showsTaskBlocks() const { return may("tasks"); }
    [[nodiscard]] bool showsFinance() const { return may("proposals") || may("invoices") || may("expenses"); }

    /// Loads data and tenant again; ends when the data load ends.
    QCoro::Task<> reload();
    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// Opens the section with this key through the shell.
    Q_INVOKABLE void open(const QString &resource);
    /// Works the figures out again against the clock (the section is shown again).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void viewChanged();

private:
    [[nodiscard]] bool may(const char *resource) const { return m_session.can(resource, "read"); }
    [[nodiscard]] QDate today() const;
    /// The loaded lists, or empty ones before the first load: a reference, read by every
    /// getter on every view change.
    [[nodiscard]] const DashboardData &shown() const
    {
        static const DashboardData none;
        return m_data.value() ? *m_data.value() : none;
    }
    QCoro::Task<> loadTenant();
    void scheduleHourTick();

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    DashboardLoader m_loader;
    TenantWeatherService m_weatherService;
    ScreenTasks *m_tasks;
    PullToRefresh *m_refresher;
    QTimer *m_hourTick;
    PendingLoad<DashboardData> m_data;
    PendingLoad<DashboardTenant> m_tenant;
    std::optional<TenantWeather> m_weather;
};
