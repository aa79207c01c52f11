#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "core/domain/invoices_repository.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// One card of the invoices section, its texts made once per load.
struct InvoiceRow
{
    /// Place in the server's list (ids need not be unique or set).
    int position = 0;
    QString title;
    QString subtitle;
    QString amount;
    QColor statusColor;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<InvoiceRow> &roles();
    bool operator==(const InvoiceRow &) const = default;
};

/// The cards of the invoices section. Roles: `title` (label · customer), `subtitle` (status
/// label, then " · " and the description when there is one), `amount` (money text) and
/// `statusColor` (the badge's).
class InvoiceListModel : public VANTELIA_ROW_LIST_MODEL(InvoiceRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, SubtitleRole, AmountRole, StatusColorRole };

    using RowListModel::RowListModel;
};

/// The section's fixed texts.
struct InvoicesTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(invoicesTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString searchLabel MEMBER searchLabel CONSTANT)
    Q_PROPERTY(QString failure MEMBER failure CONSTANT)
    Q_PROPERTY(QString newLabel MEMBER newLabel CONSTANT)

public:
    QString title = QStringLiteral("Facturas");
    QString subtitle = QStringLiteral("Consulta documentos, borradores y rectificativas.");
    QString searchLabel = QStringLiteral("Buscar facturas");
    QString failure = QStringLiteral("No se pudieron cargar las facturas.");
    QString newLabel = QStringLiteral("Borrador");
};

/// View-model of the home shell's invoices section ("invoices"): the tenant's fiscal invoices
/// with a search and five filters, online only. A card opens the invoice's detail sheet; the
/// list reloads whenever that sheet closes and after the draft form saved a new draft.
class InvoicesTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY invoicesChanged)
    Q_PROPERTY(InvoiceListModel *invoices READ invoices CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(InvoicesTabLabels labels READ labels CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY filterChanged)
    Q_PROPERTY(QString filterKey READ filterKey NOTIFY filterChanged)
    /// The filter chips.
    Q_PROPERTY(QVariantList filterOptions READ filterOptions CONSTANT)
    /// No invoice matches: `emptyTitle` and `emptyMessage` say why.
    Q_PROPERTY(bool empty READ empty NOTIFY invoicesChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY invoicesChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY invoicesChanged)
    /// "Borrador" and the detail's actions are offered (the right to write invoices, online).
    Q_PROPERTY(bool canWrite READ canWrite NOTIFY rightsChanged)

public:
    InvoicesTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~InvoicesTab() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] InvoiceListModel *invoices() const { return m_invoices; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static InvoicesTabLabels labels() { return {}; }
    [[nodiscard]] QString searchText() const { return m_search; }
    [[nodiscard]] QString filterKey() const { return m_filter; }
    [[nodiscard]] static QVariantList filterOptions();
    [[nodiscard]] bool empty() const;
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString emptyMessage() const;
    [[nodiscard]] bool canWrite() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Whether an invoice passes the filter key.
    [[nodiscard]] static bool passesFilter(const FiscalInvoice &invoice, const QString &filter);

    /// Loads the list again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();
    /// The tapped card's detail sheet; reloads once it closed.
    QCoro::Task<> open(int row);
    /// The empty draft form; reloads when it returns a draft.
    QCoro::Task<> createDraft();

    Q_INVOKABLE void retry();
    Q_INVOKABLE void setSearchText(const QString &text);
    /// The clear icon: the field and the search together.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void selectFilter(const QString &key);
    Q_INVOKABLE void openAt(int row);
    /// "Borrador".
    Q_INVOKABLE void create();

Q_SIGNALS:
    void invoicesChanged();
    void filterChanged();
    void rightsChanged();

private:
    /// An invoice of the load with what the search and the card need of it.
    struct Entry
    {
        FiscalInvoice invoice;
        /// label, customer and description, lower-cased, for the search to look into.
        QString haystack;
        InvoiceRow row;
    };

    void keep(std::vector<FiscalInvoice> invoices);
    void showRows();

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    InvoicesRepository m_repository;
    ScreenTasks *m_tasks;
    InvoiceListModel *m_invoices;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
    std::vector<Entry> m_entries;
    QString m_search;
    QString m_filter = QStringLiteral("all");
};
