#pragma once

#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// Reading the client's budgets as both budget screens show them.
namespace portal_budget {
/// "Enviado", "Aceptado", "Rechazado", "Vencido"; "Borrador" for any other code, the empty one too.
[[nodiscard]] QString statusLabel(const QString &code);
/// The value's text form read as a decimal with a point (0 when missing or unreadable), with two
/// decimals, a blank and `currency`: "1234.50 EUR".
[[nodiscard]] QString money(const Json *value, const QString &currency);
/// "currency", or "EUR".
[[nodiscard]] QString currency(const Json &budget);
/// "title", or "Presupuesto".
[[nodiscard]] QString title(const Json &budget);
/// The status label, " · " and the total in the budget's currency.
[[nodiscard]] QString subtitle(const Json &budget);
/// "id" as a whole number; 0 when missing or not one.
[[nodiscard]] qint64 id(const Json &budget);
} // namespace portal_budget

/// One card of the client's budget list.
struct PortalBudgetRow
{
    /// Its place in the list (ids may be missing or repeat).
    int index = 0;
    qint64 id = 0;
    QString title;
    QString subtitle;

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<PortalBudgetRow> &roles();
    bool operator==(const PortalBudgetRow &) const = default;
};

/// The budget cards. Roles: `title`, `subtitle`.
class PortalBudgetListModel : public VANTELIA_ROW_LIST_MODEL(PortalBudgetRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, SubtitleRole };

    using RowListModel::RowListModel;
};

/// One line of a budget, every amount in the budget's currency.
struct PortalBudgetLineRow
{
    int index = 0;
    /// "concept", or "Concepto".
    QString title;
    /// The quantity as received ("0" when missing), " × " and the unit price.
    QString quantity;
    /// The line's total.
    QString total;

    [[nodiscard]] static PortalBudgetLineRow fromJson(int index, const Json &line, const QString &currency);

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<PortalBudgetLineRow> &roles();
    bool operator==(const PortalBudgetLineRow &) const = default;
};

/// A budget's lines. Roles: `title`, `quantity`, `total`.
class PortalBudgetLineListModel : public VANTELIA_ROW_LIST_MODEL(PortalBudgetLineRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, QuantityRole, TotalRole };

    using RowListModel::RowListModel;
};

/// View-model of "Mis presupuestos": the budgets linked to the client, each opening its detail.
/// Every reload shows the spinner in place of the list until it ends.
class PortalBudgetsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the portal home")
    Q_PROPERTY(bool loading READ loading NOTIFY budgetsChanged)
    /// The last load failed: "No se pudieron cargar tus presupuestos.", whatever the failure.
    Q_PROPERTY(bool failed READ failed NOTIFY budgetsChanged)
    /// Loaded without any budget (also an answer of another shape).
    Q_PROPERTY(bool empty READ empty NOTIFY budgetsChanged)
    Q_PROPERTY(PortalBudgetListModel *budgets READ budgets CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalBudgetsScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalBudgetsScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !loading() && m_load.snapshot().failed; }
    [[nodiscard]] bool empty() const { return !loading() && !failed() && m_budgets->rowCount() == 0; }
    [[nodiscard]] PortalBudgetListModel *budgets() const { return m_budgets; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    QCoro::Task<> reload();

    /// "Actualizar".
    Q_INVOKABLE void refresh();
    /// A tapped card: the budget's detail.
    Q_INVOKABLE void openAt(int row);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void budgetsChanged();

private:
    void show();

    AppContext m_context;
    SessionData m_session;
    ScreenTasks *m_tasks;
    PortalBudgetListModel *m_budgets;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<Json>> m_load;
};

/// View-model of the question asked before a decision is sent: "Confirmar" answers yes,
/// "Cancelar" and dismissing answer no.
class PortalBudgetDecisionDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the budget detail")
    /// "Aceptar presupuesto" or "Rechazar presupuesto".
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    /// `verb`: "aceptar" or "rechazar".
    PortalBudgetDecisionDialog(QString verb, ModalHost *host, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString text() const;

    Q_INVOKABLE void answer(bool confirmed);

private:
    QString m_verb;
    QPointer<ModalHost> m_host;
};

/// View-model of "Presupuesto": one budget with its lines and, while it awaits the client's
/// answer ("sent"), "Rechazar" and "Aceptar". A decision runs from the tap to the end of the
/// reload after it; the buttons are disabled meanwhile and a second tap is ignored.
class PortalBudgetDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the budget list")
    Q_PROPERTY(bool loading READ loading NOTIFY detailChanged)
    /// The last load failed: "No se pudo abrir el presupuesto.", whatever the failure.
    Q_PROPERTY(bool failed READ failed NOTIFY detailChanged)
    Q_PROPERTY(QString title READ title NOTIFY detailChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY detailChanged)
    /// "Válido hasta: " and the date as received; empty without one.
    Q_PROPERTY(QString validUntil READ validUntil NOTIFY detailChanged)
    Q_PROPERTY(QString description READ description NOTIFY detailChanged)
    Q_PROPERTY(PortalBudgetLineListModel *lines READ lines CONSTANT)
    /// Empty without terms (the "Condiciones" block is left out).
    Q_PROPERTY(QString footerTerms READ footerTerms NOTIFY detailChanged)
    /// The status is exactly "sent": the decision block shows.
    Q_PROPERTY(bool decisionVisible READ decisionVisible NOTIFY detailChanged)
    /// A decision runs (its dialog, its request or the reload after it).
    Q_PROPERTY(bool deciding READ deciding NOTIFY decidingChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalBudgetDetailScreen(AppContext context, SessionData session, qint64 budgetId,
                             QObject *parent = nullptr);
    ~PortalBudgetDetailScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !loading() && m_load.snapshot().failed; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString validUntil() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] PortalBudgetLineListModel *lines() const { return m_lines; }
    [[nodiscard]] QString footerTerms() const;
    [[nodiscard]] bool decisionVisible() const;
    [[nodiscard]] bool deciding() const { return m_runner->busy(); }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] qint64 budgetId() const { return m_budgetId; }

    /// Loads the detail again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Asks, sends `decision` ("accept" or "reject") and reloads; nothing while one runs.
    QCoro::Task<> decide(QString decision);

    Q_INVOKABLE void refresh();
    /// "Aceptar".
    Q_INVOKABLE void accept();
    /// "Rechazar".
    Q_INVOKABLE void reject();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void detailChanged();
    void decidingChanged();

private:
    void show();
    void start(QString decision);
    [[nodiscard]] QString text(std::string_view key) const;
    /// The refusal's message when the server refused, then the answer's or the reload's.
    QCoro::Task<std::optional<QString>> load();
    QCoro::Task<> askSendAndReload(QString decision);

    AppContext m_context;
    SessionData m_session;
    qint64 m_budgetId;
    SubmissionOperationId m_decision;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    PortalBudgetLineListModel *m_lines;
    PullToRefresh *m_refresher;
    PendingLoad<Json> m_load;
};
