/*
 * Loads one budget, exposes it to QML as texts and colours, and runs what can be done with it:
 * send by e-mail, share as PDF, hand back for editing. The getters read the value held by m_load,
 * so budgetChanged is emitted when a load begins and again when it ends. Send and share each pass
 * through their own mutation runner before the coroutine that does the work. Those coroutines hold
 * a QPointer to the sheet and test it after a wait, because the sheet can be destroyed meanwhile.
 * Results leave through ModalHost::close in a std::any of the type the opener's show<T> names.
 * BudgetLocalSheet loads nothing: its constructor copies all it shows.
 */
#include "budget_detail_sheet.h"
#include "qml_pages/vantelia_budgets.h"

#include "budget_texts.h"
#include "core/presentation/mobile_mutation_error_message.h"
#include "core/theme/status_colors.h"

#include <algorithm>

// --- BudgetLineRow

const RowRoles<BudgetLineRow> &BudgetLineRow::roles()
{
    static const RowRoles<BudgetLineRow> table{
        {"concept", [](const BudgetLineRow &row) { return QVariant(row.line.conceptText); }},
        {"quantityText",
         [](const BudgetLineRow &row) {
             return QVariant(budget_texts::quantity(row.line.qty) + QStringLiteral(" x ")
                             + budget_texts::money(row.line.unitPrice, row.currency));
         }},
        {"total", [](const BudgetLineRow &row) { return QVariant(budget_texts::money(row.line.lineTotal, row.currency)); }},
    };
    return table;
}

// --- BudgetSendDialog

BudgetSendDialog::BudgetSendDialog(bool resend, const BudgetSendValues &start, ModalHost *host, QObject *parent)
    : QObject(parent), m_host(host),
      m_title(resend ? QStringLiteral("Reenviar presupuesto") : QStringLiteral("Enviar presupuesto")),
      m_confirm(resend ? QStringLiteral("Reenviar") : QStringLiteral("Enviar")), m_email(new FormTextFieldModel(this)),
      m_subject(new FormTextFieldModel(this)), m_message(new FormTextFieldModel(this))
{
    m_email->setLabel(QStringLiteral("Correo del destinatario"));
    m_email->setText(start.email);
    m_subject->setLabel(QStringLiteral("Asunto (opcional)"));
    m_subject->setText(start.subject);
    m_message->setLabel(QStringLiteral("Mensaje (opcional)"));
    m_message->setMaxLines(4);
    m_message->setText(start.message);
}

QUrl BudgetSendDialog::source()
{
    return qml_pages::budgets::BudgetSendDialogPage();
}

void BudgetSendDialog::confirm()
{
    // An empty recipient is not stopped here: the dialog closes with it and runSend refuses it
    // afterwards. The QPointer turns the call into a no-op once the host is gone.
    if (m_host)
        m_host->close(this, std::any(BudgetSendValues{m_email->text().trimmed(), m_subject->text().trimmed(),
                                                      m_message->text().trimmed()}));
}

void BudgetSendDialog::cancel()
{
    if (m_host)
        m_host->close(this);
}

// --- BudgetDetailSheet

BudgetDetailSheet::BudgetDetailSheet(AppContext context, SessionData session, qint64 budgetId,
                                     BudgetDetailOptions options, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_id(budgetId),
      m_options(options), m_repository(m_context.secureStorage, m_context.clock), m_tasks(new ScreenTasks(this)),
      m_lines(new BudgetLineListModel(this)), m_sending(new MobileMutationRunner(this)),
      m_sharing(new MobileMutationRunner(this))
{
    // Started from the body because load() uses m_load, the repository and the line list, which
    // are all constructed by then. The repository is built from m_context, not from the parameter
    // that was moved from.
    m_tasks->launch([this] { return load(); });
}

BudgetDetailSheet::~BudgetDetailSheet()
{
    // The runners are children of the sheet, so ~QObject deletes them only after the sheet's own
    // members are destroyed. Disposing them here happens while those members still exist.
    m_sending->dispose();
    m_sharing->dispose();
}

QUrl BudgetDetailSheet::source()
{
    return qml_pages::budgets::BudgetDetailSheetPage();
}

ModalRequest BudgetDetailSheet::request(AppContext context, SessionData session, qint64 budgetId,
                                        BudgetDetailOptions options)
{
    return {source(), new BudgetDetailSheet(std::move(context), std::move(session), budgetId, options)};
}

QString BudgetDetailSheet::pdfFileName(qint64 id)
{
    return QStringLiteral("presupuesto-") + QString::number(id) + QStringLiteral(".pdf");
}

QString BudgetDetailSheet::failureMessage() const
{
    // The same option drives retryable(), so a sheet shows either the failure's own text or this
    // fixed one together with a retry.
    if (m_options.showsFailureMessage)
        return m_load.snapshot().failureText;
    return QStringLiteral("No se pudo cargar el presupuesto.");
}

QString BudgetDetailSheet::title() const
{
    return budget() ? budget()->title : QString();
}

QString BudgetDetailSheet::statusLabel() const
{
    return budget() ? budget_texts::statusLabel(budget()->status) : QString();
}

QColor BudgetDetailSheet::statusColor() const
{
    // Before a budget is loaded the colour is blue, the same fallback statusColor() has for an
    // unknown code.
    return budget() ? budget_texts::statusColor(budget()->status) : status_colors::blue();
}

QString BudgetDetailSheet::description() const
{
    return budget() ? budget()->description.value_or(QString()).trimmed() : QString();
}

QString BudgetDetailSheet::total() const
{
    return budget() ? budget_texts::money(budget()->total, budget()->currency) : QString();
}

QColor BudgetDetailSheet::totalColor()
{
    return status_colors::green();
}

bool BudgetDetailSheet::sendVisible() const
{
    // The right alone is not enough: a budget that is "accepted", for instance, hides the button
    // even when canSend is set.
    return budget() && m_options.canSend
           && (budget_texts::hasStatus(*budget(), QStringLiteral("draft"))
               || budget_texts::hasStatus(*budget(), QStringLiteral("sent")));
}

QString BudgetDetailSheet::sendLabel() const
{
    return budget() && budget_texts::hasStatus(*budget(), QStringLiteral("sent"))
               ? QStringLiteral("Reenviar presupuesto")
               : QStringLiteral("Enviar presupuesto");
}

bool BudgetDetailSheet::editVisible() const
{
    return budget() && m_options.canEditDrafts && budget_texts::hasStatus(*budget(), QStringLiteral("draft"));
}

bool BudgetDetailSheet::shown() const
{
    // The host's rows are its open layers, so finding this object among them means the sheet is
    // still open. A live QPointer does not tell that, which is why callers test both.
    return m_context.sheets
           && std::any_of(m_context.sheets->rows().begin(), m_context.sheets->rows().end(),
                          [this](const ModalLayer &layer) { return layer.model == this; });
}

void BudgetDetailSheet::showSnack(const QString &text)
{
    if (m_context.messenger)
        m_context.messenger->showMessage(text);
}

QCoro::Task<> BudgetDetailSheet::load()
{
    const QPointer<BudgetDetailSheet> self(this);
    // Each load takes a new ticket. If retry() starts a second request while the first still runs,
    // the first finds its ticket outdated after the wait and drops its answer.
    const auto ticket = m_load.begin();
    Q_EMIT budgetChanged();
    std::optional<Budget> loaded;
    QString failure;
    try {
        auto task = m_repository.detail(m_session, m_id);
        loaded = co_await std::move(task);
    } catch (const std::exception &error) {
        // Only the text is kept here. m_load is not touched until the check below, since the sheet
        // may be gone when the error arrives.
        failure = failureText(error);
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded) {
        std::vector<BudgetLineRow> rows;
        int position = 0;
        // The position becomes the row's key, so two lines with identical content stay distinct,
        // as keys 0 and 1.
        for (const BudgetLine &line : loaded->items)
            rows.push_back({line, loaded->currency, position++});
        // The rows are copied out of the budget before finish() moves it away; the other order
        // would read a moved-from value.
        m_lines->setRows(std::move(rows));
        m_load.finish(ticket, std::move(*loaded));
    } else {
        m_load.fail(ticket, failure);
    }
    Q_EMIT budgetChanged();
}

void BudgetDetailSheet::retry()
{
    m_tasks->launch([this] { return load(); });
}

void BudgetDetailSheet::startSend()
{
    m_tasks->launch([this] { return send(); });
}

void BudgetDetailSheet::startShare()
{
    m_tasks->launch([this] { return sharePdf(); });
}

void BudgetDetailSheet::editBudget()
{
    // Checked again because QML can invoke this whatever the button shows. It also guarantees that
    // a budget handed back for editing is a draft, which BudgetsTab::openDetail relies on to tell
    // it from a sent one.
    if (budget() && editVisible() && m_context.sheets)
        m_context.sheets->close(this, std::any(Budget(*budget())));
}

QCoro::Task<> BudgetDetailSheet::send(std::optional<BudgetSendValues> start)
{
    // runSend dereferences budget() without a test, so this check has to come first.
    if (!budget())
        co_return;
    auto run = m_sending->run([this, start] { return runSend(start); });
    co_await std::move(run);
}

QCoro::Task<> BudgetDetailSheet::runSend(std::optional<BudgetSendValues> start)
{
    const QPointer<BudgetDetailSheet> self(this);
    // A copy, because a retry may replace the loaded budget while the dialog or the request is
    // pending; id, title and status then still belong together.
    const Budget shownBudget = *budget();
    if (!m_context.dialogs)
        co_return;
    const bool resend = budget_texts::hasStatus(shownBudget, QStringLiteral("sent"));
    // With an empty title the subject is just "Presupuesto", as trimming removes the blank left at
    // the end.
    BudgetSendValues prefilled{shownBudget.contactEmail(),
                               (QStringLiteral("Presupuesto ") + shownBudget.title).trimmed(), QString()};
    // After an unknown outcome the dialog shows what was sent, however it is reopened: sending it
    // again repeats the send under its id.
    if (start)
        prefilled = *start;
    else if (const std::optional<Json> kept = m_submission.kept())
        prefilled = {json::textOf(*kept, "to_email"), json::textOf(*kept, "subject"),
                     json::textOf(*kept, "message")};
    auto *dialog = new BudgetSendDialog(resend, prefilled, m_context.dialogs);
    // The dialog was given this same host, through which confirm() and cancel() end the wait.
    auto asked = m_context.dialogs->show<BudgetSendValues>({BudgetSendDialog::source(), dialog});
    const std::optional<BudgetSendValues> values = co_await std::move(asked);
    if (!self)
        co_return;
    // A dialog closed without a value counts as an empty address, so both cases end here and
    // nothing is sent.
    const QString email = values ? values->email : QString();
    if (email.isEmpty()) {
        if (shown())
            showSnack(QStringLiteral("Indica un correo destinatario."));
        co_return;
    }
    std::optional<Budget> sent;
    QString failure;
    try {
        const Json body = BudgetsRepository::sendBody(email, values->message, values->subject);
        // m_submission supplies the id the request is sent under. The lambda captures by
        // reference, which works because email and values live in this coroutine's frame across
        // the co_await.
        auto task =
            m_submission.submit(BudgetsRepository::sendPath(shownBudget.id), body, [&](const QString &id) {
                return m_repository.send(m_session, shownBudget.id, email, values->message, values->subject,
                                         id);
            });
        sent = co_await std::move(task);
    } catch (const std::exception &error) {
        failure = mobileMutationErrorMessage(error);
    }
    if (!self)
        co_return;
    // Emitted before the shown() test, so a listener such as the tab hears of the failure even
    // when the sheet has been closed in the meantime.
    if (!sent)
        Q_EMIT sendFailed();
    // Tested a second time because a slot connected to sendFailed may have destroyed the sheet.
    if (!self || !shown())
        co_return;
    if (sent) {
        showSnack(QStringLiteral("Presupuesto en cola de envío."));
        m_context.sheets->close(this, std::any(std::move(*sent)));
        co_return;
    }
    // Stays until dismissed; its retry reopens the dialog with what was typed.
    const BudgetSendValues typed = *values;
    SnackBar snack{failure, QStringLiteral("Reintentar"), {}, std::nullopt};
    snack.owner = this;
    // The snack can outlast the sheet, hence the QPointer and the copied texts. Retrying goes
    // through send(), so the runner's guard applies again.
    snack.onAction = [self, typed] {
        if (self)
            self->m_tasks->launch([self, typed] { return self->send(typed); });
    };
    if (m_context.messenger)
        m_context.messenger->showSnackBar(std::move(snack));
}

QCoro::Task<> BudgetDetailSheet::sharePdf()
{
    if (!budget())
        co_return;
    auto run = m_sharing->run([this] { return runShare(); });
    co_await std::move(run);
}

QCoro::Task<> BudgetDetailSheet::runShare()
{
    const QPointer<BudgetDetailSheet> self(this);
    const Budget shownBudget = *budget();
    // The own shared_ptr keeps the share object alive through the waits, even if the sheet and its
    // context go first.
    const std::shared_ptr<Share> share = m_context.share;
    QString failure;
    try {
        auto download = m_repository.downloadPdf(m_session, shownBudget.id);
        const QByteArray bytes = co_await std::move(download);
        // Thrown inside the try so that a missing share service is reported the same way as a
        // failed download or write.
        if (!share)
            throw ShareException(ShareException::openFailedText());
        auto write = share->writeFile(pdfFileName(shownBudget.id), bytes);
        const QString path = co_await std::move(write);
        auto shared = share->shareFiles({path}, {shownBudget.title, shownBudget.title, shownBudget.title});
        co_await std::move(shared);
    } catch (const std::exception &error) {
        failure = failureText(error);
        // An empty failure means success at the end of this method, so an error without a text
        // needs a substitute or it would pass unnoticed.
        if (failure.isEmpty())
            failure = BudgetsRepository::pdfFailedText();
    }
    if (self && !failure.isEmpty() && shown())
        showSnack(failure);
}

// --- BudgetLocalSheet

BudgetLocalSheet::BudgetLocalSheet(const Budget &budget, const Clock &clock, QObject *parent)
    : QObject(parent), m_title(budget.title),
      m_description(budget.localState ? budget.localState->description(clock) : QString()),
      m_review(budget.localState && budget.localState->requiresReview),
      m_total(budget_texts::money(budget.total, budget.currency))
{}

QUrl BudgetLocalSheet::source()
{
    return qml_pages::budgets::BudgetLocalSheetPage();
}
