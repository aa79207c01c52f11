/*
 * Edits a new or existing invoice draft and closes its sheet with the invoice the server returns.
 * Line and tax rate edits lead to recompute(), which shows an estimate; save() reads the texts
 * again, checks them and sends them through persist(). ExactAmount does the sums for both, so
 * validation does not suffer from binary rounding. m_lines and m_serials run in parallel and must
 * change together, followed by showLines() and recompute(). The client list loads on its own, and
 * its failure does not block the form.
 */
#include "invoice_draft_form.h"
#include "qml_pages/vantelia_invoices.h"

#include "core/presentation/date_picker_model.h"
#include "core/presentation/mobile_mutation_error_message.h"
#include "core/presentation/screen_state.h"
#include "invoice_texts.h"

#include <algorithm>
#include <cmath>

namespace {

/// Exact sums of typed amounts: units of 10^-18 in 128 bits (about ±1.7 × 10^20), so that
/// −0.02 + 0.03 is 0.01 and never 0.009999999999999998. Past that range the sum is refused.
class ExactAmount
{
public:
    // __int128 is a compiler extension; __extension__ keeps pedantic builds from warning about it.
    __extension__ typedef __int128 Wide;
    static constexpr int scale = 18;

    ExactAmount() = default;

    /// a × b, rounded half away from zero past 18 decimals (only when more are typed).
    [[nodiscard]] static std::optional<ExactAmount> product(const Decimal &a, const Decimal &b)
    {
        // The scales add up when the units are multiplied: 1.5 × 2.25 is 15 × 225 = 3375 at scale
        // 1 + 2 = 3, which rescaled() brings to 18 decimals.
        Wide units = 0;
        if (__builtin_mul_overflow(Wide(a.units()), Wide(b.units()), &units))
            return std::nullopt;
        return rescaled(units, a.scale() + b.scale());
    }

    [[nodiscard]] std::optional<ExactAmount> plus(const ExactAmount &other) const
    {
        // Both operands are at scale 18, so the units add directly. An overflow gives nullopt
        // instead of a wrapped sum.
        Wide units = 0;
        if (__builtin_add_overflow(m_units, other.m_units, &units))
            return std::nullopt;
        return ExactAmount(units);
    }
    /// This × `rate` / 100.
    [[nodiscard]] std::optional<ExactAmount> percent(const Decimal &rate) const
    {
        // The extra 2 in the scale is the division by 100: 100 at a rate of 21 is 2100 at two more
        // decimals, hence 21. The product is formed before it is scaled down, so a large base can
        // be refused although its tax would fit.
        Wide units = 0;
        if (__builtin_mul_overflow(m_units, Wide(rate.units()), &units))
            return std::nullopt;
        return rescaled(units, scale + rate.scale() + 2);
    }

    [[nodiscard]] bool isPositive() const { return m_units > 0; }
    /// |this| ≥ 10^-`decimals`.
    [[nodiscard]] bool atLeastInSize(int decimals) const
    {
        // With `decimals` 2 the threshold is 10^16 units, that is 0.01, and −0.01 passes as well
        // as 0.01.
        const Wide magnitude = m_units < 0 ? -m_units : m_units;
        return magnitude >= power(scale - decimals);
    }
    /// The amount rounded to cents (half away from zero), as the nearest double.
    [[nodiscard]] double cents() const { return double(divideRounded(m_units, power(scale - 2))) / 100.0; }

private:
    explicit ExactAmount(Wide units) : m_units(units) {}

    static Wide power(int exponent)
    {
        // The exponent may not exceed 38, as 10^39 no longer fits in 128 signed bits. Zero gives
        // 1.
        Wide value = 1;
        for (int i = 0; i < exponent; ++i)
            value *= 10;
        return value;
    }
    static Wide divideRounded(Wide units, Wide divisor)
    {
        // Integer division cuts toward zero and the remainder takes the sign of `units`. For −25 /
        // 10 that is −2, rest −5; doubled in size it reaches 10, so the result steps away from
        // zero to −3. The divisor must be positive.
        const Wide quotient = units / divisor;
        const Wide rest = units % divisor;
        const Wide twice = (rest < 0 ? -rest : rest) * 2;
        if (twice >= divisor)
            return units < 0 ? quotient - 1 : quotient + 1;
        return quotient;
    }
    static std::optional<ExactAmount> rescaled(Wide units, int from)
    {
        // Digits beyond 18 decimals are rounded off, which cannot overflow; scaling up can, so
        // only that path may return nullopt.
        if (from > scale)
            return ExactAmount(divideRounded(units, power(from - scale)));
        Wide result = 0;
        if (__builtin_mul_overflow(units, power(scale - from), &result))
            return std::nullopt;
        return ExactAmount(result);
    }

    Wide m_units = 0;
};

/// A typed number by the app's number rule; 0 when it is no number.
Decimal typed(const FormTextFieldModel *field)
{
    return invoice_numbers::read(field->text()).value_or(Decimal());
}

QString eur(double amount)
{
    return invoice_texts::money(amount, QStringLiteral("EUR"));
}

// The same values as the options of m_reasonCode. A stored code outside this list is not taken
// over, and the picker keeps its R4 default.
const QStringList reasonCodes{QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"), QStringLiteral("R4"),
                              QStringLiteral("R5")};

} // namespace

// --- InvoiceDraftLine

InvoiceDraftLine::InvoiceDraftLine(bool rectification, const std::optional<FiscalInvoiceLine> &initial,
                                   QObject *parent)
    : QObject(parent), m_description(new FormTextFieldModel(this)), m_quantity(new FormTextFieldModel(this)),
      m_price(new FormTextFieldModel(this))
{
    m_description->setLabel(QStringLiteral("Descripción *"));
    m_quantity->setLabel(QStringLiteral("Cantidad"));
    m_price->setLabel(rectification ? QStringLiteral("Diferencia unitaria") : QStringLiteral("Precio unitario"));
    // The texts are set before the connections below, so filling the fields does not call
    // readAmounts(); it is called once by hand instead.
    if (initial) {
        m_description->setText(initial->description);
        m_quantity->setText(invoice_numbers::editText(initial->quantity));
        m_price->setText(invoice_numbers::editText(initial->unitPrice));
    } else {
        m_quantity->setText(QStringLiteral("1"));
    }
    readAmounts();
    connect(m_quantity, &FormTextFieldModel::textChanged, this, &InvoiceDraftLine::readAmounts);
    connect(m_price, &FormTextFieldModel::textChanged, this, &InvoiceDraftLine::readAmounts);
}

void InvoiceDraftLine::readAmounts()
{
    // Keeps the parsed values for recompute(), so a change in one line does not parse the others
    // again. save() parses the texts itself.
    m_quantityValue = typed(m_quantity);
    m_priceValue = typed(m_price);
    Q_EMIT amountsChanged();
}

const RowRoles<InvoiceDraftLineRow> &InvoiceDraftLineRow::roles()
{
    // The "line" role hands QML the line object itself, not copies of its texts, so the card works
    // on the same field models that save() reads.
    static const RowRoles<InvoiceDraftLineRow> table{
        {"line", [](const InvoiceDraftLineRow &row) { return QVariant::fromValue(row.line.data()); }},
        fieldRole("removable", &InvoiceDraftLineRow::removable),
    };
    return table;
}

// --- InvoiceDraftForm

InvoiceDraftForm::InvoiceDraftForm(AppContext context, SessionData session, std::optional<FiscalInvoice> invoice,
                                   QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_invoice(std::move(invoice)),
      m_rectification(m_invoice && m_invoice->isRectification()), m_tasks(new ScreenTasks(this)),
      m_runner(new MobileMutationRunner(this)), m_clientPicker(new FormDropDownModel(this)),
      m_customerName(new FormTextFieldModel(this)), m_customerTaxId(new FormTextFieldModel(this)),
      m_concept(new FormTextFieldModel(this)), m_reasonCode(new FormDropDownModel(this)),
      m_reasonDescription(new FormTextFieldModel(this)), m_taxRate(new FormTextFieldModel(this)),
      m_lineList(new InvoiceDraftLineListModel(this))
{
    m_clientPicker->setLabel(QStringLiteral("Cliente del CRM (opcional)"));
    m_customerName->setLabel(QStringLiteral("Cliente *"));
    m_customerTaxId->setLabel(QStringLiteral("NIF/CIF (opcional)"));
    m_concept->setLabel(QStringLiteral("Concepto general *"));
    m_reasonCode->setLabel(QStringLiteral("Motivo para revisión (R1–R5)"));
    m_reasonCode->setOptions({{QStringLiteral("R1"), QStringLiteral("R1 · Error basado en factura"), {}},
                              {QStringLiteral("R2"), QStringLiteral("R2 · Error en datos fiscales"), {}},
                              {QStringLiteral("R3"), QStringLiteral("R3 · Error en tipo impositivo"), {}},
                              {QStringLiteral("R4"), QStringLiteral("R4 · Diferencias"), {}},
                              {QStringLiteral("R5"), QStringLiteral("R5 · Otros motivos"), {}}});
    m_reasonDescription->setLabel(QStringLiteral("Descripción del motivo (opcional)"));
    m_reasonDescription->setLines(2);
    m_reasonDescription->setMaxLines(2);
    m_reasonDescription->setMaxLength(reasonLimit);
    m_taxRate->setLabel(QStringLiteral("IVA (%)"));

    const QDateTime now = m_context.clock ? m_context.clock->now().toLocalTime() : QDateTime::currentDateTime();
    // Defaults come first: today, 21 % and R4. An existing invoice then overwrites only what it
    // has a usable value for.
    m_issueDate = now;
    m_taxRate->setText(QStringLiteral("21"));
    m_reasonCode->setValue(QStringLiteral("R4"));
    if (m_invoice) {
        const FiscalInvoice &invoice = *m_invoice;
        m_customerName->setText(invoice.customerName);
        m_customerTaxId->setText(invoice.customerTaxId);
        m_concept->setText(invoice.description);
        // The rate is worked back from the amounts: tax 21 on a subtotal of 100 gives 21.00. The
        // size is compared because differences can be negative, and −21 on −100 gives 21.00 too.
        // Below one cent the division would be by zero or meaningless, so 21 is used.
        const double rate = std::abs(invoice.subtotalAmount) >= 0.01
                                ? invoice.taxAmount / invoice.subtotalAmount * 100
                                : 21.0;
        m_taxRate->setText(QString::number(rate, 'f', 2));
        if (invoice.issueDate)
            m_issueDate = *invoice.issueDate;
        // Kept apart from the picker, which has no options until loadClients() has answered.
        m_clientId = invoice.clientId;
        if (reasonCodes.contains(invoice.rectificationReasonCode))
            m_reasonCode->setValue(invoice.rectificationReasonCode);
        m_reasonDescription->setText(invoice.rectificationReasonDesc);
        for (const FiscalInvoiceLine &line : invoice.lines)
            append(line);
    }
    // The form holds at least one line from here on; removeLine() keeps it so.
    if (m_lines.empty())
        append(std::nullopt);
    showLines();

    // A choice in this picker only needs to be stored, while a client choice also fills other
    // fields and so goes through chooseClient().
    connect(m_reasonCode, &FormDropDownModel::chosen, m_reasonCode, &FormDropDownModel::setValue);
    connect(m_clientPicker, &FormDropDownModel::chosen, this, &InvoiceDraftForm::chooseClient);
    connect(m_taxRate, &FormTextFieldModel::textChanged, this, &InvoiceDraftForm::recompute);
    // The lines sent their first amountsChanged before append() connected them, so the first
    // estimate has to be asked for here.
    recompute();
    m_tasks->launch([this] { return loadClients(); });
}

InvoiceDraftForm::~InvoiceDraftForm()
{
    // Done while the form's members still exist. The runner is a child object, deleted only later
    // by the QObject destructor, and its operation captures `this`.
    m_runner->dispose();
}

QUrl InvoiceDraftForm::source()
{
    return qml_pages::invoices::InvoiceDraftFormPage();
}

ModalRequest InvoiceDraftForm::request(const AppContext &context, SessionData session,
                                       std::optional<FiscalInvoice> invoice)
{
    return {source(), new InvoiceDraftForm(context, std::move(session), std::move(invoice))};
}

QString InvoiceDraftForm::heading() const
{
    return m_invoice ? QStringLiteral("Editar borrador de factura") : QStringLiteral("Nuevo borrador de factura");
}

QString InvoiceDraftForm::intro() const
{
    return m_rectification
               ? QStringLiteral("Puedes revisar las diferencias y el motivo. El CRM conserva la factura original; "
                                "la emisión y el envío fiscal se realizan fuera de esta pantalla.")
               : QStringLiteral("El CRM calcula los importes. La emisión y el envío fiscal no se realizan desde "
                                "esta pantalla.");
}

QString InvoiceDraftForm::priceLabel() const
{
    return m_rectification ? QStringLiteral("Diferencia unitaria") : QStringLiteral("Precio unitario");
}

QString InvoiceDraftForm::dateLabel() const
{
    return invoice_texts::dateLabel(m_issueDate);
}

InvoiceDraftLine *InvoiceDraftForm::lineAt(int row) const
{
    // A row outside the list gives nullptr, which callers have to expect.
    return row >= 0 && row < lineCount() ? m_lines[std::size_t(row)] : nullptr;
}

QDate InvoiceDraftForm::pickerDay() const
{
    // An edited date outside the range opens on the nearest end of it.
    return std::clamp(m_issueDate.date(), firstDay(), lastDay());
}

void InvoiceDraftForm::append(const std::optional<FiscalInvoiceLine> &initial)
{
    // Only adds to the two vectors; the caller must run showLines() and recompute() afterwards.
    // Serials are never reused, so after removing the second of three lines a new one does not
    // take over its key.
    auto *line = new InvoiceDraftLine(m_rectification, initial, this);
    connect(line, &InvoiceDraftLine::amountsChanged, this, &InvoiceDraftForm::recompute);
    m_lines.push_back(line);
    m_serials.push_back(m_nextSerial++);
}

void InvoiceDraftForm::showLines()
{
    std::vector<InvoiceDraftLineRow> rows;
    rows.reserve(m_lines.size());
    // The flag is the same for all rows and flips between one line and two, so the rows are
    // rebuilt as a whole after each change.
    const bool removable = m_lines.size() > 1;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        rows.push_back({m_serials[i], m_lines[i], removable});
    m_lineList->setRows(std::move(rows));
}

void InvoiceDraftForm::addLine()
{
    append(std::nullopt);
    showLines();
    recompute();
}

void InvoiceDraftForm::removeLine(int row)
{
    // The last line cannot be removed, whatever the view asks for.
    if (m_lines.size() <= 1 || row < 0 || row >= lineCount())
        return;
    InvoiceDraftLine *line = m_lines[std::size_t(row)];
    // Both vectors lose the same index, and the list is refreshed before the line is released, so
    // no new row refers to it.
    m_lines.erase(m_lines.begin() + row);
    m_serials.erase(m_serials.begin() + row);
    showLines();
    // Its card may still be drawing it this turn.
    line->deleteLater();
    recompute();
}

void InvoiceDraftForm::recompute()
{
    // Two units at 12.50 with 21 % give a base of 25.00, a tax of 5.25 and a total of 30.25. Only
    // the displayed figures are rounded; the tax is taken from the unrounded base.
    ExactAmount base;
    bool exact = true;
    for (const InvoiceDraftLine *line : m_lines) {
        const std::optional<ExactAmount> amount = ExactAmount::product(line->quantityValue(), line->priceValue());
        const std::optional<ExactAmount> sum = amount ? base.plus(*amount) : std::nullopt;
        // One refused product or sum makes the partial base useless, so the whole estimate
        // switches to doubles.
        if (!sum) {
            exact = false;
            break;
        }
        base = *sum;
    }
    const Decimal rate = typed(m_taxRate);
    // A refusal is passed on: without an exact base there is no tax, and without a tax no total.
    const std::optional<ExactAmount> tax = exact ? base.percent(rate) : std::nullopt;
    const std::optional<ExactAmount> total = tax ? base.plus(*tax) : std::nullopt;
    if (total) {
        m_baseText = eur(base.cents());
        m_totalText = eur(total->cents());
    } else {
        // Beyond any real invoice: shown as near as a double gets.
        double approximate = 0;
        for (const InvoiceDraftLine *line : m_lines)
            approximate +=
                invoice_numbers::toDouble(line->quantityValue()) * invoice_numbers::toDouble(line->priceValue());
        m_baseText = eur(approximate);
        m_totalText = eur(approximate + approximate * invoice_numbers::toDouble(rate) / 100);
    }
    Q_EMIT estimateChanged();
}

QCoro::Task<> InvoiceDraftForm::loadClients()
{
    // Needed after the co_await, since the form can be closed and destroyed while the list is on
    // its way.
    const QPointer<InvoiceDraftForm> self(this);
    std::optional<std::vector<FiscalClient>> loaded;
    try {
        auto task = m_repository.clients(m_session);
        loaded = co_await std::move(task);
    } catch (...) {
        // The form goes on with a typed customer; the linked id stays as it was.
    }
    if (!self)
        co_return;
    // The picker gets no options in this case; the state tells the view why.
    if (!loaded) {
        m_clientState = QStringLiteral("failed");
        Q_EMIT clientsChanged();
        co_return;
    }
    // Stored before the options are offered, because chooseClient() looks the chosen id up here.
    m_clients = std::move(*loaded);
    // The empty value stands for no link, and chooseClient() treats it that way.
    QList<ChoiceOption> options{{QString(), QStringLiteral("Sin vincular"), {}}};
    bool linkedListed = false;
    for (const FiscalClient &client : m_clients) {
        const QString text =
            client.taxId.isEmpty() ? client.name : client.name + QStringLiteral(" · ") + client.taxId;
        options.append({QString::number(client.id), text, {}});
        linkedListed = linkedListed || (m_clientId && *m_clientId == client.id);
    }
    // The value is set on the picker itself. Going through chooseClient() would clear m_clientId
    // on an empty value and overwrite the customer texts on any other.
    m_clientPicker->setOptions(std::move(options));
    // A linked client the list lacks shows "Sin vincular" but stays linked.
    m_clientPicker->setValue(linkedListed ? QString::number(*m_clientId) : QString());
    m_clientState = QStringLiteral("loaded");
    Q_EMIT clientsChanged();
}

void InvoiceDraftForm::chooseClient(const QString &value)
{
    m_clientPicker->setValue(value);
    // Unlinking drops the id only; the name and tax id already in the fields stay.
    if (value.isEmpty()) {
        m_clientId.reset();
        return;
    }
    // The name is always replaced, but a client without a tax id leaves the typed one standing. A
    // value that matches no client leaves the link unchanged.
    for (const FiscalClient &client : m_clients) {
        if (QString::number(client.id) != value)
            continue;
        m_clientId = client.id;
        m_customerName->setText(client.name);
        if (!client.taxId.isEmpty())
            m_customerTaxId->setText(client.taxId);
        return;
    }
}

QCoro::Task<> InvoiceDraftForm::pickIssueDate()
{
    if (m_saving || !m_context.dialogs)
        co_return;
    const QPointer<InvoiceDraftForm> self(this);
    const QDate today = m_context.clock ? m_context.clock->now().toLocalTime().date() : QDate::currentDate();
    // The leading :: is required, as the member pickDate() hides the free function of that name.
    auto picking = ::pickDate(m_context.dialogs, {pickerDay(), firstDay(), lastDay(), today});
    const std::optional<QDate> day = co_await std::move(picking);
    if (!self || !day)
        co_return;
    // Only the day changes: 14:30 on the 3rd becomes 14:30 on the chosen day, with the same time
    // spec.
    m_issueDate = QDateTime(*day, m_issueDate.time(), m_issueDate.timeSpec());
    Q_EMIT dateChanged();
}

void InvoiceDraftForm::pickDate()
{
    // Runs as a task, so QML can call it without waiting for the dialog.
    m_tasks->launch([this] { return pickIssueDate(); });
}

void InvoiceDraftForm::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void InvoiceDraftForm::showSnack(const QString &text)
{
    if (m_context.messenger)
        m_context.messenger->showMessage(text);
}

QCoro::Task<FiscalInvoice> InvoiceDraftForm::persist(InvoiceDraftInput draft, QString reasonCode,
                                                     QString reasonDescription) const
{
    // An existing draft is updated by its id, along with the reason. A new one is never a
    // rectification, so the reason arguments are not used further down.
    if (m_invoice) {
        auto update = m_repository.updateDraft(m_session, m_invoice->id, std::move(draft), std::move(reasonCode),
                                               std::move(reasonDescription));
        co_return co_await std::move(update);
    }
    // Has to be built before the lambda moves `draft` away. The lambda may capture by reference
    // because the parameters live in this coroutine's frame until the await ends.
    const Json body = InvoicesRepository::draftBody(draft);
    auto create = m_creation.submit(InvoicesRepository::listPath(), body, [&](const QString &id) {
        return m_repository.createDraft(m_session, std::move(draft), id);
    });
    co_return co_await std::move(create);
}

QCoro::Task<> InvoiceDraftForm::save()
{
    // A second press while a save runs does nothing.
    if (m_saving || m_runner->busy())
        co_return;
    const Decimal rate = typed(m_taxRate);
    InvoiceDraftInput draft;
    ExactAmount subtotal;
    const Decimal zero;
    // One unit at scale 4 is 0.0001, the smallest unit difference accepted in a rectification.
    const Decimal smallestDifference = *Decimal::fromUnits(1, 4);
    for (const InvoiceDraftLine *line : m_lines) {
        const QString description = line->description()->text().trimmed();
        const Decimal quantity = typed(line->quantity());
        const Decimal price = typed(line->price());
        // A difference may be negative, so its size is tested: −12.50 is accepted in a
        // rectification and refused in an ordinary draft. There a price of 0 is allowed, as long
        // as the subtotal ends up positive.
        const Decimal size = price.isNegative() ? price.negated() : price;
        const bool priced = m_rectification ? size >= smallestDifference : price >= zero;
        const std::optional<ExactAmount> amount = ExactAmount::product(quantity, price);
        const std::optional<ExactAmount> sum = amount ? subtotal.plus(*amount) : std::nullopt;
        // An unreadable quantity was read as 0 and fails here. An amount too large for the exact
        // sum is refused too, although recompute() still shows an estimate for it.
        if (description.isEmpty() || !(quantity > zero) || !priced || !sum) {
            showSnack(QStringLiteral("Completa correctamente todas las líneas."));
            co_return;
        }
        subtotal = *sum;
        // The exact values serve the checks; the draft itself carries doubles.
        const double q = invoice_numbers::toDouble(quantity);
        const double p = invoice_numbers::toDouble(price);
        draft.lines.push_back({description, q, p, q * p});
    }
    // Lines of −0.02 and 0.03 leave exactly 0.01 and pass. Summed as doubles they would fall just
    // short of a cent and be refused.
    const bool subtotalHolds = m_rectification ? subtotal.atLeastInSize(2) : subtotal.isPositive();
    // Both ends count, so 0 % and 100 % are accepted.
    const bool rateHolds = rate >= zero && rate <= *Decimal::fromUnits(100, 0);
    draft.customerName = m_customerName->text().trimmed();
    draft.description = m_concept->text().trimmed();
    if (draft.customerName.isEmpty() || draft.description.isEmpty() || !subtotalHolds || !rateHolds) {
        showSnack(QStringLiteral("Indica cliente, concepto y al menos una línea con importe."));
        co_return;
    }
    const QString reason = m_rectification ? m_reasonDescription->text().trimmed() : QString();
    // Counted after trimming; a text of exactly reasonLimit characters passes.
    if (FormTextFieldModel::characterCount(reason) > reasonLimit) {
        showSnack(QStringLiteral("La descripción del motivo no puede superar 500 caracteres."));
        co_return;
    }
    draft.clientId = m_clientId;
    draft.customerTaxId = m_customerTaxId->text().trimmed();
    draft.taxRate = invoice_numbers::toDouble(rate);
    draft.issueDate = m_issueDate;
    const QString code = m_rectification ? m_reasonCode->value() : QString();

    const QPointer<InvoiceDraftForm> self(this);
    // Set only after all checks, so a refused input never leaves the form in the saving state.
    setSaving(true);
    std::optional<FiscalInvoice> saved;
    bool refused = false;
    QString failure;
    try {
        // The values are copied into the lambda and again into persist(), which moves from its own
        // copies, so each run starts from the full draft.
        auto run = m_runner->run([this, draft, code, reason] { return persist(draft, code, reason); });
        std::optional<FiscalInvoice> outcome = co_await std::move(run);
        // An empty outcome means the runner did not take the operation on. It is kept apart from
        // an exception, which leaves `refused` false and fills `failure`.
        refused = !outcome;
        saved = std::move(outcome);
    } catch (const CrmApiException &error) {
        failure = mobileMutationErrorMessage(error);
    } catch (const std::exception &error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Error desconocido");
    }
    if (!self)
        co_return;
    if (refused) {
        // Another save runs and owns the flag; only a refusal with nothing running clears it.
        if (!m_runner->busy())
            setSaving(false);
        co_return;
    }
    // Cleared before the sheet is closed or the error shown, so after a failure the form can be
    // used again with all its input.
    setSaving(false);
    if (saved) {
        // The payload is a FiscalInvoice, the type InvoiceDetailSheet::editDraft() awaits from
        // show<FiscalInvoice>().
        if (m_context.sheets)
            m_context.sheets->close(this, std::any(std::move(*saved)));
        co_return;
    }
    showSnack(failure);
}

void InvoiceDraftForm::submit()
{
    // Repeated presses may launch several tasks; the guard at the top of save() ends the extra
    // ones.
    m_tasks->launch([this] { return save(); });
}
