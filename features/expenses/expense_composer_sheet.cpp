/*
 * Edits a new or existing expense on a form described by the server and saves it as one input with
 * a list of lines. The constructor fills the fields from the expense, if there is one, and starts
 * load(); takeSchema() then brings labels, options and defaults. Until that form has arrived,
 * addLine() and save() do nothing. The chosen category, client and prospect live in members of the
 * sheet, which are what save() sends, while the drop-downs mirror them. A finished save closes the
 * sheet with the stored expense; a failed one leaves it open with a message.
 */
#include "expense_composer_sheet.h"
#include "qml_pages/vantelia_expenses.h"

#include "core/domain/finance_number.h"
#include "core/models/iso_date_time.h"
#include "core/presentation/date_picker_model.h"
#include "core/presentation/mobile_mutation_error_message.h"

#include <algorithm>
#include <cmath>

namespace {

/// A line object as the server takes it.
Json lineJson(const QString &title, const QString &category, double amount)
{
    Json line = Json::object();
    line["title"] = json::ss(title);
    line["category"] = json::ss(category);
    line["amount"] = amount;
    // The main line and the additional ones are both built here, so they share this currency.
    line["currency"] = "EUR";
    return line;
}

} // namespace

// --- ExpenseExtraLine

ExpenseExtraLine::ExpenseExtraLine(const QString &title, const QString &category, double amount,
                                   QObject *parent)
    : QObject(parent), m_title(new FormTextFieldModel(this)), m_amount(new FormTextFieldModel(this)),
      m_categoryField(new FormDropDownModel(this)), m_category(category)
{
    m_title->setLabel(QStringLiteral("Concepto"));
    m_title->setText(title);
    m_amount->setLabel(QStringLiteral("Importe"));
    m_amount->setText(finance_number::text(amount));
    m_categoryField->setLabel(QStringLiteral("Categoría"));
    m_categoryField->setValue(m_category);
    // The choice is kept in m_category, which toJson() sends, and written back so that the field
    // shows it.
    connect(m_categoryField, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_category = value;
        m_categoryField->setValue(value);
    });
}

ExpenseExtraLine *ExpenseExtraLine::fromMap(const Json &object, QObject *parent)
{
    const std::optional<QString> category = json::optionalTextOf(object, "category");
    return new ExpenseExtraLine(json::textOf(object, "title"), category.value_or(QStringLiteral("General")),
                                expense_text::amount(json::textOf(object, "amount")), parent);
}

ExpenseExtraLine *ExpenseExtraLine::fromLine(const ExpenseLine &line, QObject *parent)
{
    return new ExpenseExtraLine(line.title, line.category, line.amount, parent);
}

void ExpenseExtraLine::setCategoryOptions(QList<ChoiceOption> options)
{
    m_categoryField->setOptions(std::move(options));
    // Set again after the options so that the field can match it against the new list. m_category
    // does not change, so a category that is not offered is still sent.
    m_categoryField->setValue(m_category);
}

bool ExpenseExtraLine::isValid() const
{
    // toJson() trims the title and reads the amount with the same calls, so what is checked here
    // is what gets sent. A title of spaces trims to nothing and fails.
    return !m_title->text().trimmed().isEmpty() && finance_number::readTyped(m_amount->text(), 0) > 0;
}

Json ExpenseExtraLine::toJson() const
{
    return lineJson(m_title->text().trimmed(), m_category, finance_number::readTyped(m_amount->text(), 0));
}

// --- ExpenseExtraLineListModel

int ExpenseExtraLineListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a line, and lines have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ExpenseExtraLineListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked first because at() uses vector::at, which throws when out of range.
    if (!index.isValid() || index.row() < 0 || index.row() >= count() || role != LineRole)
        return {};
    return QVariant::fromValue(static_cast<QObject *>(at(index.row())));
}

QHash<int, QByteArray> ExpenseExtraLineListModel::roleNames() const
{
    return {{LineRole, "line"}};
}

void ExpenseExtraLineListModel::append(std::vector<ExpenseExtraLine *> lines)
{
    // The range below is inclusive: 3 lines added to 2 announce rows 2 to 4. An empty vector would
    // put the last row before the first, which Qt does not accept.
    if (lines.empty())
        return;
    beginInsertRows({}, count(), count() + int(lines.size()) - 1);
    for (ExpenseExtraLine *line : lines) {
        line->setParent(this);
        m_lines.push_back(line);
    }
    endInsertRows();
    Q_EMIT countChanged();
}

void ExpenseExtraLineListModel::remove(const ExpenseExtraLine *line)
{
    // Lines are matched by pointer, so one that is not in the list is ignored without any signal.
    const auto found = std::find(m_lines.begin(), m_lines.end(), line);
    if (found == m_lines.end())
        return;
    const int row = int(found - m_lines.begin());
    beginRemoveRows({}, row, row);
    // The pointer is taken before erase(), which invalidates the iterator.
    ExpenseExtraLine *removed = *found;
    m_lines.erase(found);
    endRemoveRows();
    // A card may still be bound to it until the view has caught up.
    removed->deleteLater();
    Q_EMIT countChanged();
}

// --- ExpenseComposerSheet

ExpenseComposerSheet::ExpenseComposerSheet(AppContext context, SessionData session,
                                           ExpensesRepository repository, std::optional<Expense> expense,
                                           QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_repository(std::move(repository)), m_composer(m_context.secureStorage, m_context.clock),
      m_expense(std::move(expense)), m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this)),
      m_title(new FormTextFieldModel(this)), m_categoryField(new FormDropDownModel(this)),
      m_amount(new FormTextFieldModel(this)), m_client(new FormDropDownModel(this)),
      m_prospect(new FormDropDownModel(this)), m_notes(new FormTextFieldModel(this)),
      m_lines(new ExpenseExtraLineListModel(this))
{
    m_notes->setLines(3);
    const QDateTime now =
        m_context.clock ? m_context.clock->now().toLocalTime() : QDateTime::currentDateTime();
    // A starting value: a valid date of the edited expense replaces it below, and for a new
    // expense takeSchema() may put the form's default day in its place.
    m_date = now;
    if (m_expense) {
        m_title->setText(m_expense->title);
        m_notes->setText(m_expense->description.value_or(QString()));
        m_category = m_expense->category;
        m_clientId = m_expense->clientId;
        m_prospectId = m_expense->prospectId;
        if (m_expense->expenseDate && m_expense->expenseDate->isValid())
            m_date = *m_expense->expenseDate;
        m_amount->setText(amountText(m_expense->amount));
        // The first line is the main fields; the others are edited one by one.
        std::vector<ExpenseExtraLine *> extra;
        // Lines A, B and C give the additional lines B and C. With one line or none the loop does
        // not run, and append() ignores the empty vector.
        for (std::size_t i = 1; i < m_expense->lines.size(); ++i)
            extra.push_back(ExpenseExtraLine::fromLine(m_expense->lines[i], m_lines));
        m_lines->append(std::move(extra));
    }
    connect(m_categoryField, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_category = value;
        m_categoryField->setValue(value);
    });
    connect(m_client, &FormDropDownModel::chosen, this, &ExpenseComposerSheet::chooseClient);
    connect(m_prospect, &FormDropDownModel::chosen, this, &ExpenseComposerSheet::chooseProspect);
    // Launched once the fields are filled and connected, since takeSchema() relies on what they
    // and the members already hold.
    m_tasks->launch([this] { return load(); });
}

ExpenseComposerSheet::~ExpenseComposerSheet()
{
    // Runs while the sheet's members still exist; the runner itself is a child and is deleted
    // later, by the QObject destructor.
    m_runner->dispose();
}

QUrl ExpenseComposerSheet::source()
{
    return qml_pages::expenses::ExpenseComposerSheetPage();
}

ModalRequest ExpenseComposerSheet::request(const AppContext &context, SessionData session,
                                           ExpensesRepository repository, std::optional<Expense> expense)
{
    return {source(),
            new ExpenseComposerSheet(context, std::move(session), std::move(repository), std::move(expense))};
}

QString ExpenseComposerSheet::amountText(double value)
{
    // Infinity and NaN have no usable text. The "0.00" shown instead is refused by save() until a
    // real amount is typed.
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    if (value == 0)
        value = 0; // no "-0.00"
    const QString cents = QString::number(value, 'f', 2);
    // 12.5 becomes "12.50", which reads back as 12.5 and is kept. 12.504 also becomes "12.50", but
    // that no longer equals the value, so the longer text is used.
    return cents.toDouble() == value ? cents : finance_number::text(value);
}

QString ExpenseComposerSheet::fieldLabel(const QString &key, const QString &fallback) const
{
    // The labels depend on the load: before the form is there the fallback is used, which is why
    // dateTitle is announced with schemaChanged.
    return schema() ? schema()->labelOr(key, fallback) : fallback;
}

QString ExpenseComposerSheet::heading() const
{
    if (m_expense)
        return QStringLiteral("Editar gasto");
    return schema() ? schema()->title : QString();
}

QString ExpenseComposerSheet::dateTitle() const
{
    return fieldLabel(QStringLiteral("expense_date"), QStringLiteral("Fecha"));
}

QString ExpenseComposerSheet::dateText() const
{
    return expense_text::dateLabel(m_date);
}

QString ExpenseComposerSheet::submitLabel() const
{
    return schema() ? schema()->submitLabel : QStringLiteral("Guardar");
}

QList<ChoiceOption> ExpenseComposerSheet::categoryOptions() const
{
    QList<ChoiceOption> options;
    // No form yet and a form without a "category" field both end in an empty list.
    const std::optional<FinanceComposerField> field =
        schema() ? schema()->field(QStringLiteral("category")) : std::nullopt;
    if (field) {
        for (const FinanceOption &option : field->options)
            options.append({option.value, option.label, {}});
    }
    return options;
}

void ExpenseComposerSheet::takeSchema()
{
    // Dereferences the optional form, so this may run only after m_schema.finish(), as load()
    // does.
    const FinanceComposerSchema &form = *schema();
    m_title->setLabel(fieldLabel(QStringLiteral("title"), QStringLiteral("Concepto")));
    m_categoryField->setLabel(fieldLabel(QStringLiteral("category"), QStringLiteral("Categoría")));
    m_amount->setLabel(fieldLabel(QStringLiteral("amount"), QStringLiteral("Importe")));
    m_client->setLabel(fieldLabel(QStringLiteral("client_id"), QStringLiteral("Cliente (opcional)")));
    m_prospect->setLabel(fieldLabel(QStringLiteral("prospect_id"), QStringLiteral("Prospecto (opcional)")));
    m_notes->setLabel(fieldLabel(QStringLiteral("description"), QStringLiteral("Notas")));

    // A category already held, from the edited expense or an earlier choice, is kept. After this
    // step m_category has a value, which the dereference below needs.
    if (!m_category)
        m_category = json::optionalTextOf(form.defaults, "category").value_or(QStringLiteral("General"));
    const QList<ChoiceOption> categories = categoryOptions();
    m_categoryField->setOptions(categories);
    m_categoryField->setValue(*m_category);
    // Lines taken from an edited expense were created before the form arrived and so have had no
    // options until now.
    for (ExpenseExtraLine *line : m_lines->lines())
        line->setCategoryOptions(categories);

    m_client->setOptions(finance_choice::referenceOptions(QStringLiteral("Sin cliente"),
                                                          form.reference(QStringLiteral("clients"))));
    m_prospect->setOptions(finance_choice::referenceOptions(QStringLiteral("Sin prospecto"),
                                                            form.reference(QStringLiteral("prospects"))));
    showChoices();

    // An edit keeps its own day. For a new expense, a default that cannot be parsed leaves the
    // current day in place.
    if (!m_expense) {
        if (const std::optional<IsoDateTime> day =
                IsoDateTime::parse(json::textOf(form.defaults, "expense_date"))) {
            m_date = day->toDateTime();
            Q_EMIT dateChanged();
        }
    }
}

void ExpenseComposerSheet::showChoices()
{
    // Before the form is loaded the ids are looked up in this empty list, so the same code serves
    // both states.
    const std::vector<FinanceReference> none;
    m_client->setValue(
        finance_choice::shown(m_clientId, schema() ? schema()->reference(QStringLiteral("clients")) : none));
    m_prospect->setValue(finance_choice::shown(
        m_prospectId, schema() ? schema()->reference(QStringLiteral("prospects")) : none));
}

void ExpenseComposerSheet::chooseClient(const QString &value)
{
    // The id being set goes first and the other one second. Both fields are then refreshed,
    // because the choice may affect either id.
    finance_choice::choose(m_clientId, m_prospectId, value);
    showChoices();
}

void ExpenseComposerSheet::chooseProspect(const QString &value)
{
    finance_choice::choose(m_prospectId, m_clientId, value);
    showChoices();
}

QCoro::Task<> ExpenseComposerSheet::load()
{
    const QPointer<ExpenseComposerSheet> self(this);
    const auto ticket = m_schema.begin();
    // Sent before the await so that the page shows the spinner while the form is on its way.
    Q_EMIT schemaChanged();
    std::optional<FinanceComposerSchema> loaded;
    try {
        auto task = m_composer.load(m_session, QStringLiteral("expense"));
        loaded = co_await std::move(task);
    } catch (...) {
        // Only "Reintentar" is shown, whatever went wrong.
    }
    // self comes first because m_schema is gone with the sheet. A load replaced by a newer one
    // leaves quietly, and the newer one reports the outcome.
    if (!self || !m_schema.isCurrent(ticket))
        co_return;
    if (loaded) {
        // The form is stored first because takeSchema() reads it through schema(). schemaChanged
        // follows at the end, when labels, options and values agree.
        m_schema.finish(ticket, std::move(*loaded));
        takeSchema();
    } else {
        m_schema.fail(ticket, QString());
    }
    Q_EMIT schemaChanged();
}

void ExpenseComposerSheet::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

QCoro::Task<> ExpenseComposerSheet::save()
{
    // While a save runs the runner would refuse this one anyway; returning here keeps the
    // saving flag of the running one.
    if (!schema() || m_runner->busy())
        co_return;
    const QString title = m_title->text().trimmed();
    QString typed = m_amount->text();
    // A comma is accepted as the decimal sign: "12,50" is parsed as "12.50".
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> amount = finance_number::parse(typed);
    if (title.isEmpty() || !amount || *amount <= 0 || !m_category)
        co_return;
    // The main fields go in as the first line, the one the constructor leaves out of the
    // additional lines when an expense is edited.
    Json lines = Json::array({lineJson(title, *m_category, *amount)});
    for (const ExpenseExtraLine *line : m_lines->lines()) {
        // One invalid additional line stops the whole save, before anything is sent or the saving
        // flag is touched.
        if (!line->isValid())
            co_return;
        lines.push_back(line->toJson());
    }
    const QPointer<ExpenseComposerSheet> self(this);
    ExpenseInput input;
    input.title = title;
    input.category = *m_category;
    input.amount = *amount;
    input.expenseDate = m_date;
    input.description = m_notes->text().trimmed();
    input.clientId = m_clientId;
    input.prospectId = m_prospectId;
    input.lines = std::move(lines);
    // The operation works on copies, so it does not reach into the sheet, which may be closed
    // while the request runs.
    const ExpensesRepository repository = m_repository;
    const SessionData session = m_session;
    const std::optional<Expense> existing = m_expense;
    // Set after the checks, so refused input does not flash the saving state.
    setSaving(true);
    std::optional<Expense> saved;
    std::optional<QString> failure;
    try {
        // submit() receives the path and body of the request and gives its callback the id that
        // repository.save() sends along.
        auto running = m_runner->run([repository, session, existing, input, submission = m_submission]() {
            return submission.submit(
                ExpensesRepository::savePath(existing), ExpensesRepository::saveBody(input),
                [&](const QString &id) { return repository.save(session, existing, input, id); });
        });
        saved = co_await std::move(running);
    } catch (const std::exception &error) {
        failure = mobileMutationErrorMessage(error);
    }
    // If the sheet was destroyed during the save, its flag, host and messenger must not be
    // touched.
    if (!self)
        co_return;
    setSaving(false);
    if (saved) {
        // The any holds an Expense and not the optional around it, since std::any_cast needs the
        // exact type the caller asks for.
        if (m_context.sheets)
            m_context.sheets->close(this, std::any(*saved));
        co_return;
    }
    // The sheet stays open with everything typed, so the user can submit again.
    if (failure && m_context.messenger)
        m_context.messenger->showMessage(*failure);
}

QCoro::Task<> ExpenseComposerSheet::pickDay()
{
    if (!m_context.dialogs)
        co_return;
    const QPointer<ExpenseComposerSheet> self(this);
    const QDate today = m_context.clock ? m_context.clock->now().toLocalTime().date() : QDate::currentDate();
    // The leading :: is needed because the member pickDate() hides the free function of that name.
    auto picking = ::pickDate(m_context.dialogs, {m_date.date(), firstDay(), lastDay(), today});
    const std::optional<QDate> day = co_await std::move(picking);
    // Closing the picker without a day leaves the date as it was.
    if (!self || !day)
        co_return;
    // The picked day is stored as local midnight, so the time of day that m_date held before is
    // dropped.
    m_date = QDateTime(*day, QTime(0, 0), Qt::LocalTime);
    Q_EMIT dateChanged();
}

void ExpenseComposerSheet::retry()
{
    m_tasks->launch([this] { return load(); });
}

void ExpenseComposerSheet::addLine()
{
    if (!schema() || !canAddLines())
        return;
    const std::optional<FinanceComposerField> field = schema()->field(QStringLiteral("lines"));
    // The item points into field->raw, so the local field has to stay alive until fromMap() has
    // read it. Without a default object the line starts with no title, "General" and 0, and blocks
    // saving until it is filled in or removed.
    const Json *item = field ? json::member(field->raw, "default_item") : nullptr;
    ExpenseExtraLine *line =
        ExpenseExtraLine::fromMap(item && item->is_object() ? *item : Json::object(), m_lines);
    // takeSchema() gave options just to the lines that existed then, so a later one gets them
    // here.
    line->setCategoryOptions(categoryOptions());
    m_lines->append({line});
}

void ExpenseComposerSheet::removeLine(ExpenseExtraLine *line)
{
    m_lines->remove(line);
}

void ExpenseComposerSheet::pickDate()
{
    m_tasks->launch([this] { return pickDay(); });
}

void ExpenseComposerSheet::submit()
{
    // A second tap during a save still starts a task, which save() ends at its busy check.
    m_tasks->launch([this] { return save(); });
}
