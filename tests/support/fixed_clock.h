#pragma once

#include "core/services/platform/clock.h"

namespace test_support {

/// A clock that shows what the test sets.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now = QDateTime::currentDateTime()) : current(std::move(now)) {}
    [[nodiscard]] QDateTime now() const override { return current; }
    void advance(qint64 milliseconds) { current = current.addMSecs(milliseconds); }

    QDateTime current;
};

} // namespace test_support
