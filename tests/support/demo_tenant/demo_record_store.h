#pragma once

#include "tests/support/fake_crm.h"

#include <QHash>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

namespace test_support {

/// One kind of record the demo tenant keeps, served under "/<audience>/<name>".
struct DemoKind
{
    /// The answer to a list request: the records in creation order and the request's query.
    using ListAnswer = std::function<Json(const std::vector<Json> &records, const QUrlQuery &query)>;
    /// The record a creation makes of its body (sent without the operation id), before the id is set.
    using NewRecord = std::function<Json(const Json &body)>;
    /// What a record makes of the fields an edit wrote into it.
    using Edited = std::function<void(Json &record)>;
    /// An action on one record ("/staff/tasks/5/complete": "complete"): the answer, after
    /// changing the record; none for an action the kind does not know.
    using Action = std::function<std::optional<Json>(Json &record, const QString &action, const QByteArray &method,
                                                     const Json &body)>;

    QString audience; ///< "staff" or "portal"
    QString name;     ///< the path under the audience, "tasks" or "knowledge/pages"
    ListAnswer list = inData;
    NewRecord newRecord;       ///< the body as sent when unset
    std::vector<Json> records; ///< the sample records, each an object with an integer "id" above 0
    NewRecord changedFields = {}; ///< the fields an update writes, made of its body; the body as sent when unset
    Edited edited = {};
    Action action = {};

    /// {"data": [...]}
    static Json inData(const std::vector<Json> &records, const QUrlQuery &query);
    /// {"data": {"items": [...]}}
    static Json inDataItems(const std::vector<Json> &records, const QUrlQuery &query);
    /// {"items": [...]}
    static Json inItems(const std::vector<Json> &records, const QUrlQuery &query);
};

/// The demo tenant's records in memory, per registered kind, answered as a tenant's REST
/// collections: list and create on the kind's path, read, update and delete on "<path>/<id>".
/// A change's answer echoes the operation id it came with.
class DemoRecordStore
{
public:
    /// Registers a kind with its sample records; a kind registered again replaces the first.
    void add(DemoKind kind);

    /// Answers `request` when its path is a registered kind's; none otherwise.
    [[nodiscard]] std::optional<FakeResponse> answer(const RecordedRequest &request);

    /// Changes the record `id` of a kind in place; false when there is no such record.
    bool change(const QString &audience, const QString &name, qint64 id,
                const std::function<void(Json &)> &edit);

    /// A kind's records in creation order; empty for an unregistered kind.
    [[nodiscard]] std::vector<Json> records(const QString &audience, const QString &name) const;

    /// The operation id of a change: the "Idempotency-Key" header, else the body's
    /// "client_operation_id"; empty when there is none.
    [[nodiscard]] static QString operationIdOf(const RecordedRequest &request);

private:
    struct Kind
    {
        DemoKind description;
        std::vector<Json> records;
        qint64 lastId = 0;
    };

    /// The registered kind `path` starts with, the longest one, and the rest of the path.
    Kind *kindOf(const QString &path, QStringList *rest);
    FakeResponse onCollection(Kind &kind, const QByteArray &method, const QUrlQuery &query, const Json &body,
                              const QString &operationId);
    FakeResponse onRecord(Kind &kind, const QByteArray &method, const QString &idText, const Json &body,
                          const QString &operationId);
    FakeResponse onAction(Kind &kind, const QByteArray &method, const QStringList &rest, const Json &body,
                          const QString &operationId);

    std::vector<Kind> m_kinds;
};

} // namespace test_support
