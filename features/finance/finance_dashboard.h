#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "finance_summary.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// The finance section's fixed texts.
struct FinanceLabels
{
    Q_GADGET
    QML_VALUE_TYPE(financeLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString metricsTitle MEMBER metricsTitle CONSTANT)
    Q_PROPERTY(QString balanceLabel MEMBER balanceLabel CONSTANT)
    Q_PROPERTY(QString shortcutsHeading MEMBER shortcutsHeading CONSTANT)

public:
    QString title = QStringLiteral("Finanzas");
    QString subtitle = QStringLiteral("Resumen operativo de presupuestos, facturación y gastos.");
    QString metricsTitle = QStringLiteral("Métricas del periodo");
    QString balanceLabel = QStringLiteral("Balance operativo: ");
    QString shortcutsHeading = QStringLiteral("Accesos rápidos");
};

/// View-model of the home shell's "Finanzas" section: the budgets, invoices and expenses the
/// user may read, loaded together and summed up as figure cards, bars and the operating
/// balance, with shortcuts into the three sections. Every load, a reload too, shows the spinner
/// alone; a list that fails reads as empty, so "Reintentar" only follows a summary that could
/// not be built at all.
class FinanceDashboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY viewChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(FinanceLabels labels READ labels CONSTANT)
    /// Keys: label, value, caption, icon, color, resource.
    Q_PROPERTY(QVariantList kpiCards READ kpiCards NOTIFY viewChanged)
    /// Keys: label, money, color, share (0 to 1).
    Q_PROPERTY(QVariantList bars READ bars NOTIFY viewChanged)
    Q_PROPERTY(bool showsMetrics READ showsMetrics NOTIFY viewChanged)
    Q_PROPERTY(bool showsBalance READ showsBalance NOTIFY viewChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY viewChanged)
    Q_PROPERTY(QColor balanceColor READ balanceColor NOTIFY viewChanged)
    /// Keys: title, subtitle, icon, color, resource.
    Q_PROPERTY(QVariantList shortcuts READ shortcuts NOTIFY viewChanged)

public:
    FinanceDashboard(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~FinanceDashboard() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static FinanceLabels labels() { return {}; }

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_summary.snapshot(); }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The summary last loaded (kept while a reload waits); none before the first or after a failure.
    [[nodiscard]] const std::optional<FinanceSummary> &summary() const { return m_summary.value(); }
    /// The rights the next load reads with: the shell's current flags.
    [[nodiscard]] FinanceRights rights() const;

    [[nodiscard]] QVariantList kpiCards() const { return kpiCardsOf(shown()); }
    [[nodiscard]] QVariantList bars() const { return barsOf(shown()); }
    [[nodiscard]] bool showsMetrics() const { return shown().rights.any(); }
    [[nodiscard]] bool showsBalance() const { return showsBalanceOf(shown()); }
    [[nodiscard]] QString balanceText() const { return balanceTextOf(shown()); }
    [[nodiscard]] QColor balanceColor() const { return balanceColorOf(shown()); }
    [[nodiscard]] QVariantList shortcuts() const { return shortcutsOf(shown().rights); }

    // The blocks from any summary (the getters above pass the one shown).
    [[nodiscard]] static QVariantList kpiCardsOf(const FinanceSummary &summary);
    [[nodiscard]] static QVariantList barsOf(const FinanceSummary &summary);
    [[nodiscard]] static bool showsBalanceOf(const FinanceSummary &summary);
    [[nodiscard]] static QString balanceTextOf(const FinanceSummary &summary);
    [[nodiscard]] static QColor balanceColorOf(const FinanceSummary &summary);
    [[nodiscard]] static QVariantList shortcutsOf(const FinanceRights &rights);

    /// The figure grid's columns for the width it has: 3 from 900, 2 from 560, else 1.
    Q_INVOKABLE static int columnsFor(double width);
    /// A grid cell's width-to-height ratio for that many columns.
    Q_INVOKABLE static double cellRatio(int columns);

    /// Loads the summary again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A card or shortcut: the shell switches to the section with this key.
    Q_INVOKABLE void open(const QString &resource);

Q_SIGNALS:
    void viewChanged();

private:
    [[nodiscard]] FinanceSummary shown() const { return m_summary.value().value_or(FinanceSummary{}); }

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    ScreenTasks *m_tasks;
    PullToRefresh *m_refresher;
    PendingLoad<FinanceSummary> m_summary;
};
