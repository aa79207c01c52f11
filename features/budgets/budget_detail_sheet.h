#pragma once

#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/services/budgets_repository.h"
#include "core/widgets/form_text_field.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// One line of the detail.
struct BudgetLineRow
{
    BudgetLine line;
    QString currency;
    int position = 0;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<BudgetLineRow> &roles();
    bool operator==(const BudgetLineRow &) const = default;
};

/// The lines of the detail. Roles: `concept`, `quantityText` ("3.0 x 12,50 EUR"), `total`.
class BudgetLineListModel : public VANTELIA_ROW_LIST_MODEL(BudgetLineRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its sheet")

public:
    enum Role { ConceptRole = firstRole, QuantityTextRole, TotalRole };
    using RowListModel::RowListModel;
};

/// What the send dialog closed with: the trimmed texts.
struct BudgetSendValues
{
    QString email;
    QString subject;
    QString message;
};

/// The send dialog: recipient, subject and message, and its two actions.
class BudgetSendDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the budget detail")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(FormTextFieldModel *email READ email CONSTANT)
    Q_PROPERTY(FormTextFieldModel *subject READ subject CONSTANT)
    Q_PROPERTY(FormTextFieldModel *message READ message CONSTANT)

public:
    BudgetSendDialog(bool resend, const BudgetSendValues &start, ModalHost *host, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString confirmLabel() const { return m_confirm; }
    [[nodiscard]] FormTextFieldModel *email() const { return m_email; }
    [[nodiscard]] FormTextFieldModel *subject() const { return m_subject; }
    [[nodiscard]] FormTextFieldModel *message() const { return m_message; }

    /// "Enviar" / "Reenviar": closes with the three trimmed texts.
    Q_INVOKABLE void confirm();
    /// "Cancelar": closes without a value.
    Q_INVOKABLE void cancel();

private:
    QPointer<ModalHost> m_host;
    QString m_title;
    QString m_confirm;
    FormTextFieldModel *m_email;
    FormTextFieldModel *m_subject;
    FormTextFieldModel *m_message;
};

/// How a detail is opened: the tab lets write rights send and edit drafts and offers
/// "Reintentar" on a failed load; a contact's profile may send but never edit, and shows the
/// failure's own message.
struct BudgetDetailOptions
{
    bool canSend = false;
    /// Editing is offered for drafts only.
    bool canEditDrafts = false;
    bool showsFailureMessage = false;
};

/// The budget detail sheet: it loads the budget once per opening, then shows its lines and
/// total and offers the PDF, sending by e-mail and editing. It closes with the budget it shows
/// ("Editar presupuesto") or with the one a send returned; any other close gives nothing.
class BudgetDetailSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the budgets section and the profiles")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY budgetChanged)
    /// The text under a failed load (the fixed one, or the failure's own for the profiles).
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY budgetChanged)
    Q_PROPERTY(bool retryable READ retryable CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY budgetChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY budgetChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY budgetChanged)
    /// Trimmed; empty: not shown.
    Q_PROPERTY(QString description READ description NOTIFY budgetChanged)
    Q_PROPERTY(BudgetLineListModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString total READ total NOTIFY budgetChanged)
    Q_PROPERTY(QColor totalColor READ totalColor CONSTANT)
    /// The send button and its label ("Enviar presupuesto" / "Reenviar presupuesto").
    Q_PROPERTY(bool sendVisible READ sendVisible NOTIFY budgetChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY budgetChanged)
    Q_PROPERTY(bool editVisible READ editVisible NOTIFY budgetChanged)
    Q_PROPERTY(MobileMutationRunner *sending READ sending CONSTANT)
    Q_PROPERTY(MobileMutationRunner *sharing READ sharing CONSTANT)

public:
    BudgetDetailSheet(AppContext context, SessionData session, qint64 budgetId, BudgetDetailOptions options,
                      QObject *parent = nullptr);
    ~BudgetDetailSheet() override;

    [[nodiscard]] static QUrl source();
    /// The sheet as a modal request for the sheet host.
    [[nodiscard]] static ModalRequest request(AppContext context, SessionData session, qint64 budgetId,
                                              BudgetDetailOptions options);

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] QString failureMessage() const;
    [[nodiscard]] bool retryable() const { return !m_options.showsFailureMessage; }
    [[nodiscard]] const std::optional<Budget> &budget() const { return m_load.value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString statusLabel() const;
    [[nodiscard]] QColor statusColor() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] BudgetLineListModel *lines() const { return m_lines; }
    [[nodiscard]] QString total() const;
    [[nodiscard]] static QColor totalColor();
    [[nodiscard]] bool sendVisible() const;
    [[nodiscard]] QString sendLabel() const;
    [[nodiscard]] bool editVisible() const;
    [[nodiscard]] MobileMutationRunner *sending() const { return m_sending; }
    [[nodiscard]] MobileMutationRunner *sharing() const { return m_sharing; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The file a budget's PDF is shared as.
    [[nodiscard]] static QString pdfFileName(qint64 id);

    /// Requests the budget (again); ends when that request ends.
    QCoro::Task<> load();
    /// The send flow, guarded: a second start while one runs does nothing. `start` fills the
    /// dialog (the failed attempt's texts on "Reintentar"); none: what was sent while its
    /// outcome is unknown, else the budget's own.
    QCoro::Task<> send(std::optional<BudgetSendValues> start = std::nullopt);
    /// Downloads, writes and shares the PDF, guarded like `send`.
    QCoro::Task<> sharePdf();

    Q_INVOKABLE void retry();
    Q_INVOKABLE void startSend();
    Q_INVOKABLE void startShare();
    /// "Editar presupuesto": closes with the budget shown.
    Q_INVOKABLE void editBudget();

Q_SIGNALS:
    void budgetChanged();
    /// A send ended without an answer that it was made: the tenant may have sent it all the same.
    void sendFailed();

private:
    QCoro::Task<> runSend(std::optional<BudgetSendValues> start);
    QCoro::Task<> runShare();
    [[nodiscard]] bool shown() const;
    void showSnack(const QString &text);

    AppContext m_context;
    SessionData m_session;
    qint64 m_id;
    BudgetDetailOptions m_options;
    BudgetsRepository m_repository;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    BudgetLineListModel *m_lines;
    MobileMutationRunner *m_sending;
    MobileMutationRunner *m_sharing;
    PendingLoad<Budget> m_load;
};

/// The sheet of a budget that still waits in the outbox: its title, local state and total.
class BudgetLocalSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the budgets section")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    /// Held for review: the description wears the error colour.
    Q_PROPERTY(bool requiresReview READ requiresReview CONSTANT)
    Q_PROPERTY(QString total READ total CONSTANT)

public:
    BudgetLocalSheet(const Budget &budget, const Clock &clock, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] bool requiresReview() const { return m_review; }
    [[nodiscard]] QString total() const { return m_total; }

private:
    QString m_title;
    QString m_description;
    bool m_review = false;
    QString m_total;
};
