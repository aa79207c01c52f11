#pragma once

#include "core/domain/invoices_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// One line of the invoice detail.
struct InvoiceLineRow
{
    int position = 0;
    QString title;
    /// "2.00 × 12,50 EUR".
    QString subtitle;
    QString total;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<InvoiceLineRow> &roles();
    bool operator==(const InvoiceLineRow &) const = default;
};

/// The lines of the detail. Roles: `title`, `subtitle`, `total`.
class InvoiceLineListModel : public VANTELIA_ROW_LIST_MODEL(InvoiceLineRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its sheet")

public:
    enum Role { TitleRole = firstRole, SubtitleRole, TotalRole };
    using RowListModel::RowListModel;
};

/// "Crear rectificativa": closes with true on "Crear borrador", with nothing on "Cancelar".
class InvoiceRectificationDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the invoice detail")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit InvoiceRectificationDialog(ModalHost *host, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] static QString title() { return QStringLiteral("Crear rectificativa"); }
    [[nodiscard]] static QString message();

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

private:
    QPointer<ModalHost> m_host;
};

/// The detail sheet of one fiscal invoice: loads it once per opening, shows its chips, fields,
/// lines and totals, and, with the right to write, edits a draft in the draft form or asks the
/// server for an R4 rectification draft of an issued invoice, after which it closes.
class InvoiceDetailSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the invoices section")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY invoiceChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY invoiceChanged)
    /// "Rectificativa R4", "Borrador" or "Emitida", and its colour.
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY invoiceChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY invoiceChanged)
    /// The fiscal label; empty: no chip.
    Q_PROPERTY(QString fiscalLabel READ fiscalLabel NOTIFY invoiceChanged)
    /// The fields shown, in order: maps of `label` and `value`.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY invoiceChanged)
    Q_PROPERTY(InvoiceLineListModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString subtotal READ subtotal NOTIFY invoiceChanged)
    Q_PROPERTY(QString tax READ tax NOTIFY invoiceChanged)
    Q_PROPERTY(QString total READ total NOTIFY invoiceChanged)
    /// The action button: "edit", "rectify" or "" (none).
    Q_PROPERTY(QString action READ action NOTIFY invoiceChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY busyChanged)
    Q_PROPERTY(QString actionIcon READ actionIcon NOTIFY invoiceChanged)
    /// The draft form is open or a rectification request runs: the button is disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    InvoiceDetailSheet(AppContext context, SessionData session, FiscalInvoice invoice, bool canWrite,
                       QObject *parent = nullptr);
    ~InvoiceDetailSheet() override;

    [[nodiscard]] static QUrl source();
    [[nodiscard]] static ModalRequest request(AppContext context, SessionData session, FiscalInvoice invoice,
                                              bool canWrite);

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] const std::optional<FiscalInvoice> &invoice() const { return m_invoice; }
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QString kindLabel() const;
    [[nodiscard]] QColor statusColor() const;
    [[nodiscard]] QString fiscalLabel() const;
    [[nodiscard]] QVariantList fields() const;
    [[nodiscard]] InvoiceLineListModel *lines() const { return m_lines; }
    [[nodiscard]] QString subtotal() const;
    [[nodiscard]] QString tax() const;
    [[nodiscard]] QString total() const;
    [[nodiscard]] QString action() const;
    [[nodiscard]] QString actionLabel() const;
    [[nodiscard]] QString actionIcon() const;
    [[nodiscard]] bool busy() const { return m_opening || m_creating; }
    [[nodiscard]] bool opening() const { return m_opening; }
    [[nodiscard]] bool creating() const { return m_creating; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Requests the invoice (again); ends when that request ends.
    QCoro::Task<> load();
    /// "Editar borrador": the draft form with the invoice shown; shows what it saved.
    QCoro::Task<> editDraft();
    /// "Crear rectificativa R4": asks first, then requests the draft and closes the sheet.
    QCoro::Task<> rectify();

    Q_INVOKABLE void retry();
    /// The action button.
    Q_INVOKABLE void runAction();

Q_SIGNALS:
    void invoiceChanged();
    void busyChanged();

private:
    void show(FiscalInvoice invoice);
    [[nodiscard]] bool shown() const;
    void showSnack(const QString &text);

    AppContext m_context;
    SessionData m_session;
    qint64 m_id;
    bool m_canWrite;
    InvoicesRepository m_repository;
    ScreenTasks *m_tasks;
    InvoiceLineListModel *m_lines;
    PendingLoad<bool> m_load;
    std::optional<FiscalInvoice> m_invoice;
    bool m_opening = false;
    bool m_creating = false;
    /// A retry after an unknown outcome sends the same id: no second rectification of this invoice.
    SubmissionOperationId m_rectification;
};
