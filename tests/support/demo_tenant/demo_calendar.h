#pragma once

#include "tests/support/fake_crm.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace test_support {

/// The demo tenant's agenda ("/staff/calendar"): sample items from yesterday to five days on
/// (one without a start), one of every kind, each "task:…" and "event:…" with its detail; the
/// events the app creates are added while the tenant runs.
class DemoCalendar
{
public:
    /// Where "now" comes from (the tenant's own clock; tests set one).
    explicit DemoCalendar(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    /// Answers the agenda's requests; none for other paths.
    [[nodiscard]] std::optional<FakeResponse> answer(const RecordedRequest &request);

private:
    [[nodiscard]] std::vector<Json> items() const;
    [[nodiscard]] const Json *find(const QString &id, const std::vector<Json> &items) const;

    std::function<QDateTime()> m_now;
    std::vector<Json> m_created;
    qint64 m_lastEvent = 40;
};

} // namespace test_support
