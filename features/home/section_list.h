#pragma once

#include "core/models/json.h"
#include "core/presentation/app_context.h"
#include "core/presentation/choice_option.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// The contact-type chips of the clients and prospects lists.
enum class ContactFilter { all, business, selfEmployed, person };

/// What the section lists read of an element: search folding, contact category, card texts.
namespace section_list_texts {
/// Trimmed, lower-cased, with á é í ó ú ü folded to their plain vowels; every other letter
/// ("ñ" among them) stays.
[[nodiscard]] QString normalizeSearch(const QString &text);
/// Business, self-employed or person (also for an empty text), from a contact's type text.
[[nodiscard]] ContactFilter contactCategory(const QString &text);
/// The card's title: the first name-like value, else "Registro".
[[nodiscard]] QString titleFor(const Json &record);
/// The card's subtitle: the first status-, contact- or date-like value as shown; empty when none.
[[nodiscard]] QString pickSubtitle(const Json &record);
/// The folded text a search looks in: name, e-mail, phone, city and province.
[[nodiscard]] QString searchText(const Json &record);
/// The chip's value in QML and the filter it names.
[[nodiscard]] QString filterValue(ContactFilter filter);
[[nodiscard]] std::optional<ContactFilter> filterFrom(const QString &value);
} // namespace section_list_texts

/// One loaded outcome: the elements in server order and whether they come from the device copy.
struct SectionLoadResult
{
    std::vector<Json> items;
    bool fromCache = false;
    std::optional<QDateTime> savedAt;
};

/// One card. `serial` names the element for as long as the screen lives (a new load gives new
/// serials), so filtering keeps the delegates of the cards that stay.
struct SectionListRow
{
    quint64 serial = 0;
    QString title;
    QString subtitle;

    [[nodiscard]] quint64 key() const { return serial; }
    static const RowRoles<SectionListRow> &roles();
    bool operator==(const SectionListRow &) const = default;
};

/// The cards shown. Roles: `serial`, `title`, `subtitle`.
class SectionListModel : public VANTELIA_ROW_LIST_MODEL(SectionListRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { SerialRole = firstRole, TitleRole, SubtitleRole };
    using RowListModel::RowListModel;
};

/// The list's fixed texts.
struct SectionListLabels
{
    Q_GADGET
    QML_VALUE_TYPE(sectionListLabels)
    Q_PROPERTY(QString searchHint MEMBER searchHint CONSTANT)
    Q_PROPERTY(QString clearSearch MEMBER clearSearch CONSTANT)
    Q_PROPERTY(QString errorIcon MEMBER errorIcon CONSTANT)

public:
    QString searchHint = QStringLiteral("Buscar por nombre, correo, teléfono o ciudad");
    QString clearSearch = QStringLiteral("Limpiar búsqueda");
    QString errorIcon = QStringLiteral("error_outline");
};

/// View-model of the home sections that list a collection as cards: clients, prospects, forms
/// and bookings. Keeps a device copy of the last good answer for when the server cannot be
/// reached. The contact lists also filter by a search and a contact type, which survive reloads
/// (the shell keeps the screen alive), and create a new contact. Reloads only when pulled or
/// after "Reintentar".
class SectionList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY resultChanged)
    /// The failure's message.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY resultChanged)
    Q_PROPERTY(SectionListModel *cards READ cards CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    /// The elements come from the device copy.
    Q_PROPERTY(bool fromCache READ fromCache NOTIFY resultChanged)
    /// The notice of the device copy shows, with `savedAt` (invalid when unknown): only over
    /// elements of a copy, never over "no saved data".
    Q_PROPERTY(bool showsCachedNotice READ showsCachedNotice NOTIFY resultChanged)
    Q_PROPERTY(QVariant savedAt READ savedAt NOTIFY resultChanged)
    /// The search field and the chips show (clients and prospects).
    Q_PROPERTY(bool filtersShown READ filtersShown CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList filterOptions READ filterOptions CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY filtersChanged)
    /// No card to show; `emptyMessage` says why.
    Q_PROPERTY(bool empty READ empty NOTIFY cardsChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY cardsChanged)
    /// "N resultados".
    Q_PROPERTY(QString countSpoken READ countSpoken NOTIFY cardsChanged)
    /// The create button shows, labelled `createLabel`.
    Q_PROPERTY(bool canCreate READ canCreate CONSTANT)
    Q_PROPERTY(QString createLabel READ createLabel CONSTANT)
    Q_PROPERTY(SectionListLabels labels READ labels CONSTANT)

public:
    SectionList(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~SectionList() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] QString errorMessage() const { return m_load.snapshot().failureText; }
    [[nodiscard]] SectionListModel *cards() const { return m_cards; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] QString icon() const { return m_icon; }
    [[nodiscard]] bool fromCache() const;
    [[nodiscard]] bool showsCachedNotice() const { return fromCache() && !m_entries.empty(); }
    [[nodiscard]] QVariant savedAt() const;
    [[nodiscard]] bool filtersShown() const { return m_contacts; }
    [[nodiscard]] QString searchText() const { return m_search; }
    [[nodiscard]] static QVariantList filterOptions();
    [[nodiscard]] QString filter() const { return section_list_texts::filterValue(m_filter); }
    [[nodiscard]] bool empty() const { return m_cards->rowCount() == 0; }
    [[nodiscard]] QString emptyMessage() const;
    [[nodiscard]] QString countSpoken() const;
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] QString createLabel() const;
    [[nodiscard]] static SectionListLabels labels() { return {}; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The loaded outcome shown, if any.
    [[nodiscard]] const std::optional<SectionLoadResult> &result() const { return m_load.value(); }

    /// One load: the server's list (its objects kept as the device copy), or the copy when
    /// there is no connection or time-out. Other failures propagate.
    [[nodiscard]] QCoro::Task<SectionLoadResult> load();
    /// Makes a new load the one shown and waits for it.
    QCoro::Task<> reload();
    /// Opens the contact sheet and, with a created contact, puts it first; ends when done.
    QCoro::Task<> createContact();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// Every change of the search field's text.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    /// A tapped chip (its value).
    Q_INVOKABLE void chooseFilter(const QString &value);
    /// A tapped card: its detail or its form's responses.
    Q_INVOKABLE void openAt(int row);
    /// The create button.
    Q_INVOKABLE void create();
    /// Whether the card of `serial` should play its entry: true once per card and load.
    Q_INVOKABLE bool claimEntry(qulonglong serial);

Q_SIGNALS:
    void resultChanged();
    void filtersChanged();
    void cardsChanged();
    /// A load has settled (finished or failed).
    void loadSettled();

private:
    // What filtering and the cards need of one element, worked out once per load.
    struct Entry
    {
        quint64 serial = 0;
        Json record;
        bool isObject = false;
        ContactFilter category = ContactFilter::person;
        QString folded;
        QString title;
        QString subtitle;
    };

    [[nodiscard]] Entry makeEntry(Json record);
    void showResult();
    void refilter();
    void openRecord(const Json &record);

    AppContext m_context;
    SessionData m_session;
    QString m_key;
    QString m_path;
    QString m_title;
    QString m_icon;
    QString m_sectionEmptyMessage;
    bool m_contacts;
    ScreenTasks *m_tasks;
    SectionListModel *m_cards;
    PullToRefresh *m_refresher;
    PendingLoad<SectionLoadResult> m_load;
    std::vector<Entry> m_entries;
    QString m_search;
    ContactFilter m_filter = ContactFilter::all;
    quint64 m_nextSerial = 1;
    QSet<quint64> m_entered;
};
