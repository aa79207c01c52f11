/*
 * Loads a module's records, turns them into cards with search texts and shows the ones that match
 * the query. reload() fills m_load, prepare() derives m_entries from it and the module
 * description, and refilter() copies the matching cards into the model. The later stages also run
 * alone: typing a search only refilters, and a changed module rebuilds the entries without a
 * request. A tapped card leads back through its position to the record in m_load, which openForm()
 * hands to the edit form.
 */
#include "generic_module_list_screen.h"

#include "core/presentation/ui_text.h"
#include "generic_module_form_screen.h"

#include <QPointer>

#include <algorithm>

// --- GenericModuleCardRow

const RowRoles<GenericModuleCardRow> &GenericModuleCardRow::roles()
{
    // Same order as GenericModuleCardListModel::Role, which counts up from firstRole; keep the two
    // in step. `position` has no role because it serves as the row's key.
    static const RowRoles<GenericModuleCardRow> table{
        fieldRole("title", &GenericModuleCardRow::title),
        fieldRole("subtitle", &GenericModuleCardRow::subtitle),
        fieldRole("details", &GenericModuleCardRow::details),
        fieldRole("opens", &GenericModuleCardRow::opens),
    };
    return table;
}

// --- GenericModuleListScreen

GenericModuleListScreen::GenericModuleListScreen(AppContext context, SessionData session,
                                                 StaffMobileModule module, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_module(std::move(module)),
      m_tasks(new ScreenTasks(this)), m_cards(new GenericModuleCardListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    m_tasks->launch([this] { return reload(); });
}

GenericModuleListScreen::~GenericModuleListScreen() = default;

QString GenericModuleListScreen::emptyLabel() const
{
    return m_module.list ? m_module.list->emptyLabel : StaffMobileListUi().emptyLabel;
}

bool GenericModuleListScreen::canEdit() const
{
    return m_module.form && m_module.methodFor(m_module.form->saveOperation).has_value();
}

bool GenericModuleListScreen::canCreate() const
{
    // canEdit() has to come first: it establishes that m_module.form is set before it is
    // dereferenced here.
    return canEdit() && m_module.allows(m_module.form->saveOperation, QStringLiteral("POST"));
}

QString GenericModuleListScreen::createLabel() const
{
    return m_module.form ? m_module.form->submitLabel : StaffMobileFormUi().submitLabel;
}

void GenericModuleListScreen::setModule(StaffMobileModule module)
{
    if (module == m_module)
        return;
    m_module = std::move(module);
    Q_EMIT moduleChanged();
    // Titles, details and `opens` all depend on the description, so the cards are rebuilt from the
    // rows already loaded.
    prepare();
}

QCoro::Task<> GenericModuleListScreen::reload()
{
    const QPointer<GenericModuleListScreen> self(this);
    // The ticket marks this load. If another reload() begins while this one waits, the older
    // answer is dropped below instead of replacing the newer one.
    const auto ticket = m_load.begin();
    // The snapshot is announced through rowsChanged, so this makes the started load visible before
    // any rows arrive.
    Q_EMIT rowsChanged();
    std::optional<std::vector<Json>> rows;
    QString failure;
    try {
        auto request = m_repository.list(m_session, m_module);
        rows = co_await std::move(request);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // `self` is tested first because m_load is a member and must not be read once the screen is
    // gone.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (rows)
        m_load.finish(ticket, std::move(*rows));
    else
        m_load.fail(ticket, failure);
    // Runs after a failure too: it works from whatever m_load still holds, and its refilter()
    // announces the new snapshot.
    prepare();
}

GenericModuleListScreen::Entry GenericModuleListScreen::makeEntry(const Json &record, qint64 position,
                                                                  const StaffMobileListUi &list, bool opens) const
{
    Entry entry;
    GenericModuleCardRow &card = entry.card;
    card.position = position;
    card.opens = opens;
    if (!list.titleField.isEmpty())
        card.title = generic_module::displayValue(generic_module::valueOf(record, list.titleField), list.titleField);
    // Covers both a description without a title field and a record whose title displays as empty.
    if (card.title.isEmpty())
        card.title = QStringLiteral("Registro");
    QStringList parts;
    // Empty parts are left out so that no stray separator appears: "Ana", "" and "Madrid" give
    // "Ana · Madrid".
    for (const QString &key : list.subtitleFields) {
        const QString part = generic_module::displayValue(generic_module::valueOf(record, key), key);
        if (!part.isEmpty())
            parts << part;
    }
    card.subtitle = parts.join(QStringLiteral(" · "));
    entry.searchTexts.reserve(list.columns.size());
    for (const StaffMobileColumn &column : list.columns) {
        const QString shown = generic_module::displayValue(generic_module::valueOf(record, column.key), column.key);
        // Added before the limit below, so a search also finds the title column and columns that
        // the card has no room for. With a title column and four others, five texts are searchable
        // but three become details. Unlike in the subtitle, an empty value still takes up a
        // detail.
        entry.searchTexts << shown.toLower();
        if (card.details.size() < 3 && column.key != list.titleField)
            card.details << UiText::labelFor(column.key, column.label) + QStringLiteral(": ") + shown;
    }
    return entry;
}

void GenericModuleListScreen::prepare()
{
    m_entries.clear();
    if (m_load.value()) {
        const StaffMobileListUi list = m_module.list.value_or(StaffMobileListUi());
        const bool opens = canEdit();
        m_entries.reserve(m_load.value()->size());
        // Raised before use, so the first record gets 1; openAt() subtracts it again.
        qint64 position = 0;
        for (const Json &record : *m_load.value())
            m_entries.push_back(makeEntry(record, ++position, list, opens));
    }
    refilter();
}

bool GenericModuleListScreen::matches(const Entry &entry) const
{
    if (m_query.isEmpty())
        return true;
    // Both sides are lower-cased, so "ana" finds "Mariana". The query must lie within one column:
    // "ana madrid" does not match a name and a city held separately.
    return std::any_of(entry.searchTexts.cbegin(), entry.searchTexts.cend(),
                       [this](const QString &text) { return text.contains(m_query); });
}

void GenericModuleListScreen::refilter()
{
    std::vector<GenericModuleCardRow> cards;
    cards.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        if (matches(entry))
            cards.push_back(entry.card);
    m_cards->setRows(std::move(cards));
    Q_EMIT rowsChanged();
}

void GenericModuleListScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void GenericModuleListScreen::setSearchText(const QString &text)
{
    m_searchText = text;
    // The typed text is kept as it is for display; only the query is trimmed, so a search of
    // blanks shows all cards.
    m_query = text.trimmed().toLower();
    Q_EMIT searchChanged();
    refilter();
}

QCoro::Task<> GenericModuleListScreen::openForm(std::optional<Json> record)
{
    if (!m_context.navigator)
        co_return;
    const QPointer<GenericModuleListScreen> self(this);
    auto *form = new GenericModuleFormScreen(m_context, m_session, m_module, std::move(record),
                                             GenericModuleFormScreen::Placement::pushed);
    auto pushing = m_context.navigator->push<bool>({GenericModuleFormScreen::pageSource(), form});
    const std::optional<bool> saved = co_await std::move(pushing);
    // A form closed without an answer counts as not saved.
    if (!self || !saved.value_or(false))
        co_return;
    co_await reload();
}

void GenericModuleListScreen::openAt(int row)
{
    if (row < 0 || row >= m_cards->rowCount() || !canEdit())
        return;
    // `row` counts the filtered cards, `position` the loaded records. If a search leaves the third
    // and seventh records, row 1 has position 7 and opens index 6.
    const std::size_t position = std::size_t(m_cards->rowAt(row).position);
    // The lower bound matters because the type is unsigned: 0 - 1 would wrap to a huge index.
    if (!m_load.value() || position < 1 || position > m_load.value()->size())
        return;
    // Copied because a reload may replace the loaded rows while the form is open.
    const Json record = (*m_load.value())[position - 1];
    m_tasks->launch([this, record] { return openForm(record); });
}

void GenericModuleListScreen::create()
{
    if (!canCreate())
        return;
    m_tasks->launch([this] { return openForm(std::nullopt); });
}
