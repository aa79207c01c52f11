#pragma once

#include "core/models/session_data.h"
#include "invoice.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// What a draft is saved with: the texts as the form trimmed them.
struct InvoiceDraftInput
{
    std::optional<qint64> clientId;
    QString description;
    QString customerName;
    QString customerTaxId;
    /// A percentage: 21 for 21 %.
    double taxRate = 0;
    /// Sent as the year, month and day it holds.
    QDateTime issueDate;
    std::vector<FiscalInvoiceLine> lines;
};

/// The tenant's fiscal invoices: the list, one invoice's detail, drafts and rectification
/// drafts, and the clients a draft may be linked to. Online only, nothing kept on the device;
/// the app never issues an invoice. Stateless: any screen (or another feature, through this
/// header) may make one. Failures of the API client propagate unchanged.
class InvoicesRepository
{
public:
    [[nodiscard]] static QString listPath() { return QStringLiteral("/staff/fiscal-invoices"); }
    [[nodiscard]] static QString rectificationPath(qint64 id)
    {
        return listPath() + QLatin1Char('/') + QString::number(id) + QStringLiteral("/rectification-draft");
    }
    [[nodiscard]] static QString clientsPath() { return QStringLiteral("/staff/clients?limit=100"); }

    /// Every invoice the server lists, in its order; empty when the answer holds no list.
    [[nodiscard]] QCoro::Task<std::vector<FiscalInvoice>> list(SessionData session) const;
    /// The clients to link a draft to, in order, without those whose id is not above 0.
    [[nodiscard]] QCoro::Task<std::vector<FiscalClient>> clients(SessionData session) const;
    [[nodiscard]] QCoro::Task<FiscalInvoice> detail(SessionData session, qint64 id) const;
    /// `operationId` is the creation's idempotency key (see `SubmissionOperationId`).
    [[nodiscard]] QCoro::Task<FiscalInvoice> createDraft(SessionData session, InvoiceDraftInput draft,
                                                         QString operationId) const;
    /// Rewrites a draft; a draft that is no rectification sends empty reason texts.
    [[nodiscard]] QCoro::Task<FiscalInvoice> updateDraft(SessionData session, qint64 id, InvoiceDraftInput draft,
                                                         QString rectificationReasonCode,
                                                         QString rectificationReasonDesc) const;
    /// Asks the server for an R4 rectification draft of an issued invoice and reads the new
    /// draft back. `operationId` is the change's idempotency key (see `SubmissionOperationId`).
    [[nodiscard]] QCoro::Task<FiscalInvoice> createRectificationDraft(SessionData session, qint64 id,
                                                                      QString operationId) const;

    /// The draft body in the server's key order ("client_id" 0 when no client is linked).
    [[nodiscard]] static Json draftBody(const InvoiceDraftInput &draft);
};
