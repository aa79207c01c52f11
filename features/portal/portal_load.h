#pragma once

#include "core/network/crm_api_exception.h"
#include "core/presentation/screen_state.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

/// One load of a portal screen that shows the spinner in place of its content until it ends:
/// `fetch` becomes the newest load of `load`, `shown` redraws the screen when it starts and when
/// it settles. A failure is kept as the `CrmApiException`'s message, else as `otherFailure`.
/// Gives the refusal's message when the server refused; a load replaced meanwhile, or whose
/// screen has gone, changes nothing.
template <typename T>
[[nodiscard]] QCoro::Task<std::optional<QString>>
settlePortalLoad(QPointer<QObject> screen, PendingLoad<T> *load, QCoro::Task<T> fetch, QString otherFailure,
                 std::function<void()> shown)
{
    const auto ticket = load->begin();
    shown();
    std::optional<T> value;
    std::optional<QString> refusal;
    QString failure;
    try {
        value.emplace(co_await std::move(fetch));
    } catch (const CrmApiException &error) {
        refusal = error.message();
        failure = *refusal;
    } catch (...) {
        failure = otherFailure;
    }
    if (!screen || !load->isCurrent(ticket))
        co_return refusal;
    if (value)
        load->finish(ticket, std::move(*value));
    else
        load->fail(ticket, failure);
    shown();
    co_return refusal;
}
