/*
 * Keeps the page stack and ends each page's wait. A page goes through enter, which takes over its
 * model and gives it a fresh OneShotResult, and later through leave, which lets the model go and
 * completes that result. Each change updates m_pages first, then signals the view, and calls leave
 * last, because completing a result can resume a caller that navigates again.
 */
#include "navigator.h"

#include "one_shot_result.h"

Navigator::Navigator(QObject *parent) : QObject(parent) {}

Navigator::~Navigator()
{
    // Whoever still waits learns that its page is gone.
    m_viewAttached = false;
    // The stack is emptied first, so a caller resumed in the loop sees no pages; with the view
    // detached, leave schedules each model's deletion directly.
    std::vector<Entry> pages = std::move(m_pages);
    for (Entry &entry : pages)
        leave(entry, std::nullopt);
    releaseLeftModels();
}

Navigator::Entry Navigator::enter(NavigatorPage page)
{
    if (page.model != nullptr)
        page.model->setParent(this);
    return Entry{std::move(page.source), page.model, std::make_shared<OneShotResult>()};
}

void Navigator::leave(Entry &entry, std::optional<std::any> value)
{
    // The view may still show the page while its transition runs: delete the model later.
    if (entry.model) {
        if (m_viewAttached)
            m_leftModels.push_back(entry.model);
        else
            entry.model->deleteLater();
    }
    entry.result->complete(std::move(value));
}

void Navigator::setViewAttached(bool attached)
{
    m_viewAttached = attached;
    if (!attached)
        releaseLeftModels();
}

void Navigator::releaseModel(QObject *model)
{
    for (auto it = m_leftModels.begin(); it != m_leftModels.end(); ++it) {
        if (it->data() == model) {
            // Only models in this list match, so one whose page is still on the stack is left
            // alone.
            m_leftModels.erase(it);
            model->deleteLater();
            return;
        }
    }
}

void Navigator::releaseLeftModels()
{
    std::vector<QPointer<QObject>> models = std::exchange(m_leftModels, {});
    for (const QPointer<QObject> &model : models) {
        if (model)
            model->deleteLater();
    }
}

QCoro::Task<std::optional<std::any>> Navigator::pushForResult(NavigatorPage page)
{
    Entry entry = enter(std::move(page));
    std::shared_ptr<OneShotResult> result = entry.result;
    m_pages.push_back(entry);
    Q_EMIT pagePushed(entry.source, entry.model);
    Q_EMIT depthChanged();
    // If a slot of the signals above already removed the page, the result is complete and this
    // returns at once. Nothing after the wait touches the navigator, which may be gone by then.
    std::optional<std::any> value = co_await OneShotResult::wait(std::move(result));
    co_return value;
}

void Navigator::open(NavigatorPage page)
{
    Entry entry = enter(std::move(page));
    m_pages.push_back(entry);
    Q_EMIT pagePushed(entry.source, entry.model);
    Q_EMIT depthChanged();
}

void Navigator::replace(NavigatorPage page)
{
    if (m_pages.empty()) {
        replaceAll(std::move(page));
        return;
    }
    Entry entry = enter(std::move(page));
    Entry old = std::exchange(m_pages.back(), entry);
    Q_EMIT pageReplaced(entry.source, entry.model);
    // The stack is settled before the old page's caller resumes.
    leave(old, std::nullopt);
}

void Navigator::replaceAll(NavigatorPage page)
{
    Entry entry = enter(std::move(page));
    std::vector<Entry> old = std::exchange(m_pages, {entry});
    Q_EMIT allReplaced(entry.source, entry.model);
    // The depth is now 1, so coming from 3 pages or from none is a change, while coming from 1 is
    // not.
    if (old.size() != 1)
        Q_EMIT depthChanged();
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        leave(*it, std::nullopt);
}

bool Navigator::pop(std::optional<std::any> value)
{
    if (m_pages.size() < 2)
        return false;
    Entry top = std::move(m_pages.back());
    m_pages.pop_back();
    Q_EMIT pagePopped();
    Q_EMIT depthChanged();
    leave(top, std::move(value));
    return true;
}

bool Navigator::close(const QObject *page, std::optional<std::any> value)
{
    // A null page must not match the null that topModel gives for an empty stack or a deleted
    // model.
    if (page == nullptr || topModel() != page)
        return false;
    return pop(std::move(value));
}

bool Navigator::back()
{
    return pop(std::nullopt);
}

bool Navigator::popWith(const QVariant &value)
{
    return pop(std::any(value));
}

QObject *Navigator::topModel() const
{
    return m_pages.empty() ? nullptr : m_pages.back().model.data();
}

