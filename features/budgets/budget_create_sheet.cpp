/*
 * Drives the form for creating or editing a budget: it loads the server's form description, fills
 * fields and line drafts from it, and sends the result. The constructor sets starting values and
 * launches `load()`, whose success leads into `takeSchema()`; that sets labels, choices, defaults
 * and the first lines. Each line keeps its own field models and tax rate, and the list model owns
 * the lines and announces changes in their count. `save()` checks title and lines, gathers them as
 * JSON and closes the sheet with the stored budget. Both coroutines outlast user actions, so they
 * check that the sheet still exists after every wait.
 */
#include "budget_create_sheet.h"
#include "qml_pages/vantelia_budgets.h"

#include "core/models/iso_date_time.h"
#include "core/presentation/date_picker_model.h"
#include "core/presentation/mobile_mutation_error_message.h"
#include "core/presentation/money_text.h"
#include "core/domain/finance_number.h"

namespace {

/// Days a new budget is valid for unless the form says otherwise.
constexpr int defaultValidityDays = 15;

/// The decimal value of a member's text form; `fallback` when missing or unreadable.
double numberOf(const Json &object, std::string_view key, double fallback)
{
    const Json *member = json::member(object, key);
    if (!member)
        return fallback;
    // Reading goes through the member's text form, so a number and a string holding one are parsed
    // the same way.
    return finance_number::parse(json::text(*member)).value_or(fallback);
}

} // namespace

// --- BudgetLineDraft

BudgetLineDraft::BudgetLineDraft(QString conceptText, double quantity, double unitPrice, double taxPercent,
                                 double discount, const std::vector<double> &taxRates, QObject *parent)
    : QObject(parent), m_concept(new FormTextFieldModel(this)), m_quantity(new FormTextFieldModel(this)),
      m_price(new FormTextFieldModel(this)), m_discount(new FormTextFieldModel(this)),
      m_tax(new FormDropDownModel(this)), m_taxPercent(taxPercent)
{
    // The tax rate is already set by the initialiser list, which `setTaxRates` below depends on to
    // select the right option.
    const BudgetEditorLabels labels;
    m_concept->setLabel(labels.conceptLabel);
    m_concept->setText(conceptText);
    m_quantity->setLabel(labels.quantity);
    m_quantity->setText(finance_number::text(quantity));
    m_price->setLabel(labels.unitPrice);
    m_price->setText(finance_number::text(unitPrice));
    m_discount->setLabel(labels.discount);
    m_discount->setText(finance_number::text(discount));
    m_tax->setLabel(labels.tax);
    setTaxRates(taxRates);
    // The drop-down hands back an option's text, so the rate is found by formatting each offered
    // rate again and comparing. A text that matches none leaves the line's rate as it was.
    connect(m_tax, &FormDropDownModel::chosen, this, [this](const QString &value) {
        for (double rate : m_rates) {
            if (finance_number::text(rate) == value) {
                m_taxPercent = rate;
                m_tax->setValue(value);
                return;
            }
        }
    });
}

// Builds a line from loosely typed JSON, with a fallback for each number. An empty object
// therefore gives a blank concept, quantity 1, price 0, tax 0 and discount 0.
BudgetLineDraft *BudgetLineDraft::fromMap(const Json &object, const std::vector<double> &taxRates, QObject *parent)
{
    return new BudgetLineDraft(json::textOf(object, "concept"), numberOf(object, "qty", 1),
                               numberOf(object, "unit_price", 0), numberOf(object, "tax_percent", 0),
                               numberOf(object, "line_discount_pct", 0), taxRates, parent);
}

BudgetLineDraft *BudgetLineDraft::fromBudgetLine(const BudgetLine &line, const std::vector<double> &taxRates,
                                                 QObject *parent)
{
    return new BudgetLineDraft(line.conceptText, line.qty, line.unitPrice, line.taxPercent, line.discountPercent,
                               taxRates, parent);
}

// Replaces the options but never `m_taxPercent`. With rates 21 and 10 on a line at 4, the options
// become "21 %" and "10 %", the value is set to "4", which matches neither, and `toJson` still
// sends 4.
void BudgetLineDraft::setTaxRates(const std::vector<double> &rates)
{
    m_rates = rates;
    QList<ChoiceOption> options;
    for (double rate : rates) {
        const QString text = finance_number::text(rate);
        options.append({text, text + QStringLiteral(" %"), {}});
    }
    m_tax->setOptions(std::move(options));
    // The number text is one per value, so equal rates give equal texts.
    m_tax->setValue(finance_number::text(m_taxPercent));
}

// The second argument of `readTyped` stands in for text that is not a number and is picked so that
// it fails the test: 0 is not above 0, and -1 is not 0 or more. A typed price of 0 passes, so free
// lines are allowed.
bool BudgetLineDraft::isValid() const
{
    return !m_concept->text().trimmed().isEmpty() && finance_number::readTyped(m_quantity->text(), 0) > 0
           && finance_number::readTyped(m_price->text(), -1) >= 0;
}

// `save()` calls this only after `isValid()`, so the 0 fallbacks for quantity and price do not
// come into play there. The tax comes from `m_taxPercent` rather than the drop-down, which may
// show nothing.
Json BudgetLineDraft::toJson() const
{
    Json line = Json::object();
    line["concept"] = json::ss(m_concept->text().trimmed());
    line["qty"] = finance_number::readTyped(m_quantity->text(), 0);
    line["unit_price"] = finance_number::readTyped(m_price->text(), 0);
    line["tax_percent"] = m_taxPercent;
    line["line_discount_pct"] = finance_number::readTyped(m_discount->text(), 0);
    return line;
}

// --- BudgetLineDraftListModel

int BudgetLineDraftListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant BudgetLineDraftListModel::data(const QModelIndex &index, int role) const
{
    // The range is checked here because `at()` throws on a row outside the vector.
    if (!index.isValid() || index.row() < 0 || index.row() >= count() || role != DraftRole)
        return {};
    return QVariant::fromValue(static_cast<QObject *>(at(index.row())));
}

QHash<int, QByteArray> BudgetLineDraftListModel::roleNames() const
{
    return {{DraftRole, "draft"}};
}

void BudgetLineDraftListModel::append(BudgetLineDraft *draft)
{
    appendAll({draft});
}

void BudgetLineDraftListModel::appendAll(std::vector<BudgetLineDraft *> drafts)
{
    // An empty insert must stop here: the last row below would come before the first, which
    // `beginInsertRows` does not accept.
    if (drafts.empty())
        return;
    // Both row numbers are inclusive: three drafts added to a list of two take rows 2 to 4.
    beginInsertRows({}, count(), count() + int(drafts.size()) - 1);
    for (BudgetLineDraft *draft : drafts) {
        // The list becomes the owner, so the drafts are deleted with it whatever parent they were
        // made with.
        draft->setParent(this);
        m_drafts.push_back(draft);
    }
    endInsertRows();
    // Emitted once per batch and after the insert is complete, so listeners read the new count.
    // The sheet passes it on as `linesChanged`, which updates `linesRemovable`.
    Q_EMIT countChanged();
}

void BudgetLineDraftListModel::remove(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    // The vector may change only between the begin and end calls, or attached views lose track of
    // their rows.
    m_drafts.erase(m_drafts.begin() + row);
    endRemoveRows();
    // The draft stays (a child of the list) until the editor goes: the list keeps the card that
    // showed it for reuse, still bound to it, and a draft deleted under it read as null.
    Q_EMIT countChanged();
}

// --- BudgetCreateSheet

BudgetCreateSheet::BudgetCreateSheet(AppContext context, SessionData session, BudgetsRepository repository,
                                     std::optional<qint64> initialClientId, std::optional<qint64> initialProspectId,
                                     std::optional<Budget> budget, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_repository(std::move(repository)), m_composer(m_context.secureStorage, m_context.clock),
      m_budget(std::move(budget)), m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this)),
      m_title(new FormTextFieldModel(this)), m_description(new FormTextFieldModel(this)),
      m_footer(new FormTextFieldModel(this)), m_client(new FormDropDownModel(this)),
      m_prospect(new FormDropDownModel(this)), m_lines(new BudgetLineDraftListModel(this)),
      m_clientId(initialClientId), m_prospectId(initialProspectId)
{
    m_description->setMaxLines(2);
    m_footer->setMaxLines(5);
    // The context's clock is preferred, with the system time as the fallback. On 1 March the
    // default validity is 16 March, at the same time of day.
    const QDateTime now = m_context.clock ? m_context.clock->now() : QDateTime::currentDateTime();
    m_validUntil = now.toLocalTime().addDays(defaultValidityDays);
    // When editing, the budget's client and prospect replace the initial ids passed in, even where
    // the budget has none. A budget without a validity day keeps the default computed above.
    if (m_budget) {
        m_title->setText(m_budget->title);
        m_description->setText(m_budget->description.value_or(QString()));
        m_footer->setText(m_budget->footerTerms.value_or(QString()));
        m_clientId = m_budget->clientId;
        m_prospectId = m_budget->prospectId;
        if (m_budget->validUntil)
            m_validUntil = *m_budget->validUntil;
    }
    connect(m_client, &FormDropDownModel::chosen, this, &BudgetCreateSheet::chooseClient);
    connect(m_prospect, &FormDropDownModel::chosen, this, &BudgetCreateSheet::chooseProspect);
    connect(m_lines, &BudgetLineDraftListModel::countChanged, this, &BudgetCreateSheet::linesChanged);
    // No form is loaded yet, so this puts the fallback texts on the fields; `takeSchema()` calls
    // it again with the form's own labels.
    takeLabels();
    m_tasks->launch([this] { return load(); });
}

BudgetCreateSheet::~BudgetCreateSheet()
{
    // The runner is a child object, deleted by the QObject destructor only after this body, so the
    // pointer is still valid here.
    m_runner->dispose();
}

QUrl BudgetCreateSheet::source()
{
    return qml_pages::budgets::BudgetCreateSheetPage();
}

ModalRequest BudgetCreateSheet::request(const AppContext &context, SessionData session,
                                        std::optional<qint64> initialClientId,
                                        std::optional<qint64> initialProspectId, std::optional<Budget> budget)
{
    // The model is created without a parent, so whoever takes the request must take ownership of
    // it.
    return {source(), new BudgetCreateSheet(context, std::move(session),
                                            BudgetsRepository(context.secureStorage, context.clock),
                                            initialClientId, initialProspectId, std::move(budget))};
}

QString BudgetCreateSheet::fieldLabel(const QString &key, const QString &fallback) const
{
    return schema() ? schema()->labelOr(key, fallback) : fallback;
}

QString BudgetCreateSheet::heading() const
{
    // An edit has its heading at once; a new budget's stays empty until the form is loaded.
    if (m_budget)
        return QStringLiteral("Editar presupuesto");
    return schema() ? schema()->title : QString();
}

QString BudgetCreateSheet::validityLabel() const
{
    return fieldLabel(QStringLiteral("valid_until"), QStringLiteral("Válido hasta"));
}

QString BudgetCreateSheet::validityText() const
{
    return dayText(m_validUntil);
}

QString BudgetCreateSheet::itemsLabel() const
{
    return fieldLabel(QStringLiteral("items"), QStringLiteral("Líneas"));
}

QString BudgetCreateSheet::submitLabel() const
{
    return schema() ? schema()->submitLabel : QStringLiteral("Guardar");
}

Json BudgetCreateSheet::defaultItem() const
{
    const std::optional<FinanceComposerField> items = schema() ? schema()->field(QStringLiteral("items"))
                                                               : std::nullopt;
    // `item` points into the local `items`, so the object is returned as a copy. A missing or
    // non-object default becomes an empty object, which `fromMap` turns into a blank line of
    // quantity 1.
    const Json *item = items ? json::member(items->raw, "default_item") : nullptr;
    return item && item->is_object() ? *item : Json::object();
}

std::vector<double> BudgetCreateSheet::taxRates() const
{
    const std::optional<FinanceComposerField> items = schema() ? schema()->field(QStringLiteral("items"))
                                                               : std::nullopt;
    const Json *rates = items ? json::member(items->raw, "tax_rates") : nullptr;
    std::vector<double> result;
    // Anything but a list offers no rates.
    if (!rates || !rates->is_array())
        return result;
    // An unreadable rate becomes 0 instead of being dropped, so the list keeps its length and
    // order.
    for (const Json &rate : *rates)
        result.push_back(finance_number::parse(json::text(rate)).value_or(0));
    return result;
}

void BudgetCreateSheet::takeLabels()
{
    m_title->setLabel(fieldLabel(QStringLiteral("title"), QStringLiteral("Título")));
    m_client->setLabel(fieldLabel(QStringLiteral("client_id"), QStringLiteral("Cliente (opcional)")));
    m_prospect->setLabel(fieldLabel(QStringLiteral("prospect_id"), QStringLiteral("Prospecto (opcional)")));
    m_description->setLabel(fieldLabel(QStringLiteral("description"), QStringLiteral("Notas")));
    m_footer->setLabel(fieldLabel(QStringLiteral("footer_terms"), QStringLiteral("Condiciones")));
}

// Requires a loaded form, since `schema()` is dereferenced unchecked; `load()` calls it only after
// storing one.
void BudgetCreateSheet::takeSchema()
{
    takeLabels();
    const FinanceComposerSchema &form = *schema();
    m_client->setOptions(
        finance_choice::referenceOptions(QStringLiteral("Sin cliente"), form.reference(QStringLiteral("clients"))));
    m_prospect->setOptions(finance_choice::referenceOptions(QStringLiteral("Sin prospecto"),
                                                            form.reference(QStringLiteral("prospects"))));
    // The options were just replaced, so the selections are set again from the stored ids.
    showChoices();
    // Form defaults are for new budgets only; an edit keeps its own conditions and validity. If
    // the form's day is missing or unreadable, the 15-day default stays.
    if (!m_budget) {
        m_footer->setText(json::textOf(form.defaults, "footer_terms"));
        if (const std::optional<IsoDateTime> day = IsoDateTime::parse(json::textOf(form.defaults, "valid_until"))) {
            m_validUntil = day->toDateTime();
            Q_EMIT validityChanged();
        }
    }
    const std::vector<double> rates = taxRates();
    // Lines left from an earlier load get the new rates but keep their typed texts and their own
    // tax rate.
    for (BudgetLineDraft *draft : m_lines->drafts())
        draft->setTaxRates(rates);
    // Lines are built only for an empty list, so loading again neither duplicates nor overwrites
    // them. An edited budget without items starts with one default line, like a new one.
    if (m_lines->count() == 0) {
        std::vector<BudgetLineDraft *> drafts;
        if (m_budget && !m_budget->items.empty()) {
            drafts.reserve(m_budget->items.size());
            for (const BudgetLine &line : m_budget->items)
                drafts.push_back(BudgetLineDraft::fromBudgetLine(line, rates, m_lines));
        } else {
            drafts.push_back(BudgetLineDraft::fromMap(defaultItem(), rates, m_lines));
        }
        m_lines->appendAll(std::move(drafts));
    }
}

// The stored ids decide what is selected; the drop-downs only mirror them. Call it after any
// change to an id or to the options.
void BudgetCreateSheet::showChoices()
{
    const std::vector<FinanceReference> none;
    m_client->setValue(
        finance_choice::shown(m_clientId, schema() ? schema()->reference(QStringLiteral("clients")) : none));
    m_prospect->setValue(
        finance_choice::shown(m_prospectId, schema() ? schema()->reference(QStringLiteral("prospects")) : none));
}

void BudgetCreateSheet::chooseClient(const QString &value)
{
    // The picked kind's id goes first and the other second, reversed in `chooseProspect`. Both
    // fields are then shown again, not just the one picked.
    finance_choice::choose(m_clientId, m_prospectId, value);
    showChoices();
}

void BudgetCreateSheet::chooseProspect(const QString &value)
{
    finance_choice::choose(m_prospectId, m_clientId, value);
    showChoices();
}

QCoro::Task<> BudgetCreateSheet::load()
{
    const QPointer<BudgetCreateSheet> self(this);
    // The ticket marks this load as the current one, and the signal after it lets the view show
    // the loading state.
    const auto ticket = m_schema.begin();
    Q_EMIT schemaChanged();
    std::optional<FinanceComposerSchema> loaded;
    QString failure;
    try {
        auto task = m_composer.load(m_session, QStringLiteral("budget"));
        loaded = co_await std::move(task);
    } catch (const std::exception &error) {
        failure = mobileMutationErrorMessage(error);
    }
    // The sheet may have been destroyed during the wait, so `self` is tested before any member is
    // touched. The ticket test drops the result of a load that a later one has replaced.
    if (!self || !m_schema.isCurrent(ticket))
        co_return;
    if (loaded) {
        // The form must be stored before `takeSchema()` runs, because that reads it back through
        // `schema()`.
        m_schema.finish(ticket, std::move(*loaded));
        takeSchema();
    } else {
        m_schema.fail(ticket, failure);
    }
    Q_EMIT schemaChanged();
}

void BudgetCreateSheet::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

QCoro::Task<> BudgetCreateSheet::save()
{
    // A second tap while a save is running ends here, so one press does not become two requests.
    if (!schema() || m_runner->busy())
        co_return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty())
        co_return;
    Json items = Json::array();
    for (const BudgetLineDraft *draft : m_lines->drafts()) {
        // One invalid line stops the whole save, before the saving state is set or anything is
        // sent.
        if (!draft->isValid())
            co_return;
        items.push_back(draft->toJson());
    }
    const QPointer<BudgetCreateSheet> self(this);
    BudgetDraftInput input{title,       m_description->text().trimmed(), m_footer->text().trimmed(), m_clientId,
                           m_prospectId, m_validUntil,                   std::move(items)};
    // The request works on copies, as the sheet can be closed while it runs; the lambda must not
    // capture `this`.
    const BudgetsRepository repository = m_repository;
    const SessionData session = m_session;
    const std::optional<qint64> editing = m_budget ? std::optional<qint64>(m_budget->id) : std::nullopt;
    setSaving(true);
    std::optional<Budget> saved;
    QString failure;
    try {
        // An edit updates the budget by its id. A creation goes through the submission object,
        // which gets the route and body and supplies the operation id for `createDraft`. The inner
        // lambda refers to the outer one's copies, so these have to outlive the task.
        auto running = m_runner->run([repository, session, editing, input, submission = m_submission]() {
            if (editing)
                return repository.updateDraft(session, *editing, input);
            return submission.submit(
                BudgetsRepository::createRoute(), BudgetsRepository::createBody(input),
                [&](const QString &id) { return repository.createDraft(session, input, id); });
        });
        saved = co_await std::move(running);
    } catch (const std::exception &error) {
        failure = mobileMutationErrorMessage(error);
    }
    // Covers success and failure alike: the error is kept as text above and shown only once the
    // sheet is known to exist.
    if (!self)
        co_return;
    // Reset before closing, since the sheet may not outlive `close`; for the same reason nothing
    // touches a member after it.
    setSaving(false);
    if (saved) {
        // The value travels as a `std::any` holding a `Budget`, so the receiver has to ask for
        // exactly that type.
        if (m_context.sheets)
            m_context.sheets->close(this, std::any(*saved));
        co_return;
    }
    if (!failure.isEmpty() && m_context.messenger)
        m_context.messenger->showMessage(failure);
}

QCoro::Task<> BudgetCreateSheet::pickValidityDay()
{
    if (!m_context.dialogs)
        co_return;
    const QPointer<BudgetCreateSheet> self(this);
    const QDate today = m_context.clock ? m_context.clock->now().toLocalTime().date() : QDate::currentDate();
    auto picking = pickDate(m_context.dialogs, {m_validUntil.date(), firstDay(), lastDay(), today});
    const std::optional<QDate> day = co_await std::move(picking);
    // Dismissing the picker yields no day and leaves the validity unchanged.
    if (!self || !day)
        co_return;
    // A picked day is stored as local midnight, dropping any time of day the earlier value had.
    m_validUntil = QDateTime(*day, QTime(0, 0), Qt::LocalTime);
    Q_EMIT validityChanged();
}

void BudgetCreateSheet::retry()
{
    m_tasks->launch([this] { return load(); });
}

void BudgetCreateSheet::addLine()
{
    // Without a form there is neither a default line nor a list of rates to build from.
    if (!schema())
        return;
    m_lines->append(BudgetLineDraft::fromMap(defaultItem(), taxRates(), m_lines));
}

void BudgetCreateSheet::removeLine(int row)
{
    // Refuses to remove the last line, so a loaded form keeps at least one.
    if (!linesRemovable())
        return;
    m_lines->remove(row);
}

void BudgetCreateSheet::pickValidity()
{
    m_tasks->launch([this] { return pickValidityDay(); });
}

void BudgetCreateSheet::submit()
{
    // The call returns at once and the task set runs the coroutine; `save()` makes all the checks
    // itself.
    m_tasks->launch([this] { return save(); });
}
