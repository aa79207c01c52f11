#pragma once

#include "core/services/platform/clock.h"

namespace test_support {

/// A clock that shows what the test sets, in the time zone the test names.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now = QDateTime::currentDateTime(),
                        QString timeZone = QStringLiteral("Europe/Madrid"))
        : current(std::move(now)), timeZone(std::move(timeZone))
    {}
    [[nodiscard]] QDateTime now() const override { return current; }
    [[nodiscard]] QString timeZoneName() const override { return timeZone; }
    void advance(qint64 milliseconds) { current = current.addMSecs(milliseconds); }

    QDateTime current;
    QString timeZone;
};

} // namespace test_support
