#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "generic_module_repository.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One card of a module list: what it shows, and the record's place in the loaded rows.
struct GenericModuleCardRow
{
    qint64 position = 0;
    QString title;
    QString subtitle;
    /// Up to three "label: value" texts.
    QStringList details;
    bool opens = false;

    [[nodiscard]] qint64 key() const { return position; }
    static const RowRoles<GenericModuleCardRow> &roles();
    bool operator==(const GenericModuleCardRow &) const = default;
};

/// The cards of a module list. Roles: `title`, `subtitle` (empty: no line), `details`
/// (list of texts), `opens` (a chevron, and a tap opens the edit form).
class GenericModuleCardListModel : public VANTELIA_ROW_LIST_MODEL(GenericModuleCardRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, SubtitleRole, DetailsRole, OpensRole };

    using RowListModel::RowListModel;
};

/// The list's fixed texts.
struct GenericModuleListLabels
{
    Q_GADGET
    QML_VALUE_TYPE(genericModuleListLabels)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString searchHint MEMBER searchHint CONSTANT)
    Q_PROPERTY(QString failure MEMBER failure CONSTANT)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)

public:
    QString subtitle = QStringLiteral("Consulta y gestiona los registros disponibles.");
    QString searchHint = QStringLiteral("Buscar");
    QString failure = QStringLiteral("No se pudieron cargar los registros.");
    QString emptyTitle = QStringLiteral("Sin registros");
};

/// View-model of a module's searchable record list. The rows load once when it is built and
/// again on a pull, "Reintentar" or a form that saved; the rows shown stay while a reload
/// waits. The search runs over the loaded rows only, on the columns' display values. The rights
/// follow the module description the section holds now.
class GenericModuleListScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by a module section")
    Q_PROPERTY(QString title READ title NOTIFY moduleChanged)
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY rowsChanged)
    /// Loaded, and no row to show (none loaded, or none matches).
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyLabel READ emptyLabel NOTIFY moduleChanged)
    Q_PROPERTY(GenericModuleCardListModel *cards READ cards CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchChanged)
    /// The create button is shown, with the form's submit label.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY moduleChanged)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY moduleChanged)
    Q_PROPERTY(GenericModuleListLabels labels READ labels CONSTANT)

public:
    GenericModuleListScreen(AppContext context, SessionData session, StaffMobileModule module,
                            QObject *parent = nullptr);
    ~GenericModuleListScreen() override;

    [[nodiscard]] QString title() const { return m_module.title; }
    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_cards->rowCount() == 0; }
    [[nodiscard]] QString emptyLabel() const;
    [[nodiscard]] GenericModuleCardListModel *cards() const { return m_cards; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] QString searchText() const { return m_searchText; }
    /// Editing: a form and a method for its save operation.
    [[nodiscard]] bool canEdit() const;
    /// Creating: editing, and the save operation allows POST.
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] QString createLabel() const;
    [[nodiscard]] static GenericModuleListLabels labels() { return {}; }
    [[nodiscard]] const StaffMobileModule &module() const { return m_module; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The section's module description changed: the rights and cards follow it.
    void setModule(StaffMobileModule module);

    /// Loads the rows again; those shown stay until the new ones arrive. Ends with the load.
    QCoro::Task<> reload();
    /// Opens the form (the edit form of `record`, else the create form) and reloads when it
    /// saved and the list is still shown.
    QCoro::Task<> openForm(std::optional<Json> record);

    /// "Reintentar".
    Q_INVOKABLE void retry();
    Q_INVOKABLE void setSearchText(const QString &text);
    /// A tapped card: the edit form, when editing is allowed.
    Q_INVOKABLE void openAt(int row);
    /// The create button.
    Q_INVOKABLE void create();

Q_SIGNALS:
    void moduleChanged();
    void rowsChanged();
    void searchChanged();

private:
    // One loaded record with its card and the lower-cased column texts a search looks in,
    // worked out once per load (and per module change), not per keystroke.
    struct Entry
    {
        GenericModuleCardRow card;
        QStringList searchTexts;
    };

    [[nodiscard]] Entry makeEntry(const Json &record, qint64 position, const StaffMobileListUi &list,
                                  bool opens) const;
    /// The entries from the loaded rows and the module's list description.
    void prepare();
    /// The cards of the entries the query leaves.
    void refilter();
    [[nodiscard]] bool matches(const Entry &entry) const;

    AppContext m_context;
    SessionData m_session;
    StaffMobileModule m_module;
    GenericModuleRepository m_repository;
    ScreenTasks *m_tasks;
    GenericModuleCardListModel *m_cards;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<Json>> m_load;
    std::vector<Entry> m_entries;
    QString m_searchText;
    QString m_query;
};
