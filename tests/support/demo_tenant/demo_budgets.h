#pragma once

#include "tests/support/fake_crm.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace test_support {

/// The demo tenant's budgets ("/staff/commercial-documents"): six samples with lines, kept in
/// memory with what the app creates, updates and sends; each budget's PDF is a small one-page
/// document. A change under an operation id already seen gets its first answer again.
class DemoBudgets
{
public:
    DemoBudgets();

    /// Answers a request on the budgets' paths for the signed-in `user`; none for other paths.
    [[nodiscard]] std::optional<FakeResponse> answer(const RecordedRequest &request, const QString &user);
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
    QHash<QString, FakeResponse> m_answered; ///< user, method, path and operation id → first answer
};

} // namespace test_support
