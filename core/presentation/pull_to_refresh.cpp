/*
 * Runs the given reload one at a time behind a refreshing flag; refresh passes a failure to its
 * awaiter, while pull starts the same refresh and drops it.
 */
#include "pull_to_refresh.h"

#include <QPointer>

#include <exception>

namespace {

QCoro::Task<> refreshIgnoringFailure(QPointer<PullToRefresh> refresher)
{
    try {
        auto task = refresher->refresh();
        co_await std::move(task);
    } catch (...) {
        // The reload has shown its failure on its screen already; nobody awaits a pull.
    }
}

} // namespace

PullToRefresh::PullToRefresh(Reload reload, QObject *parent) : QObject(parent), m_reload(std::move(reload)) {}

QCoro::Task<> PullToRefresh::refresh()
{
    if (m_refreshing || !m_reload)
        co_return;
    // The object may be destroyed while the reload runs, so it is reached through a guarded
    // pointer after the wait.
    QPointer<PullToRefresh> self(this);
    setRefreshing(true);
    std::exception_ptr failure;
    try {
        co_await m_reload();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->setRefreshing(false);
    if (failure)
        std::rethrow_exception(failure);
}

void PullToRefresh::pull()
{
    // A QCoro task starts at once and runs on after its handle is dropped.
    refreshIgnoringFailure(QPointer<PullToRefresh>(this));
}

void PullToRefresh::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}
