/*
 * Fetches a module's board, shows its contracts as a list of cards and opens one card as a detail
 * sheet. Data runs from reload() through EnergyBoard::fromAnswer() into the list model and the
 * subtitle, with boardChanged telling the page to read them again. The constructor, retry() and
 * the refresher share that one path. Each load takes a ticket from m_load, so an answer overtaken
 * by a newer load is dropped. Texts absent from the answer are replaced by fixed Spanish ones.
 */
#include "energy_contracts_screen.h"
#include "qml_pages/vantelia_energy.h"

#include "core/network/crm_api.h"
#include "core/network/path_encoding.h"

#include <QPointer>

namespace {

// The fallback stands in when optionalTextOf() yields no value; a text it does yield is used
// unchanged.
QString textOrDefault(const Json &object, std::string_view key, const QString &fallback)
{
    return json::optionalTextOf(object, key).value_or(fallback);
}

} // namespace

// --- contract and board

QString EnergyContract::title() const
{
    return textOrDefault(raw, "customer", QStringLiteral("Cliente"));
}

QString EnergyContract::subtitle() const
{
    return textOrDefault(raw, "service", QStringLiteral("Suministro")) + QStringLiteral(" · ") +
           textOrDefault(raw, "status", QStringLiteral("Sin estado"));
}

bool EnergyContract::blocked() const
{
    return json::isTrue(raw, "blocked");
}

EnergyBoard EnergyBoard::fromAnswer(const Json &answer)
{
    const Json *data = json::member(answer, "data");
    // An answer without an object in "data" goes on as an empty board, which ends as "Tu cartera ·
    // 0 contratos" and not as a failed load.
    const Json board = data && data->is_object() ? *data : Json::object();
    EnergyBoard result;
    for (Json &item : json::objectsOf(board, "items"))
        result.contracts.push_back({std::move(item)});
    result.subtitle = textOrDefault(board, "scope_label", QStringLiteral("Tu cartera")) + QStringLiteral(" · ") +
                      QString::number(result.contracts.size()) + QStringLiteral(" contratos");
    return result;
}

// --- rows

const RowRoles<EnergyContractRow> &EnergyContractRow::roles()
{
    // Built once, on the first call, and shared by the rows. The keys are the role names the cards
    // bind to.
    static const RowRoles<EnergyContractRow> table{
        {"title", [](const EnergyContractRow &row) { return QVariant(row.contract.title()); }},
        {"subtitle", [](const EnergyContractRow &row) { return QVariant(row.contract.subtitle()); }},
        {"blocked", [](const EnergyContractRow &row) { return QVariant(row.contract.blocked()); }},
    };
    return table;
}

// --- detail sheet

EnergyContractSheet::EnergyContractSheet(const EnergyContract &contract, QObject *parent)
    : QObject(parent), m_title(textOrDefault(contract.raw, "reference", QStringLiteral("Contrato")))
{
    const QString none = QStringLiteral("—");
    // The texts are copied out here, so the sheet does not depend on the contract or its row,
    // which a reload may replace while the sheet is open.
    m_lines = {QStringLiteral("Cliente: ") + textOrDefault(contract.raw, "customer", none),
               QStringLiteral("Estado: ") + textOrDefault(contract.raw, "status", none),
               QStringLiteral("Comercializadora: ") + textOrDefault(contract.raw, "company", none),
               QStringLiteral("Inicio: ") + textOrDefault(contract.raw, "started_at", none)};
}

QUrl EnergyContractSheet::source()
{
    return qml_pages::energy::EnergyContractSheetPage();
}

// --- screen

EnergyContractsScreen::EnergyContractsScreen(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_tasks(new ScreenTasks(this)),
      m_contracts(new EnergyContractListModel(this)), m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Only the module's slug is read; without a description the section's key names it.
    if (section.link && section.link->module())
        m_slug = section.link->module()->slug;
    else if (section.key.startsWith(QLatin1String("module:")))
        m_slug = section.key.mid(int(qstrlen("module:")));
    // Launched last because reload() builds its path from m_slug. With a key such as "module:luz"
    // and no module, the slug is "luz".
    m_tasks->launch([this] { return reload(); });
}

EnergyContractsScreen::~EnergyContractsScreen() = default;

QUrl EnergyContractsScreen::pageSource()
{
    return qml_pages::energy::EnergyContractsPage();
}

QCoro::Task<> EnergyContractsScreen::reload()
{
    const QPointer<EnergyContractsScreen> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT boardChanged();
    std::optional<EnergyBoard> board;
    try {
        auto request = CrmApi::requestJson(m_session, QStringLiteral("GET"),
                                           path_encoding::moduleRequestPath(m_slug, QStringLiteral("board")));
        board = EnergyBoard::fromAnswer(co_await std::move(request));
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    // The screen may have been destroyed during the await, so self is tested before m_load, which
    // is a member.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (board) {
        std::vector<EnergyContractRow> rows;
        rows.reserve(board->contracts.size());
        // The size is read before the push, so three contracts get the indexes 0, 1 and 2, which
        // serve as row keys.
        for (EnergyContract &contract : board->contracts)
            rows.push_back({std::move(contract), int(rows.size())});
        m_contracts->setRows(std::move(rows));
        m_subtitle = board->subtitle;
        // Finished after the rows are set, because empty() combines the snapshot with the row
        // count.
        m_load.finish(ticket, true);
    } else {
        m_load.fail(ticket, QString());
    }
    Q_EMIT boardChanged();
}

void EnergyContractsScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void EnergyContractsScreen::openAt(int row)
{
    // Without a sheet host the method returns before the sheet model is created, so none is left
    // without an owner.
    if (row < 0 || row >= m_contracts->rowCount() || !m_context.sheets)
        return;
    // The row is read now, not inside the task, so a later reload cannot change which contract
    // opens.
    auto *sheet = new EnergyContractSheet(m_contracts->rowAt(row).contract);
    m_tasks->launch([this, sheet] { return showDetail(sheet); });
}

QCoro::Task<> EnergyContractsScreen::showDetail(EnergyContractSheet *sheet)
{
    // The sheet has no actions and gives nothing back; it loads nothing either.
    auto shown = m_context.sheets->showForResult({EnergyContractSheet::source(), sheet});
    co_await std::move(shown);
}
