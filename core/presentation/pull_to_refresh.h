#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

/// The refresh of a list pulled down: its indicator stays while the screen's reload runs,
/// and a pull while one runs starts nothing. The reload reports its own failures on its
/// screen (state or snack bar).
class PullToRefresh : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the screen whose list it refreshes")
    /// The indicator is shown: a reload runs.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    using Reload = std::function<QCoro::Task<>()>;

    explicit PullToRefresh(Reload reload, QObject *parent = nullptr);

    /// Runs the reload unless one runs already, and ends when it ends; its failure is
    /// rethrown once the indicator is gone.
    [[nodiscard]] QCoro::Task<> refresh();
    /// The list was pulled far enough and let go.
    Q_INVOKABLE void pull();

    [[nodiscard]] bool refreshing() const { return m_refreshing; }

Q_SIGNALS:
    void refreshingChanged();

private:
    void setRefreshing(bool refreshing);

    Reload m_reload;
    bool m_refreshing = false;
};
