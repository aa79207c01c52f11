#pragma once

#include "tests/support/fake_crm.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace test_support {

/// The client portal's read-mostly content on the demo tenant: shared knowledge pages with their
/// steps, upcoming meetings, the client's budgets (a decision on a sent one changes its status in
/// memory) and energy supply contracts.
class DemoPortal
{
public:
    DemoPortal();

    /// Answers a portal request on these paths; none for other paths.
    [[nodiscard]] std::optional<FakeResponse> answer(const RecordedRequest &request);
    /// The figure the portal summary gives for "upcoming_meetings".
    [[nodiscard]] qint64 upcomingMeetings() const { return qint64(m_meetings.size()); }

private:
    FakeResponse decide(const RecordedRequest &request, qint64 id);

    std::vector<Json> m_pages; ///< each with its detail keys and "steps"
    std::vector<Json> m_meetings;
    std::vector<Json> m_budgets; ///< each with its detail keys and "items"
    std::vector<Json> m_contracts;
};

} // namespace test_support
