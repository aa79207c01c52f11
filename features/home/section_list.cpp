/*
 * Loads one collection from the server, or from a saved device copy when the connection fails, and
 * turns it into the cards of a list screen. A load's outcome is held in m_load, showResult derives
 * m_entries from it, and refilter derives the visible rows from m_entries, so a search or chip
 * change never needs the network. The work that waits runs as coroutines, which check that the
 * screen still exists before touching it again. Contact lists can also add a freshly created
 * contact to the front without reloading.
 */
#include "section_list.h"
#include "home_sections.h"
#include "qml_pages/vantelia_home.h"

#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/presentation/next_signal.h"
#include "core/presentation/ui_text.h"
#include "core/services/cached_collection_store.h"

#include <QPointer>

#include <array>

namespace section_list_texts {

// Lower-casing comes first, so the table needs only the small accented letters: " MÁLAGA " becomes
// "málaga" and then "malaga". Both the query and the searched text must pass through here to be
// comparable.
QString normalizeSearch(const QString &text)
{
    QString folded = text.trimmed().toLower();
    for (QChar &c : folded) {
        switch (c.unicode()) {
        case 0x00E1: c = QLatin1Char('a'); break; // á
        case 0x00E9: c = QLatin1Char('e'); break; // é
        case 0x00ED: c = QLatin1Char('i'); break; // í
        case 0x00F3: c = QLatin1Char('o'); break; // ó
        case 0x00FA: // ú
        case 0x00FC: c = QLatin1Char('u'); break; // ü
        default: break;
        }
    }
    return folded;
}

// The first match wins, so a text naming both "empresa" and "autónomo" counts as business. Folding
// lets the stem "autonom" match "Autónomo" and "autónoma" alike.
ContactFilter contactCategory(const QString &text)
{
    const QString folded = normalizeSearch(text);
    if (folded.contains(QLatin1String("empresa")) || folded.contains(QLatin1String("sociedad")) ||
        folded.contains(QLatin1String("company")))
        return ContactFilter::business;
    if (folded.contains(QLatin1String("autonom")) || folded.contains(QLatin1String("freelance")))
        return ContactFilter::selfEmployed;
    return ContactFilter::person;
}

namespace {

// The first of `keys` whose text is not blank, with its key.
template <std::size_t N>
std::optional<std::pair<const char *, QString>> firstValue(const Json &record, const std::array<const char *, N> &keys)
{
    // The order of the keys is their priority, and a value of only spaces counts as missing, so
    // the next key gets its turn.
    for (const char *key : keys) {
        QString text = json::textOf(record, key).trimmed();
        if (!text.isEmpty())
            return std::pair{key, std::move(text)};
    }
    return std::nullopt;
}

} // namespace

QString titleFor(const Json &record)
{
    // "value" is the key under which makeEntry wraps an element that is not an object, so such an
    // element still gets a title.
    static const std::array keys{"title", "subject", "name", "guest_name", "service_name",
                                 "label", "summary", "ticket_number", "start", "value"};
    const auto found = firstValue(record, keys);
    return found ? found->second : QStringLiteral("Registro");
}

QString pickSubtitle(const Json &record)
{
    static const std::array keys{"status",      "lifecycle_stage", "prospect_type", "service_name", "email",
                                 "description", "body",            "notes",         "scheduled_for", "starts_at",
                                 "start_at",    "due_date",        "created_at",    "updated_at"};
    const auto found = firstValue(record, keys);
    if (!found)
        return {};
    // The key goes along with the text because the display form is chosen by field, not by text
    // alone.
    return UiText::value(QString::fromLatin1(found->first), Json(json::ss(found->second)));
}

QString searchText(const Json &record)
{
    const QStringList parts{json::textOf(record, "name"), json::textOf(record, "email"), json::textOf(record, "phone"),
                            json::textOf(record, "city"), json::textOf(record, "province")};
    // The spaces keep the end of one field and the start of the next from forming a false match.
    // The query is later looked up as one piece of text, not word by word.
    return normalizeSearch(parts.join(QLatin1Char(' ')));
}

QString filterValue(ContactFilter filter)
{
    switch (filter) {
    case ContactFilter::business: return QStringLiteral("business");
    case ContactFilter::selfEmployed: return QStringLiteral("selfEmployed");
    case ContactFilter::person: return QStringLiteral("person");
    case ContactFilter::all: break;
    }
    return QStringLiteral("all");
}

std::optional<ContactFilter> filterFrom(const QString &value)
{
    // Searches through filterValue so that the strings exist in one place. A new filter must be
    // added to this list as well, or its chip value will not be recognised.
    for (ContactFilter filter :
         {ContactFilter::all, ContactFilter::business, ContactFilter::selfEmployed, ContactFilter::person}) {
        if (filterValue(filter) == value)
            return filter;
    }
    return std::nullopt;
}

} // namespace section_list_texts

namespace texts = section_list_texts;

// --- SectionListRow

const RowRoles<SectionListRow> &SectionListRow::roles()
{
    static const RowRoles<SectionListRow> table{
        {"serial", [](const SectionListRow &row) { return QVariant::fromValue(qulonglong(row.serial)); }},
        fieldRole("title", &SectionListRow::title),
        fieldRole("subtitle", &SectionListRow::subtitle),
    };
    return table;
}

// --- SectionList

SectionList::SectionList(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_key(section.key),
      m_path(section.path), m_title(section.title), m_icon(iconGlyph(section.icon)),
      m_sectionEmptyMessage(section.emptyMessage),
      m_contacts(section.key == QLatin1String("clients") || section.key == QLatin1String("prospects")),
      m_tasks(new ScreenTasks(this)), m_cards(new SectionListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Launched from the body, when every member is initialised, because reload uses m_load and
    // m_cards.
    m_tasks->launch([this] { return reload(); });
}

SectionList::~SectionList() = default;

QUrl SectionList::pageSource()
{
    return qml_pages::home::SectionListPage();
}

bool SectionList::fromCache() const
{
    return m_load.value() && m_load.value()->fromCache;
}

QVariant SectionList::savedAt() const
{
    if (!m_load.value() || !m_load.value()->savedAt)
        return {};
    return QVariant(*m_load.value()->savedAt);
}

QVariantList SectionList::filterOptions()
{
    return choiceOptionList({{texts::filterValue(ContactFilter::all), QStringLiteral("Todos"), {}},
                             {texts::filterValue(ContactFilter::business), QStringLiteral("Empresas"), {}},
                             {texts::filterValue(ContactFilter::selfEmployed), QStringLiteral("Autónomos"), {}},
                             {texts::filterValue(ContactFilter::person), QStringLiteral("Personas"), {}}});
}

QString SectionList::emptyMessage() const
{
    // The order matters: "no matches" is right only if elements were loaded and a filter hid them.
    // An empty device copy comes next, and the section's own text is left for an empty answer from
    // the server.
    const bool filtering = !m_search.trimmed().isEmpty() || m_filter != ContactFilter::all;
    if (m_contacts && filtering && !m_entries.empty())
        return QStringLiteral("No hay coincidencias para los filtros aplicados.");
    if (fromCache())
        return QStringLiteral("Sin conexión y no hay datos guardados para esta vista.");
    return m_sectionEmptyMessage;
}

QString SectionList::countSpoken() const
{
    return QString::number(m_cards->rowCount()) + QStringLiteral(" resultados");
}

bool SectionList::canCreate() const
{
    return m_contacts && m_session.can(json::ss(m_key), "create");
}

QString SectionList::createLabel() const
{
    return m_key == QLatin1String("prospects") ? QStringLiteral("Nuevo Prospecto") : QStringLiteral("Nuevo Cliente");
}

QCoro::Task<SectionLoadResult> SectionList::load()
{
    // The session, cache key and store are locals of the coroutine, and no member is read after
    // the first co_await.
    const SessionData session = m_session;
    const QString cacheKey = QStringLiteral("sidebar_") + m_key;
    const CachedCollectionStore store(m_context.secureStorage, m_context.clock);
    std::vector<Json> answer;
    bool offline = false;
    try {
        answer = co_await CrmApi::fetchCollection(session, m_path);
    } catch (const CrmApiException &failure) {
        if (failure.kind() != CrmApiErrorKind::network && failure.kind() != CrmApiErrorKind::timeout)
            throw;
        // Only a flag is set here, since C++ does not allow co_await inside a catch handler; the
        // copy is read below.
        offline = true;
    }
    if (offline) {
        std::optional<CachedCollectionSnapshot> copy = co_await store.readSnapshot(session, cacheKey);
        SectionLoadResult result;
        // Set even when no copy exists: the empty result then counts as a successful load, and
        // emptyMessage explains that nothing was saved.
        result.fromCache = true;
        if (copy) {
            result.items = std::move(copy->items);
            result.savedAt = copy->savedAt;
        }
        co_return result;
    }
    // The copy keeps objects only, while the screen gets the whole answer: of two objects and a
    // plain string, three elements are returned and two are saved.
    std::vector<Json> objects;
    for (const Json &item : answer) {
        if (item.is_object())
            objects.push_back(item);
    }
    co_await store.write(session, cacheKey, std::move(objects));
    SectionLoadResult result;
    result.items = std::move(answer);
    co_return result;
}

QCoro::Task<> SectionList::reload()
{
    const QPointer<SectionList> self(this);
    const auto ticket = m_load.begin();
    // Announced before the wait so that bindings read the state of the load that has just begun.
    Q_EMIT resultChanged();
    std::optional<SectionLoadResult> loaded;
    QString failure;
    try {
        loaded = co_await load();
    } catch (const std::exception &error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Error desconocido");
    }
    // The screen may have been destroyed during the wait, so this check must come before any use
    // of a member.
    if (!self)
        co_return;
    const bool settled = loaded ? m_load.finish(ticket, std::move(*loaded)) : m_load.fail(ticket, failure);
    // An outcome not accepted for this ticket leaves the cards alone and sends no signal.
    if (!settled)
        co_return;
    // The entries are rebuilt before resultChanged because showsCachedNotice reads them.
    // loadSettled comes last, as createContact resumes on it and changes both the result and the
    // entries.
    showResult();
    Q_EMIT resultChanged();
    Q_EMIT loadSettled();
}

SectionList::Entry SectionList::makeEntry(Json record)
{
    Entry entry;
    entry.serial = m_nextSerial++;
    // Recorded before the wrapping below, which makes every record an object. An element with the
    // text "abc" becomes {"value": "abc"} and gets the title "abc" and no subtitle.
    entry.isObject = record.is_object();
    if (!entry.isObject)
        record = Json::object({{"value", json::ss(json::text(record))}});
    if (m_contacts && entry.isObject) {
        const char *typeKey = m_key == QLatin1String("prospects") ? "prospect_type" : "client_type";
        entry.category = texts::contactCategory(json::textOf(record, typeKey));
        entry.folded = texts::searchText(record);
    }
    // Both texts must be read before the record is moved into the entry.
    entry.title = texts::titleFor(record);
    entry.subtitle = texts::pickSubtitle(record);
    entry.record = std::move(record);
    return entry;
}

void SectionList::showResult()
{
    m_entries.clear();
    if (const std::optional<SectionLoadResult> &result = m_load.value()) {
        m_entries.reserve(result->items.size());
        for (const Json &item : result->items)
            m_entries.push_back(makeEntry(item));
    }
    refilter();
}

void SectionList::refilter()
{
    // An empty query and the "all" chip each let everything through, but contact lists still leave
    // out elements that are not objects. Other sections show every entry.
    const QString query = texts::normalizeSearch(m_search);
    std::vector<SectionListRow> rows;
    rows.reserve(m_entries.size());
    for (const Entry &entry : m_entries) {
        if (m_contacts) {
            if (!entry.isObject)
                continue;
            if (m_filter != ContactFilter::all && entry.category != m_filter)
                continue;
            if (!query.isEmpty() && !entry.folded.contains(query))
                continue;
        }
        rows.push_back({entry.serial, entry.title, entry.subtitle});
    }
    m_cards->setRows(std::move(rows));
    // Sent even if the rows are unchanged, because emptyMessage also depends on the filters and on
    // the source of the data.
    Q_EMIT cardsChanged();
}

void SectionList::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void SectionList::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT filtersChanged();
    refilter();
}

void SectionList::chooseFilter(const QString &value)
{
    const std::optional<ContactFilter> chosen = texts::filterFrom(value);
    if (!chosen || *chosen == m_filter)
        return;
    m_filter = *chosen;
    Q_EMIT filtersChanged();
    refilter();
}

bool SectionList::claimEntry(qulonglong serial)
{
    // Serials are not reused within a screen, so the set needs no clearing on reload: new cards
    // bring new serials.
    if (m_entered.contains(serial))
        return false;
    m_entered.insert(serial);
    return true;
}

void SectionList::openAt(int row)
{
    if (row < 0 || row >= m_cards->rowCount())
        return;
    // The row counts visible cards, not entries, so the serial links the two. If a filter hides
    // the first of the entries 1, 2 and 3, row 0 is serial 2.
    const quint64 serial = m_cards->rowAt(row).serial;
    for (const Entry &entry : m_entries) {
        if (entry.serial == serial) {
            openRecord(entry.record);
            return;
        }
    }
}

void SectionList::openRecord(const Json &record)
{
    // A missing id reads as 0 and the tap does nothing; wrapped plain values end here too.
    const qint64 id = json::integerOf(record, "id", 0);
    if (id <= 0 || !m_context.navigator)
        return;
    try {
        if (m_key == QLatin1String("forms")) {
            if (m_context.routes.formSubmissions)
                m_context.navigator->open(m_context.routes.formSubmissions(m_session, id, texts::titleFor(record)));
            // Returns even without a submissions route, so a form never falls through to the
            // record detail.
            return;
        }
        if (!m_context.routes.recordDetail)
            return;
        // Built from the section key, not from m_path: key "clients" and id 7 give
        // "/staff/clients/7".
        const QString endpoint = QStringLiteral("/staff/") + m_key + QLatin1Char('/') + QString::number(id);
        m_context.navigator->open(m_context.routes.recordDetail(m_session, endpoint, m_title, m_icon, record));
    } catch (const std::exception &) {
        // A screen that cannot be built leaves the list as it is.
    }
}

void SectionList::create()
{
    m_tasks->launch([this] { return createContact(); });
}

QCoro::Task<> SectionList::createContact()
{
    if (!canCreate() || !m_context.sheets || !m_context.routes.contactCreateSheet)
        co_return;
    const QPointer<SectionList> self(this);
    const ContactKind kind = m_key == QLatin1String("prospects") ? ContactKind::prospect : ContactKind::client;
    auto shown = m_context.sheets->show<Json>(m_context.routes.contactCreateSheet(m_session, kind));
    std::optional<Json> created = co_await std::move(shown);
    if (!self || !created || !created->is_object())
        co_return;
    // The insertion below begins a ticket of its own, so a running load is left to settle first
    // instead of competing with it.
    if (m_load.waiting()) {
        auto settled = nextSignal(self, &SectionList::loadSettled);
        if (!co_await std::move(settled))
            co_return;
    }
    if (m_load.value()) {
        // Copying the whole result keeps fromCache and savedAt as they were. The device copy is
        // not rewritten here; that happens at the next successful load.
        SectionLoadResult result = *m_load.value();
        result.items.insert(result.items.begin(), *created);
        const auto ticket = m_load.begin();
        m_load.finish(ticket, std::move(result));
        // The contact goes first in both the result and the entries, keeping them in step.
        // Existing entries keep their serials, so their delegates survive.
        m_entries.insert(m_entries.begin(), makeEntry(std::move(*created)));
        // The active filters apply to the new contact too: a person created under the business
        // chip is stored but gets no card until the chip changes.
        refilter();
        Q_EMIT resultChanged();
    }
    // Also after a failed load: the contact exists on the server, and without a word the user
    // would be tempted to create it a second time.
    if (m_context.messenger)
        m_context.messenger->showMessage((m_title.isEmpty() ? m_title : m_title.chopped(1)) + QStringLiteral(" creado."));
}
