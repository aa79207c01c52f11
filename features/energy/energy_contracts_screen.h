#pragma once

#include "core/models/json.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// One supply contract of the board, read only through its text forms.
struct EnergyContract
{
    Json raw;

    /// "customer", or "Cliente".
    [[nodiscard]] QString title() const;
    /// "service" or "Suministro", " · ", "status" or "Sin estado".
    [[nodiscard]] QString subtitle() const;
    /// Only the JSON true blocks a contract (the text "true" does not).
    [[nodiscard]] bool blocked() const;
};

/// The board as the screen shows it: the object elements of "items" and the header's line.
struct EnergyBoard
{
    std::vector<EnergyContract> contracts;
    /// "scope_label" ("Tu cartera" when missing or null), " · ", the count and " contratos".
    QString subtitle;

    /// Reads the answer: its "data" when that is an object, else nothing.
    [[nodiscard]] static EnergyBoard fromAnswer(const Json &answer);
};

/// One card of the list.
struct EnergyContractRow
{
    EnergyContract contract;
    int index = 0;
    [[nodiscard]] int key() const { return index; }
    static const RowRoles<EnergyContractRow> &roles();
    bool operator==(const EnergyContractRow &other) const
    {
        return index == other.index && contract.raw == other.contract.raw;
    }
};

/// The contract cards. Roles: `title`, `subtitle`, `blocked`.
class EnergyContractListModel : public VANTELIA_ROW_LIST_MODEL(EnergyContractRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")
public:
    using RowListModel::RowListModel;
};

/// One contract's detail: what the sheet shows, each line with its label.
class EnergyContractSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the energy section")
    /// "reference", or "Contrato".
    Q_PROPERTY(QString title READ title CONSTANT)
    /// "Cliente: …", "Estado: …", "Comercializadora: …", "Inicio: …" ("—" for a missing value).
    Q_PROPERTY(QStringList lines READ lines CONSTANT)

public:
    explicit EnergyContractSheet(const EnergyContract &contract, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QStringList lines() const { return m_lines; }

private:
    QString m_title;
    QStringList m_lines;
};

/// View-model of an energy-contracts module's section: the contracts of the module's board,
/// read-only, each opening its detail. The board is asked for whenever the section loads,
/// whatever operations the module lists; every load shows the spinner until it ends, and a
/// failure leaves "Reintentar" alone.
class EnergyContractsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY boardChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY boardChanged)
    /// Loaded without any contract: "No hay contratos visibles." under the header.
    Q_PROPERTY(bool empty READ empty NOTIFY boardChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(EnergyContractListModel *contracts READ contracts CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    EnergyContractsScreen(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~EnergyContractsScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] static QString title() { return QStringLiteral("Energía"); }
    [[nodiscard]] QString subtitle() const { return m_subtitle; }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_contracts->rowCount() == 0; }
    [[nodiscard]] static QString emptyText() { return QStringLiteral("No hay contratos visibles."); }
    [[nodiscard]] EnergyContractListModel *contracts() const { return m_contracts; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The module's slug the board is asked of.
    [[nodiscard]] QString slug() const { return m_slug; }

    /// Loads the board again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A tapped card: the contract's detail sheet.
    Q_INVOKABLE void openAt(int row);

Q_SIGNALS:
    void boardChanged();

private:
    QCoro::Task<> showDetail(EnergyContractSheet *sheet);

    AppContext m_context;
    SessionData m_session;
    QString m_slug;
    ScreenTasks *m_tasks;
    EnergyContractListModel *m_contracts;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
    QString m_subtitle;
};
