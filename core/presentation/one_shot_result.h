#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <any>
#include <memory>
#include <optional>

/// The value a page or a modal layer leaves with, delivered once to whoever waits for it;
/// completing it again changes nothing.
class OneShotResult : public QObject
{
    Q_OBJECT
public:
    void complete(std::optional<std::any> result = std::nullopt);

    /// Waits until `result` completes; its value, none when it ended without one.
    [[nodiscard]] static QCoro::Task<std::optional<std::any>> wait(std::shared_ptr<OneShotResult> result);

Q_SIGNALS:
    void completed();

private:
    bool m_done = false;
    std::optional<std::any> m_value;
};
