/*
 * Drives the modal view of one invoice: the constructor launches load(), show() turns the answer
 * into line rows and m_invoice, and the getters derive their texts from m_invoice, so they are
 * empty until it is set. action() alone decides what the button does, and both runAction() and the
 * coroutines ask it. After a co_await the coroutines test a QPointer to the sheet, which may have
 * been destroyed while they waited. invoiceChanged announces the invoice's texts and busyChanged
 * the button's caption, so show() has to emit both.
 */
#include "invoice_detail_sheet.h"
#include "qml_pages/vantelia_invoices.h"

#include "core/network/crm_api.h"
#include "invoice_draft_form.h"
#include "invoice_texts.h"

#include <QVariantMap>

#include <algorithm>

// --- InvoiceLineRow

const RowRoles<InvoiceLineRow> &InvoiceLineRow::roles()
{
    // Built once, on the first call. The order matches InvoiceLineListModel::Role; position has no
    // role because it only serves key().
    static const RowRoles<InvoiceLineRow> table{
        fieldRole("title", &InvoiceLineRow::title),
        fieldRole("subtitle", &InvoiceLineRow::subtitle),
        fieldRole("total", &InvoiceLineRow::total),
    };
    return table;
}

// --- InvoiceRectificationDialog

InvoiceRectificationDialog::InvoiceRectificationDialog(ModalHost *host, QObject *parent)
    : QObject(parent), m_host(host)
{}

QUrl InvoiceRectificationDialog::source()
{
    return qml_pages::invoices::InvoiceRectificationDialogPage();
}

QString InvoiceRectificationDialog::message()
{
    return QStringLiteral("Se creará un borrador R4 por diferencias con los importes inversos de esta factura. "
                          "La factura original no se modifica.");
}

void InvoiceRectificationDialog::confirm()
{
    // The QPointer reads null once the host is gone. The payload is a bool because rectify()
    // awaits show<bool>().
    if (m_host)
        m_host->close(this, std::any(true));
}

void InvoiceRectificationDialog::cancel()
{
    // Without a payload rectify() gets an empty optional, which it takes as a no.
    if (m_host)
        m_host->close(this);
}

// --- InvoiceDetailSheet

InvoiceDetailSheet::InvoiceDetailSheet(AppContext context, SessionData session, FiscalInvoice invoice,
                                       bool canWrite, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_id(invoice.id),
      m_canWrite(canWrite), m_tasks(new ScreenTasks(this)), m_lines(new InvoiceLineListModel(this))
{
    // Only the id was kept from the invoice passed in; m_invoice stays empty until this load
    // answers.
    m_tasks->launch([this] { return load(); });
}

InvoiceDetailSheet::~InvoiceDetailSheet() = default;

QUrl InvoiceDetailSheet::source()
{
    return qml_pages::invoices::InvoiceDetailSheetPage();
}

// The constructor already launches the load, so building a request costs a server call even if the
// sheet is never shown.
ModalRequest InvoiceDetailSheet::request(AppContext context, SessionData session, FiscalInvoice invoice,
                                         bool canWrite)
{
    return {source(), new InvoiceDetailSheet(std::move(context), std::move(session), std::move(invoice), canWrite)};
}

QString InvoiceDetailSheet::heading() const
{
    return m_invoice ? m_invoice->label() : QString();
}

QString InvoiceDetailSheet::kindLabel() const
{
    if (!m_invoice)
        return {};
    // Tested before isDraft(), so a rectification still in draft reads "Rectificativa R4" and not
    // "Borrador". A stored code wins over the fallback: R1 gives "Rectificativa R1".
    if (m_invoice->isRectification()) {
        const QString code = m_invoice->rectificationReasonCode;
        return QStringLiteral("Rectificativa ") + (code.isEmpty() ? QStringLiteral("R4") : code);
    }
    // A test invoice reads "Emitida" here, unlike its card.
    return m_invoice->isDraft() ? QStringLiteral("Borrador") : QStringLiteral("Emitida");
}

QColor InvoiceDetailSheet::statusColor() const
{
    return m_invoice ? invoice_texts::statusColor(*m_invoice) : QColor();
}

QString InvoiceDetailSheet::fiscalLabel() const
{
    if (!m_invoice || m_invoice->verifactuStatus.isEmpty())
        return {};
    return invoice_texts::fiscalStatusLabel(m_invoice->verifactuStatus);
}

QVariantList InvoiceDetailSheet::fields() const
{
    QVariantList rows;
    if (!m_invoice)
        return rows;
    const FiscalInvoice &invoice = *m_invoice;
    const auto add = [&rows](const QString &label, const QString &value) {
        rows.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    add(QStringLiteral("Cliente"), invoice.customerName);
    // The tax id row is left out when empty, whereas the concept below keeps its row and shows a
    // placeholder.
    if (!invoice.customerTaxId.isEmpty())
        add(QStringLiteral("NIF/CIF"), invoice.customerTaxId);
    add(QStringLiteral("Concepto"),
        invoice.description.isEmpty() ? QStringLiteral("Sin descripción") : invoice.description);
    if (invoice.isRectification() && !invoice.rectificationReasonCode.isEmpty()) {
        // Code R4 with the description "Precio" gives "R4 · Precio". A description without a code
        // gets no row.
        QString reason = invoice.rectificationReasonCode;
        if (!invoice.rectificationReasonDesc.isEmpty())
            reason += QStringLiteral(" · ") + invoice.rectificationReasonDesc;
        add(QStringLiteral("Motivo de rectificación"), reason);
    }
    add(QStringLiteral("Fecha"), invoice_texts::dateLabel(invoice.issueDate));
    return rows;
}

QString InvoiceDetailSheet::subtotal() const
{
    return m_invoice ? invoice_texts::money(m_invoice->subtotalAmount, m_invoice->currency) : QString();
}

QString InvoiceDetailSheet::tax() const
{
    return m_invoice ? invoice_texts::money(m_invoice->taxAmount, m_invoice->currency) : QString();
}

QString InvoiceDetailSheet::total() const
{
    return m_invoice ? invoice_texts::money(m_invoice->totalAmount, m_invoice->currency) : QString();
}

QString InvoiceDetailSheet::action() const
{
    if (!m_invoice || !m_canWrite)
        return {};
    // The draft test comes first, so a rectification draft can be edited too. Of the issued
    // invoices only those that are not themselves rectifications can be rectified.
    if (m_invoice->isDraft())
        return QStringLiteral("edit");
    return m_invoice->isRectification() ? QString() : QStringLiteral("rectify");
}

QString InvoiceDetailSheet::actionLabel() const
{
    const QString kind = action();
    // The caption depends on m_opening and m_creating as well as on the action, so each change of
    // those flags must emit busyChanged.
    if (kind == QLatin1String("edit"))
        return m_opening ? QStringLiteral("Abriendo...") : QStringLiteral("Editar borrador");
    if (kind == QLatin1String("rectify"))
        return m_creating ? QStringLiteral("Creando...") : QStringLiteral("Crear rectificativa R4");
    return {};
}

QString InvoiceDetailSheet::actionIcon() const
{
    // content_copy is also returned when there is no action at all.
    return action() == QLatin1String("edit") ? QStringLiteral("edit") : QStringLiteral("content_copy");
}

bool InvoiceDetailSheet::shown() const
{
    // The sheet object can outlive its place on screen, so rectify() looks for it among the host's
    // layers instead of trusting that it still exists.
    return m_context.sheets
           && std::any_of(m_context.sheets->rows().begin(), m_context.sheets->rows().end(),
                          [this](const ModalLayer &layer) { return layer.model == this; });
}

void InvoiceDetailSheet::showSnack(const QString &text)
{
    if (m_context.messenger)
        m_context.messenger->showMessage(text, std::chrono::seconds(4));
}

void InvoiceDetailSheet::show(FiscalInvoice invoice)
{
    // Rows are formatted while `invoice` still holds its lines and currency; it is moved into
    // m_invoice afterwards. Positions count from 0 and give each row its key.
    std::vector<InvoiceLineRow> rows;
    int position = 0;
    for (const FiscalInvoiceLine &line : invoice.lines) {
        rows.push_back({position++, line.description,
                        QString::number(line.quantity, 'f', 2) + QStringLiteral(" × ")
                            + invoice_texts::money(line.unitPrice, invoice.currency),
                        invoice_texts::money(line.lineTotal, invoice.currency)});
    }
    m_lines->setRows(std::move(rows));
    m_invoice = std::move(invoice);
    // Emitted only once rows and invoice are both in place, so a binding that reads either sees
    // the new state.
    Q_EMIT invoiceChanged();
    Q_EMIT busyChanged();
}

QCoro::Task<> InvoiceDetailSheet::load()
{
    const QPointer<InvoiceDetailSheet> self(this);
    // Each load takes its own ticket. If retry() starts another one meanwhile, the older answer no
    // longer matches and is dropped below.
    const auto ticket = m_load.begin();
    // Announces the snapshot change made by begin(); m_invoice itself is untouched here.
    Q_EMIT invoiceChanged();
    std::optional<FiscalInvoice> loaded;
    try {
        auto task = m_repository.detail(m_session, m_id);
        loaded = co_await std::move(task);
    } catch (...) {
        // A failed load shows "Reintentar" alone.
    }
    // `self` has to be tested first, as m_load is a member and is gone with the sheet.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded) {
        m_load.finish(ticket, true);
        show(std::move(*loaded));
    } else {
        // The message is empty on purpose, and m_invoice keeps whatever an earlier load or edit
        // put there.
        m_load.fail(ticket, QString());
        Q_EMIT invoiceChanged();
    }
}

void InvoiceDetailSheet::retry()
{
    m_tasks->launch([this] { return load(); });
}

void InvoiceDetailSheet::runAction()
{
    // With an empty action neither branch matches and nothing is launched.
    const QString kind = action();
    if (kind == QLatin1String("edit"))
        m_tasks->launch([this] { return editDraft(); });
    else if (kind == QLatin1String("rectify"))
        m_tasks->launch([this] { return rectify(); });
}

QCoro::Task<> InvoiceDetailSheet::editDraft()
{
    // An "edit" action implies that m_invoice has a value, which the dereference below relies on.
    if (busy() || action() != QLatin1String("edit") || !m_context.sheets)
        co_return;
    const QPointer<InvoiceDetailSheet> self(this);
    m_opening = true;
    Q_EMIT busyChanged();
    auto shown = m_context.sheets->show<FiscalInvoice>(InvoiceDraftForm::request(m_context, m_session, *m_invoice));
    std::optional<FiscalInvoice> saved = co_await std::move(shown);
    if (!self)
        co_return;
    // Cleared before either branch, since both emit busyChanged and the caption must then read
    // "Editar borrador" again. Closing the form without saving leaves the invoice as it was.
    m_opening = false;
    // The form's answer is the draft as the server now holds it: no new request.
    if (saved)
        show(std::move(*saved));
    else
        Q_EMIT busyChanged();
}

QCoro::Task<> InvoiceDetailSheet::rectify()
{
    if (busy() || action() != QLatin1String("rectify") || !m_context.dialogs)
        co_return;
    const QPointer<InvoiceDetailSheet> self(this);
    auto asked = m_context.dialogs->show<bool>(
        {InvoiceRectificationDialog::source(), new InvoiceRectificationDialog(m_context.dialogs)});
    const std::optional<bool> confirmed = co_await std::move(asked);
    // m_creating is not set while the question is open, so in the meantime the sheet may have been
    // closed or another action started; both are tested again after the answer.
    if (!self || !confirmed || !*confirmed || !shown() || busy())
        co_return;
    m_creating = true;
    Q_EMIT busyChanged();
    bool created = false;
    QString failure;
    try {
        // A copy in the coroutine frame, so the repository that makes the call does not depend on
        // the sheet's member while the request is pending.
        const InvoicesRepository repository = m_repository;
        auto task = m_rectification.submit(
            InvoicesRepository::rectificationPath(m_id), Json::object(),
            [&](const QString &id) { return repository.createRectificationDraft(m_session, m_id, id); });
        co_await std::move(task);
        created = true;
    } catch (const std::exception &error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Error desconocido");
    }
    if (!self)
        co_return;
    // Reset before the shown() test, so a sheet that was closed but still exists does not stay
    // busy.
    m_creating = false;
    Q_EMIT busyChanged();
    if (!shown())
        co_return;
    // On failure the sheet stays open with its button enabled, ready for another try.
    if (!created) {
        showSnack(failure);
        co_return;
    }
    showSnack(QStringLiteral("Borrador rectificativo creado."));
    // Closing reloads the list, which shows the new draft; the draft itself is not opened.
    m_context.sheets->close(this);
}
