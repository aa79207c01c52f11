/*
 * Shows the client's energy contracts as cards and a single contract as labelled values. Both
 * screens give `settlePortalLoad` a repository request, their `m_load` and a callback to `show`,
 * which rebuilds the rows from the loaded value and then signals the change. The constructor,
 * `refresh` and the pull gesture all go through the same `reload`. The list passes only the
 * contract's id to the detail screen, which requests that contract itself.
 */
#include "portal_energy_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "portal_load.h"

namespace portal_energy {

QString title(const Json &contract)
{
    return json::optionalTextOf(contract, "service_label").value_or(QStringLiteral("Suministro"));
}

QString status(const Json &contract)
{
    return json::optionalTextOf(contract, "status").value_or(QStringLiteral("Sin estado"));
}

// Status "Activo" with company "Norte" gives "Activo · Norte"; without a company it is just
// "Activo", with no loose separator.
QString subtitle(const Json &contract)
{
    const QString company = json::textOf(contract, "company");
    return company.isEmpty() ? status(contract) : status(contract) + QStringLiteral(" · ") + company;
}

} // namespace portal_energy

namespace {

/// The detail's values: three always ("—" for a missing or null one, an empty text stays
/// empty), the renewal and the cancellation only when they are not empty.
std::vector<PortalEnergyValueRow> valuesOf(const Json &contract)
{
    const QString missing = QStringLiteral("—");
    // The label is also the row's key, so each label added here must differ from the others.
    std::vector<PortalEnergyValueRow> rows{
        {QStringLiteral("Referencia"), json::optionalTextOf(contract, "reference").value_or(missing)},
        {QStringLiteral("Comercializadora"), json::optionalTextOf(contract, "company").value_or(missing)},
        {QStringLiteral("Inicio"), json::optionalTextOf(contract, "started_at").value_or(missing)},
    };
    // A missing date gets no dash here but no row at all: a contract with a renewal and no
    // cancellation has four rows, one with both has five.
    const QString renewal = json::textOf(contract, "renewal_due_at");
    if (!renewal.isEmpty())
        rows.push_back({QStringLiteral("Próxima renovación"), renewal});
    const QString cancelled = json::textOf(contract, "cancelled_at");
    if (!cancelled.isEmpty())
        rows.push_back({QStringLiteral("Cancelación"), cancelled});
    return rows;
}

} // namespace

const RowRoles<PortalEnergyRow> &PortalEnergyRow::roles()
{
    static const RowRoles<PortalEnergyRow> table{
        fieldRole("title", &PortalEnergyRow::title),
        fieldRole("subtitle", &PortalEnergyRow::subtitle),
    };
    return table;
}

const RowRoles<PortalEnergyValueRow> &PortalEnergyValueRow::roles()
{
    static const RowRoles<PortalEnergyValueRow> table{
        fieldRole("label", &PortalEnergyValueRow::label),
        fieldRole("value", &PortalEnergyValueRow::value),
    };
    return table;
}

// --- PortalEnergyScreen

PortalEnergyScreen::PortalEnergyScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_contracts(new PortalEnergyListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    refresh();
}

PortalEnergyScreen::~PortalEnergyScreen() = default;

QUrl PortalEnergyScreen::pageSource()
{
    return qml_pages::portal::PortalEnergyPage();
}

// Without a loaded value the list is emptied, so no cards of an earlier load remain.
void PortalEnergyScreen::show()
{
    std::vector<PortalEnergyRow> rows;
    if (m_load.value()) {
        // The position serves as the row key, so two contracts that both lack an id, and so both
        // have id 0, still get keys 0 and 1.
        int index = 0;
        for (const Json &contract : *m_load.value()) {
            rows.push_back({index, json::integerOf(contract, "id"), portal_energy::title(contract),
                            portal_energy::subtitle(contract)});
            ++index;
        }
    }
    // Set before the signal, because `empty` looks at the row count.
    m_contracts->setRows(std::move(rows));
    Q_EMIT contractsChanged();
}

QCoro::Task<> PortalEnergyScreen::reload()
{
    // The failure is not shown: the screen offers "Reintentar" alone.
    auto load = settlePortalLoad(this, &m_load, m_repository.energyContracts(m_session), QString(),
                                 [this] { show(); });
    co_await std::move(load);
}

void PortalEnergyScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalEnergyScreen::openAt(int row)
{
    // The row number comes from the page, so it is checked against the model's present rows before
    // `rowAt`.
    if (row < 0 || row >= m_contracts->rowCount() || !m_context.navigator)
        return;
    m_context.navigator->open(
        {PortalEnergyDetailScreen::pageSource(),
         new PortalEnergyDetailScreen(m_context, m_session, m_contracts->rowAt(row).id)});
}

void PortalEnergyScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

// --- PortalEnergyDetailScreen

PortalEnergyDetailScreen::PortalEnergyDetailScreen(AppContext context, SessionData session, qint64 contractId,
                                                   QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_contractId(contractId),
      m_tasks(new ScreenTasks(this)), m_values(new PortalEnergyValueListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Only the id is known at this point, so title and subtitle stay empty until a contract is
    // loaded.
    refresh();
}

PortalEnergyDetailScreen::~PortalEnergyDetailScreen() = default;

QUrl PortalEnergyDetailScreen::pageSource()
{
    return qml_pages::portal::PortalEnergyDetailPage();
}

QString PortalEnergyDetailScreen::title() const
{
    return m_load.value() ? portal_energy::title(*m_load.value()) : QString();
}

// The status alone, unlike on the card: the company has its own row among the values.
QString PortalEnergyDetailScreen::subtitle() const
{
    return m_load.value() ? portal_energy::status(*m_load.value()) : QString();
}

// Rows, title and subtitle come from the same loaded value, so one signal after the rows are set
// covers them all.
void PortalEnergyDetailScreen::show()
{
    m_values->setRows(m_load.value() ? valuesOf(*m_load.value()) : std::vector<PortalEnergyValueRow>());
    Q_EMIT detailChanged();
}

QCoro::Task<> PortalEnergyDetailScreen::reload()
{
    // The id is fixed at construction, so every reload asks for the same contract.
    auto load = settlePortalLoad(this, &m_load, m_repository.energyContract(m_session, m_contractId),
                                 QString(), [this] { show(); });
    co_await std::move(load);
}

void PortalEnergyDetailScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalEnergyDetailScreen::goBack()
{
    // The context may carry no navigator; going back then does nothing.
    if (m_context.navigator)
        m_context.navigator->close(this);
}
