#pragma once

#include "tests/support/fake_crm.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace test_support {

/// The demo tenant's internal chat under "/staff/talvora/": channels of each kind, topics open
/// and resolved (one closed to posting), messages that mention tasks, notes, budgets, agenda
/// events and people, summaries of the mentioned entities, and new messages and topics kept
/// in memory while the tenant runs.
class DemoChat
{
public:
    DemoChat();

    /// Answers a request under "/staff/talvora/" for the signed-in user; none for other paths.
    [[nodiscard]] std::optional<FakeResponse> answer(const RecordedRequest &request, qint64 userId,
                                                     const QString &userName);

private:
    struct Topic
    {
        Json topic;
        qint64 channelId = 0;
        std::vector<Json> messages;
    };

    [[nodiscard]] Json channelsJson() const;
    [[nodiscard]] const Json *channel(qint64 id) const;
    [[nodiscard]] Topic *topic(qint64 id);
    FakeResponse post(const QStringList &parts, const Json &body, qint64 userId, const QString &userName);

    std::vector<Json> m_channels;
    std::vector<Topic> m_topics;
    qint64 m_lastTopicId = 0;
};

} // namespace test_support
