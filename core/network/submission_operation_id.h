#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "crm_api_exception.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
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
/// not the expected JSON, 5xx, or any of these on one attempt of the call) the server may have
/// committed it, so pressing again with the same path and body sends the same id; a success, a
/// definite refusal (4xx) or a change to what would be sent draws a new one. A 409 to an id
/// sent before is no refusal of the repeat: the server may be telling that it has that id
/// already, so the id stays. Copies share one memory, so a running submission settles it even
/// when the screen that started it has gone.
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
    /// The body of the last attempt while its outcome is unknown (its id kept), else none: what
    /// a dialog built anew shows again, so that pressing again repeats the same submission.
    [[nodiscard]] std::optional<Json> kept() const;
    /// What the first press of `input` to `path` filled in (the `fill` of `submit`) while its
    /// outcome is unknown, else none: a press that would fetch such values anew (a server's
    /// confirmation token) takes them from here, as the repeat sends them anyway.
    [[nodiscard]] std::optional<Json> filled(const QString &path, const Json &input) const;

    /// Sends through `send(id)` (a callable giving a `QCoro::Task`) with the id for `path` and
    /// `body`, settles the id with the outcome and hands the outcome on unchanged. `send` is
    /// called before this returns.
    template <typename Send>
    auto submit(QString path, Json body, Send send) const -> std::invoke_result_t<Send &, QString>
    {
        const QString id = sending(path, body);
        auto task = send(id);
        return settling(*this, id, std::move(task));
    }

    /// `submit` of a submission to which the press adds values of its own (a time): `fill()`
    /// gives them at the first press of `input`, and a repeat of the same input gets the first
    /// press's values again, so it sends the first press's body. `send(id, filled)`.
    template <typename Fill, typename Send>
    auto submit(QString path, Json input, Fill fill, Send send) const
        -> std::invoke_result_t<Send &, QString, Json>
    {
        const QString id = sending(path, input);
        if (!m_kept->filled)
            m_kept->filled = Json(fill());
        auto task = send(id, Json(*m_kept->filled));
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
        int sends = 0;              ///< presses that sent `id`
        std::optional<Json> filled; ///< what the first press added to `body`
    };

    /// The id for `path` and `body`, counted as sent once more.
    [[nodiscard]] QString sending(const QString &path, const Json &body) const;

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
