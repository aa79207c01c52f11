#pragma once

#include "tests/support/fake_crm.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace test_support {

/// The demo tenant's budgets ("/staff/commercial-documents"): six samples with lines, kept in
/// memory with what the app creates, updates and sends; each budget's PDF is a small one-page
/// document.
class DemoBudgets
{
public:
    DemoBudgets();

    /// Answers a request on the budgets' paths ; none for other paths.
    [[nodiscard]] std::optional<FakeResponse> answer(const RecordedRequest &request);
    [[nodiscard]] const std::vector<Json> &budgets() const { return m_budgets; }

    /// A valid one-page PDF that shows `title`.
    [[nodiscard]] static QByteArray pdfFor(const QString &title);

private:
    FakeResponse list(const QString &query) const;
    FakeResponse create(const Json &body);
    FakeResponse onBudget(const QByteArray &method, qint64 id, const QString &action, const Json &body);
    Json *find(qint64 id);

    std::vector<Json> m_budgets;
    qint64 m_lastId = 0;
};

} // namespace test_support
