#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "crm_api_exception.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

/// A failure of what follows a change the server accepted (reading the created record back):
/// the change is made, so a retry must carry the same operation id whatever the failure was.
class ReadBackFailure : public CrmApiException
{
public:
    explicit ReadBackFailure(const CrmApiException &failure) : CrmApiException(failure) {}
};

/// The operation id of a creation or send the user starts from a form that stays filled after a
/// failure. When the outcome of an attempt is unknown (no connection, time-out, an answer that is
/// not the expected JSON, 5xx) the server may have committed it, so pressing again with the same
/// path and body sends the same id; a success, a definite refusal (4xx) or a change to what would
/// be sent draws a new one. Copies share one memory, so a running submission settles it even when
/// the screen that started it has gone.
class SubmissionOperationId
{
public:
    SubmissionOperationId();

    /// The kept id when `path` and `body` are those of the last attempt whose outcome is not
    /// settled, else a new one (which becomes the kept one).
    [[nodiscard]] QString idFor(const QString &path, const Json &body) const;
    /// Settles the attempt that sent `id`: a success (`failure` empty) or a definite refusal drops
    /// the id; any other failure keeps it. An id that is no longer the kept one changes nothing.
    void settle(const QString &id, const std::exception_ptr &failure) const;
    /// Whether the server may have committed the change that failed with `failure`.
    [[nodiscard]] static bool outcomeUnknown(const std::exception_ptr &failure);

    /// Sends through `send(id)` (a callable giving a `QCoro::Task`) with the id for `path` and
    /// `body`, settles the id with the outcome and hands the outcome on unchanged. `send` is
    /// called before this returns.
    template <typename Send>
    auto submit(QString path, Json body, Send send) const -> std::invoke_result_t<Send &, QString>
    {
        const QString id = idFor(path, body);
        auto task = send(id);
        return settling(*this, id, std::move(task));
    }

    /// `submit` of a plain `CrmApi::requestJson` POST: the decoded answer.
    [[nodiscard]] QCoro::Task<Json> post(SessionData session, QString path, Json body) const;

private:
    struct Kept
    {
        QString path;
        Json body;
        QString id;
    };

    template <typename T>
    static QCoro::Task<T> settling(SubmissionOperationId memory, QString id, QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                memory.settle(id, {});
            } else {
                T value = co_await std::move(task);
                memory.settle(id, {});
                co_return value;
            }
        } catch (...) {
            memory.settle(id, std::current_exception());
            throw;
        }
    }

    std::shared_ptr<Kept> m_kept;
};
