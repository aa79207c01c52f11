/*
 * Loads the invoices and shows the ones matching the search and the filter. A load passes through
 * `reload`, which stores the result with `keep` and then calls `showRows` to fill the list model;
 * a changed search or filter runs `showRows` alone, on the entries already held. Tapping a card
 * goes back from the visible row to the stored entry through the row's position. The coroutines
 * hold a `QPointer` to the tab and check it after waiting, since the tab may be gone by then.
 */
#include "invoices_tab.h"
#include "qml_pages/vantelia_invoices.h"

#include "core/presentation/choice_option.h"
#include "invoice_detail_sheet.h"
#include "invoice_draft_form.h"
#include "invoice_texts.h"

// --- InvoiceRow

const RowRoles<InvoiceRow> &InvoiceRow::roles()
{
    static const RowRoles<InvoiceRow> table{
        fieldRole("title", &InvoiceRow::title),
        fieldRole("subtitle", &InvoiceRow::subtitle),
        fieldRole("amount", &InvoiceRow::amount),
        fieldRole("statusColor", &InvoiceRow::statusColor),
    };
    return table;
}

// --- InvoicesTab

InvoicesTab::InvoicesTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_tasks(new ScreenTasks(this)), m_invoices(new InvoiceListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // The shell changes the rights in place (offline mode, a new profile).
    if (m_link)
        connect(m_link, &SectionLink::argumentsChanged, this, &InvoicesTab::rightsChanged);
    m_tasks->launch([this] { return reload(); });
}

InvoicesTab::~InvoicesTab() = default;

QUrl InvoicesTab::pageSource()
{
    return qml_pages::invoices::InvoicesTabPage();
}

QVariantList InvoicesTab::filterOptions()
{
    return choiceOptionList({{QStringLiteral("all"), QStringLiteral("Todas"), {}},
                             {QStringLiteral("draft"), QStringLiteral("Borradores"), {}},
                             {QStringLiteral("issued"), QStringLiteral("Emitidas"), {}},
                             {QStringLiteral("rectification"), QStringLiteral("Rectificativas"), {}},
                             {QStringLiteral("issue"), QStringLiteral("Incidencias"), {}}});
}

bool InvoicesTab::canWrite() const
{
    // Without a link, or once it is destroyed, the answer is no.
    return m_link && m_link->flag(QStringLiteral("canWrite"));
}

bool InvoicesTab::passesFilter(const FiscalInvoice &invoice, const QString &filter)
{
    if (filter == QLatin1String("draft"))
        return invoice.isDraft();
    // Issued invoices with a fiscal issue and rectifications are left out here and appear under
    // their own filters. The filters still overlap: a rectification draft passes both "draft" and
    // "rectification".
    if (filter == QLatin1String("issued"))
        return !invoice.isDraft() && !invoice.isRectification() && !invoice.hasFiscalIssue();
    if (filter == QLatin1String("rectification"))
        return invoice.isRectification();
    if (filter == QLatin1String("issue"))
        return invoice.hasFiscalIssue();
    return true;
}

bool InvoicesTab::empty() const
{
    // Needs a snapshot that shows content, so a list with no rows is not by itself reported as
    // empty.
    return m_load.snapshot().showsContent() && m_invoices->rowCount() == 0;
}

QString InvoicesTab::emptyTitle() const
{
    // Looks at the whole load, not the visible rows: with 3 invoices loaded and none matching, the
    // title is "Sin resultados".
    return m_entries.empty() ? QStringLiteral("Aún no hay facturas") : QStringLiteral("Sin resultados");
}

QString InvoicesTab::emptyMessage() const
{
    return m_entries.empty() ? QStringLiteral("Los nuevos documentos aparecerán aquí.")
                             : QStringLiteral("Prueba con otro filtro o término de búsqueda.");
}

void InvoicesTab::keep(std::vector<FiscalInvoice> invoices)
{
    m_entries.clear();
    m_entries.reserve(invoices.size());
    int position = 0;
    for (FiscalInvoice &invoice : invoices) {
        const QString label = invoice.label();
        QString subtitle = invoice_texts::statusLabel(invoice.status);
        if (!invoice.description.isEmpty())
            subtitle += QStringLiteral(" · ") + invoice.description;
        // The position equals the entry's index in `m_entries`, as both grow together; `open`
        // relies on this.
        InvoiceRow row{position++, label + QStringLiteral(" · ") + invoice.customerName, std::move(subtitle),
                       invoice_texts::money(invoice.totalAmount, invoice.currency),
                       invoice_texts::statusColor(invoice)};
        QString haystack =
            (label + QLatin1Char(' ') + invoice.customerName + QLatin1Char(' ') + invoice.description).toLower();
        // The invoice is moved last, after the row and the search text have been made from it.
        m_entries.push_back({std::move(invoice), std::move(haystack), std::move(row)});
    }
}

void InvoicesTab::showRows()
{
    const QString query = m_search.trimmed().toLower();
    std::vector<InvoiceRow> rows;
    for (const Entry &entry : m_entries) {
        if ((query.isEmpty() || entry.haystack.contains(query)) && passesFilter(entry.invoice, m_filter))
            rows.push_back(entry.row);
    }
    m_invoices->setRows(std::move(rows));
    // `empty` depends on the visible rows, so this signal is also due after a search or filter
    // change, not just after a load.
    Q_EMIT invoicesChanged();
}

QCoro::Task<> InvoicesTab::reload()
{
    const QPointer<InvoicesTab> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT invoicesChanged();
    std::optional<std::vector<FiscalInvoice>> loaded;
    try {
        auto task = m_repository.list(m_session);
        loaded = co_await std::move(task);
    } catch (...) {
        // Every failure reads the same here, with "Reintentar".
    }
    // Drops the result when the tab is gone or a newer load has begun, so a slow older answer
    // cannot replace a newer list.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded) {
        keep(std::move(*loaded));
        m_load.finish(ticket, true);
    } else {
        // A failed load also discards the previous invoices, and `showRows` then clears the cards.
        m_entries.clear();
        m_load.fail(ticket, QString());
    }
    showRows();
}

void InvoicesTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void InvoicesTab::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT filterChanged();
    showRows();
}

void InvoicesTab::clearSearch()
{
    setSearchText(QString());
}

void InvoicesTab::selectFilter(const QString &key)
{
    if (key == m_filter)
        return;
    m_filter = key;
    Q_EMIT filterChanged();
    showRows();
}

void InvoicesTab::openAt(int row)
{
    m_tasks->launch([this, row] { return open(row); });
}

void InvoicesTab::create()
{
    if (canWrite())
        m_tasks->launch([this] { return createDraft(); });
}

QCoro::Task<> InvoicesTab::open(int row)
{
    if (row < 0 || row >= m_invoices->rowCount() || !m_context.sheets)
        co_return;
    // The visible row is not an index into `m_entries`. If a filter leaves the entries 1 and 4,
    // tapping row 1 gives position 4 and opens `m_entries[4]`.
    const std::size_t position = std::size_t(m_invoices->rowAt(row).position);
    if (position >= m_entries.size())
        co_return;
    const QPointer<InvoicesTab> self(this);
    // The write right is read once, as the sheet is requested.
    auto shown = m_context.sheets->showForResult(
        InvoiceDetailSheet::request(m_context, m_session, m_entries[position].invoice, canWrite()));
    co_await std::move(shown);
    // Whatever happened in the sheet (an edit, a rectification, nothing), the list reloads.
    if (self)
        co_await reload();
}

QCoro::Task<> InvoicesTab::createDraft()
{
    if (!m_context.sheets)
        co_return;
    const QPointer<InvoicesTab> self(this);
    auto shown = m_context.sheets->show<FiscalInvoice>(InvoiceDraftForm::request(m_context, m_session, std::nullopt));
    const std::optional<FiscalInvoice> saved = co_await std::move(shown);
    // Leaving the form without saving returns no invoice, so the list stays as it is.
    if (self && saved)
        co_await reload();
}
