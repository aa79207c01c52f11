#pragma once

#include "core/domain/invoices_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One editable line of the draft form: description, quantity and unit price (or unit
/// difference, in a rectification), as typed.
class InvoiceDraftLine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the draft form")
    Q_PROPERTY(FormTextFieldModel *description READ description CONSTANT)
    Q_PROPERTY(FormTextFieldModel *quantity READ quantity CONSTANT)
    Q_PROPERTY(FormTextFieldModel *price READ price CONSTANT)

public:
    /// A new line (empty description, quantity "1", no price), or one made from `initial`.
    InvoiceDraftLine(bool rectification, const std::optional<FiscalInvoiceLine> &initial, QObject *parent = nullptr);

    [[nodiscard]] FormTextFieldModel *description() const { return m_description; }
    [[nodiscard]] FormTextFieldModel *quantity() const { return m_quantity; }
    [[nodiscard]] FormTextFieldModel *price() const { return m_price; }
    /// The typed quantity and price as numbers (0 when no number), read once per change so a
    /// keystroke's estimate does not read every line's text again.
    [[nodiscard]] const Decimal &quantityValue() const { return m_quantityValue; }
    [[nodiscard]] const Decimal &priceValue() const { return m_priceValue; }

Q_SIGNALS:
    /// Quantity or price changed: the estimate is due again.
    void amountsChanged();

private:
    void readAmounts();

    FormTextFieldModel *m_description;
    FormTextFieldModel *m_quantity;
    FormTextFieldModel *m_price;
    Decimal m_quantityValue;
    Decimal m_priceValue;
};

/// One card of the form's line list.
struct InvoiceDraftLineRow
{
    /// Unique for the form's lifetime: a removed line's card goes with it.
    int serial = 0;
    QPointer<InvoiceDraftLine> line;
    bool removable = false;

    [[nodiscard]] int key() const { return serial; }
    static const RowRoles<InvoiceDraftLineRow> &roles();
    bool operator==(const InvoiceDraftLineRow &) const = default;
};

/// The form's lines. Roles: `line` (its `InvoiceDraftLine`), `removable` (more than one is left).
class InvoiceDraftLineListModel : public VANTELIA_ROW_LIST_MODEL(InvoiceDraftLineRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the draft form")

public:
    enum Role { LineRole = firstRole, RemovableRole };
    using RowListModel::RowListModel;
};

/// The form's fixed texts.
struct InvoiceDraftFormLabels
{
    Q_GADGET
    QML_VALUE_TYPE(invoiceDraftFormLabels)
    Q_PROPERTY(QString loadingClients MEMBER loadingClients CONSTANT)
    Q_PROPERTY(QString clientsFailed MEMBER clientsFailed CONSTANT)
    Q_PROPERTY(QString linesHeading MEMBER linesHeading CONSTANT)
    Q_PROPERTY(QString addLine MEMBER addLine CONSTANT)
    Q_PROPERTY(QString removeLine MEMBER removeLine CONSTANT)
    Q_PROPERTY(QString reasonNote MEMBER reasonNote CONSTANT)
    Q_PROPERTY(QString date MEMBER date CONSTANT)
    Q_PROPERTY(QString base MEMBER base CONSTANT)
    Q_PROPERTY(QString total MEMBER total CONSTANT)
    Q_PROPERTY(QString save MEMBER save CONSTANT)
    Q_PROPERTY(QString saving MEMBER saving CONSTANT)

public:
    QString loadingClients = QStringLiteral("Cliente del CRM");
    QString clientsFailed =
        QStringLiteral("No se pudo cargar la agenda del CRM. Puedes continuar con un cliente manual.");
    QString linesHeading = QStringLiteral("Líneas");
    QString addLine = QStringLiteral("Añadir");
    QString removeLine = QStringLiteral("Eliminar línea");
    QString reasonNote = QStringLiteral("Se conserva en el borrador; la emisión debe validarlo en el CRM.");
    QString date = QStringLiteral("Fecha");
    QString base = QStringLiteral("Base estimada");
    QString total = QStringLiteral("Total estimado");
    QString save = QStringLiteral("Guardar borrador");
    QString saving = QStringLiteral("Guardando...");
};

/// The draft form: a new invoice draft, or an edit of a draft (a rectification draft among
/// them). It estimates base and total as the user types, checks the input and saves through
/// the repository; it closes with the saved `FiscalInvoice`, or nothing when left. Amounts are
/// summed as exact decimals, so typed cents never pick up binary rounding.
class InvoiceDraftForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the invoices section and the invoice detail")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    /// Editing a rectification draft: reason fields and signed unit differences.
    Q_PROPERTY(bool rectification READ rectification CONSTANT)
    Q_PROPERTY(InvoiceDraftFormLabels labels READ labels CONSTANT)
    /// "loading", "failed" or "loaded".
    Q_PROPERTY(QString clientState READ clientState NOTIFY clientsChanged)
    Q_PROPERTY(FormDropDownModel *clientPicker READ clientPicker CONSTANT)
    Q_PROPERTY(FormTextFieldModel *customerName READ customerName CONSTANT)
    Q_PROPERTY(FormTextFieldModel *customerTaxId READ customerTaxId CONSTANT)
    Q_PROPERTY(FormTextFieldModel *concept READ conceptField CONSTANT)
    Q_PROPERTY(InvoiceDraftLineListModel *lines READ lines CONSTANT)
    /// "Precio unitario", or "Diferencia unitaria" in a rectification.
    Q_PROPERTY(QString priceLabel READ priceLabel CONSTANT)
    Q_PROPERTY(FormDropDownModel *reasonCode READ reasonCode CONSTANT)
    Q_PROPERTY(FormTextFieldModel *reasonDescription READ reasonDescription CONSTANT)
    Q_PROPERTY(FormTextFieldModel *taxRate READ taxRate CONSTANT)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY dateChanged)
    Q_PROPERTY(QString baseText READ baseText NOTIFY estimateChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY estimateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    InvoiceDraftForm(AppContext context, SessionData session, std::optional<FiscalInvoice> invoice,
                     QObject *parent = nullptr);
    ~InvoiceDraftForm() override;

    [[nodiscard]] static QUrl source();
    /// The form as the sheet host shows it; the host owns the model.
    [[nodiscard]] static ModalRequest request(const AppContext &context, SessionData session,
                                              std::optional<FiscalInvoice> invoice);

    /// The first and last days the date picker offers.
    [[nodiscard]] static QDate firstDay() { return QDate(2020, 1, 1); }
    [[nodiscard]] static QDate lastDay() { return QDate(2100, 1, 1); }
    /// Most characters of the reason description.
    static constexpr int reasonLimit = 500;

    [[nodiscard]] QString heading() const;
    [[nodiscard]] QString intro() const;
    [[nodiscard]] bool rectification() const { return m_rectification; }
    [[nodiscard]] static InvoiceDraftFormLabels labels() { return {}; }
    [[nodiscard]] QString clientState() const { return m_clientState; }
    [[nodiscard]] FormDropDownModel *clientPicker() const { return m_clientPicker; }
    [[nodiscard]] FormTextFieldModel *customerName() const { return m_customerName; }
    [[nodiscard]] FormTextFieldModel *customerTaxId() const { return m_customerTaxId; }
    [[nodiscard]] FormTextFieldModel *conceptField() const { return m_concept; }
    [[nodiscard]] InvoiceDraftLineListModel *lines() const { return m_lineList; }
    [[nodiscard]] QString priceLabel() const;
    [[nodiscard]] FormDropDownModel *reasonCode() const { return m_reasonCode; }
    [[nodiscard]] FormTextFieldModel *reasonDescription() const { return m_reasonDescription; }
    [[nodiscard]] FormTextFieldModel *taxRate() const { return m_taxRate; }
    [[nodiscard]] QString dateLabel() const;
    [[nodiscard]] QString baseText() const { return m_baseText; }
    [[nodiscard]] QString totalText() const { return m_totalText; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] const std::optional<qint64> &linkedClientId() const { return m_clientId; }
    [[nodiscard]] const QDateTime &issueDate() const { return m_issueDate; }
    [[nodiscard]] InvoiceDraftLine *lineAt(int row) const;
    [[nodiscard]] int lineCount() const { return int(m_lines.size()); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] MobileMutationRunner *runner() const { return m_runner; }
    /// The day the date picker opens on (the issue date, inside the picker's range).
    [[nodiscard]] QDate pickerDay() const;

    /// Loads the client picker's list (once, when the form opens).
    QCoro::Task<> loadClients();
    QCoro::Task<> pickIssueDate();
    /// Checks the input and saves; closes the form with the saved draft.
    QCoro::Task<> save();

    /// "Añadir".
    Q_INVOKABLE void addLine();
    /// The line's remove button; the last line stays.
    Q_INVOKABLE void removeLine(int row);
    Q_INVOKABLE void pickDate();
    /// "Guardar borrador".
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void clientsChanged();
    void dateChanged();
    void estimateChanged();
    void savingChanged();

private:
    void append(const std::optional<FiscalInvoiceLine> &initial);
    void showLines();
    void recompute();
    void chooseClient(const QString &value);
    void setSaving(bool saving);
    void showSnack(const QString &text);
    [[nodiscard]] QCoro::Task<FiscalInvoice> persist(InvoiceDraftInput draft, QString reasonCode,
                                                    QString reasonDescription) const;

    AppContext m_context;
    SessionData m_session;
    std::optional<FiscalInvoice> m_invoice;
    bool m_rectification = false;
    InvoicesRepository m_repository;
    SubmissionOperationId m_creation;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    FormDropDownModel *m_clientPicker;
    FormTextFieldModel *m_customerName;
    FormTextFieldModel *m_customerTaxId;
    FormTextFieldModel *m_concept;
    FormDropDownModel *m_reasonCode;
    FormTextFieldModel *m_reasonDescription;
    FormTextFieldModel *m_taxRate;
    InvoiceDraftLineListModel *m_lineList;
    std::vector<InvoiceDraftLine *> m_lines;
    std::vector<int> m_serials;
    int m_nextSerial = 0;
    QString m_clientState = QStringLiteral("loading");
    std::vector<FiscalClient> m_clients;
    std::optional<qint64> m_clientId;
    QDateTime m_issueDate;
    QString m_baseText;
    QString m_totalText;
    bool m_saving = false;
};
