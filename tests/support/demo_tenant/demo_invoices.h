#pragma once

#include "tests/support/fake_crm.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace test_support {

/// The demo tenant's fiscal invoices ("/staff/fiscal-invoices") and the clients a draft may be
/// linked to ("/staff/clients?limit=100"): eight samples with lines (drafts, issued invoices
/// accepted and rejected by the tax agency, a test invoice, rectifications), kept in memory with
/// the drafts the app creates, updates and rectifies.
class DemoInvoices
{
public:
    DemoInvoices();

    /// Answers a request on the invoices' paths ; none for other paths.
    [[nodiscard]] std::optional<FakeResponse> answer(const RecordedRequest &request);
    [[nodiscard]] const std::vector<Json> &invoices() const { return m_invoices; }

private:
    FakeResponse create(const Json &body);
    FakeResponse onInvoice(const QByteArray &method, qint64 id, const QString &action, const Json &body);
    Json *find(qint64 id);

    std::vector<Json> m_invoices;
    qint64 m_lastId = 0;
};

} // namespace test_support
