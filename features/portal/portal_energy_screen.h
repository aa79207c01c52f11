#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "portal_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// Reading an energy supply contract as both energy screens show it.
namespace portal_energy {
/// "service_label", or "Suministro".
[[nodiscard]] QString title(const Json &contract);
/// "status", or "Sin estado".
[[nodiscard]] QString status(const Json &contract);
/// The status and, when the company is not empty, " · " and the company.
[[nodiscard]] QString subtitle(const Json &contract);
} // namespace portal_energy

/// One card of the contract list.
struct PortalEnergyRow
{
    /// Its place in the list (ids may be missing or repeat).
    int index = 0;
    /// "id" as a whole number; 0 when missing or not one.
    qint64 id = 0;
    QString title;
    QString subtitle;

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<PortalEnergyRow> &roles();
    bool operator==(const PortalEnergyRow &) const = default;
};

/// The contract cards. Roles: `title`, `subtitle`.
class PortalEnergyListModel : public VANTELIA_ROW_LIST_MODEL(PortalEnergyRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, SubtitleRole };

    using RowListModel::RowListModel;
};

/// One labelled value of a contract's detail.
struct PortalEnergyValueRow
{
    QString label;
    QString value;

    [[nodiscard]] QString key() const { return label; }
    static const RowRoles<PortalEnergyValueRow> &roles();
    bool operator==(const PortalEnergyValueRow &) const = default;
};

/// A contract's values in order. Roles: `label`, `value`.
class PortalEnergyValueListModel : public VANTELIA_ROW_LIST_MODEL(PortalEnergyValueRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { LabelRole = firstRole, ValueRole };

    using RowListModel::RowListModel;
};

/// View-model of "Mis suministros": the client's energy contracts, each opening its detail. A
/// failed load shows only "Reintentar"; every reload shows the spinner in place of the list.
class PortalEnergyScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the portal home")
    Q_PROPERTY(bool loading READ loading NOTIFY contractsChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY contractsChanged)
    /// Loaded without any contract: the header and "No tienes suministros vinculados.".
    Q_PROPERTY(bool empty READ empty NOTIFY contractsChanged)
    Q_PROPERTY(PortalEnergyListModel *contracts READ contracts CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalEnergyScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalEnergyScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !loading() && m_load.snapshot().failed; }
    [[nodiscard]] bool empty() const { return !loading() && !failed() && m_contracts->rowCount() == 0; }
    [[nodiscard]] PortalEnergyListModel *contracts() const { return m_contracts; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    QCoro::Task<> reload();

    /// "Reintentar".
    Q_INVOKABLE void refresh();
    /// A tapped card: the contract's detail.
    Q_INVOKABLE void openAt(int row);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void contractsChanged();

private:
    void show();

    AppContext m_context;
    SessionData m_session;
    PortalRepository m_repository;
    ScreenTasks *m_tasks;
    PortalEnergyListModel *m_contracts;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<Json>> m_load;
};

/// View-model of "Suministro": one contract's reference, supplier and dates. A failed load
/// shows only a plain "Reintentar".
class PortalEnergyDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the contract list")
    Q_PROPERTY(bool loading READ loading NOTIFY detailChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY detailChanged)
    Q_PROPERTY(QString title READ title NOTIFY detailChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY detailChanged)
    Q_PROPERTY(PortalEnergyValueListModel *values READ values CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalEnergyDetailScreen(AppContext context, SessionData session, qint64 contractId,
                             QObject *parent = nullptr);
    ~PortalEnergyDetailScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !loading() && m_load.snapshot().failed; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] PortalEnergyValueListModel *values() const { return m_values; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] qint64 contractId() const { return m_contractId; }

    QCoro::Task<> reload();

    /// "Reintentar".
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void detailChanged();

private:
    void show();

    AppContext m_context;
    SessionData m_session;
    qint64 m_contractId;
    PortalRepository m_repository;
    ScreenTasks *m_tasks;
    PortalEnergyValueListModel *m_values;
    PullToRefresh *m_refresher;
    PendingLoad<Json> m_load;
};
