#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <any>
#include <memory>
#include <optional>
#include <vector>

/// One page on the navigation stack: its QML component and its view-model, which the
/// navigator owns from the moment the page is handed to it (the page gets it as `model`).
struct NavigatorPage
{
    QUrl source;
    QObject *model = nullptr;
};

class OneShotResult;

/// The app's page stack. C++ owns it; the root StackView mirrors every change through the
/// signals below. A pushed page can hand back a value that its caller awaits: the wait
/// ends exactly once, with nothing when the page is left by back or taken off the stack
/// by a replace.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the root view")
    /// Pages on the stack.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    /// Shows `page` on top and waits until it leaves; its value when it returned one.
    template <typename T> [[nodiscard]] QCoro::Task<std::optional<T>> push(NavigatorPage page)
    {
        std::optional<std::any> value = co_await pushForResult(std::move(page));
        if (!value)
            co_return std::nullopt;
        co_return std::any_cast<T>(std::move(*value));
    }
    [[nodiscard]] QCoro::Task<std::optional<std::any>> pushForResult(NavigatorPage page);
    /// Shows `page` on top; nobody waits for a value.
    void open(NavigatorPage page);
    /// Puts `page` in place of the top page, which leaves without a value.
    void replace(NavigatorPage page);
    /// Makes `page` the only page; every other page leaves without a value.
    void replaceAll(NavigatorPage page);
    /// The top page leaves with `value`. False when it is the only page.
    bool pop(std::optional<std::any> value = std::nullopt);
    /// The page whose model is `page` leaves with `value`, when it is still the top page. A
    /// screen that closes itself after a wait calls this: by then the user may have left it
    /// (its model lives on while the view animates it out), and a plain `pop` would close the
    /// page below. False, and nothing changes, when another page is on top or `page` is gone.
    bool close(const QObject *page, std::optional<std::any> value = std::nullopt);

    /// Back: the top page leaves without a value (not the last page).
    Q_INVOKABLE bool back();
    /// The top page leaves with a value given in QML (its caller awaits a QVariant).
    Q_INVOKABLE bool popWith(const QVariant &value);

    /// A view that mirrors the stack animates pages out while their bindings still read the
    /// model: while one is attached, the model of a page that left lives until the view has
    /// destroyed the page (`releaseModel`). Detaching lets every such model go.
    Q_INVOKABLE void setViewAttached(bool attached);
    /// The view destroyed the page of `model`: a model whose page left goes now.
    Q_INVOKABLE void releaseModel(QObject *model);
    /// Every model whose page left goes.
    void releaseLeftModels();

    [[nodiscard]] int depth() const { return int(m_pages.size()); }
    [[nodiscard]] QObject *topModel() const;

Q_SIGNALS:
    void pagePushed(const QUrl &source, QObject *model);
    void pagePopped();
    void pageReplaced(const QUrl &source, QObject *model);
    void allReplaced(const QUrl &source, QObject *model);
    void depthChanged();

private:
    struct Entry
    {
        QUrl source;
        QPointer<QObject> model;
        std::shared_ptr<OneShotResult> result;
    };

    Entry enter(NavigatorPage page);
    void leave(Entry &entry, std::optional<std::any> value);

    std::vector<Entry> m_pages;
    std::vector<QPointer<QObject>> m_leftModels;
    bool m_viewAttached = false;
};
