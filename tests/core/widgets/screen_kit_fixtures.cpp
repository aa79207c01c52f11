/*
 * Starts pickers, sheets and reloads when asked and turns their ends into state that QML can bind
 * to. The picker and sheet calls set the result to "pending" and hand their task to a coroutine,
 * which later replaces that with the value's text or "none". Results, reloads and taps share one
 * change signal.
 */
#include "screen_kit_fixtures.h"

#include <qcoro/qcorosignal.h>

namespace {

/// Tells the fixtures of every tap so QML bindings see the count change.
class NotifyingHaptics : public CountingHaptics
{
public:
    explicit NotifyingHaptics(ScreenKitFixtures *fixtures) : m_fixtures(fixtures) {}
    void lightTap() override
    {
        // The count goes up before the signal, so a binding that reads it again gets the new
        // number.
        CountingHaptics::lightTap();
        m_fixtures->tapped();
    }

private:
    ScreenKitFixtures *m_fixtures;
};

} // namespace

ScreenKitFixtures::ScreenKitFixtures(QObject *parent)
    : QObject(parent), m_haptics(std::make_shared<NotifyingHaptics>(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    PlatformFeedback::instance().setMotionSetting(&m_motion);
    PlatformFeedback::instance().setHaptics(m_haptics);
}

ScreenKitFixtures::~ScreenKitFixtures()
{
    // The setting is a member of this object, so the feedback singleton must let go of it before
    // the members are destroyed.
    PlatformFeedback::instance().setMotionSetting(nullptr);
    PlatformFeedback::instance().setHaptics(nullptr);
}

void ScreenKitFixtures::setResult(const QString &result)
{
    m_result = result;
    Q_EMIT changed();
}

void ScreenKitFixtures::pickDate(int year, int month, int day)
{
    // Set before the task is awaited; the other way round, a task that ended at once would have
    // its result overwritten.
    setResult(QStringLiteral("pending"));
    DatePickerRequest request{QDate(year, month, day), QDate(2020, 1, 1), QDate(2100, 1, 1),
                              QDate(year, month, day)};
    awaitDate(::pickDate(&m_dialogs, std::move(request)));
}

void ScreenKitFixtures::pickTime(int hour, int minute)
{
    setResult(QStringLiteral("pending"));
    awaitTime(::pickTime(&m_dialogs, {QTime(hour, minute)}));
}

void ScreenKitFixtures::openSheet(const QUrl &source, bool dismissible)
{
    setResult(QStringLiteral("pending"));
    awaitSheet(m_sheets.show<QVariant>({source, new QObject, dismissible}));
}

void ScreenKitFixtures::finishReload()
{
    Q_EMIT reloadFinished();
}

void ScreenKitFixtures::closeAll()
{
    m_sheets.closeAll();
    m_dialogs.closeAll();
}

QCoro::Task<> ScreenKitFixtures::awaitDate(QCoro::Task<std::optional<QDate>> task)
{
    const std::optional<QDate> date = co_await std::move(task);
    // A picked 3 February 2025 gives "2025-02-03"; an empty optional gives "none".
    setResult(date ? date->toString(Qt::ISODate) : QStringLiteral("none"));
}

QCoro::Task<> ScreenKitFixtures::awaitTime(QCoro::Task<std::optional<QTime>> task)
{
    const std::optional<QTime> time = co_await std::move(task);
    setResult(time ? time->toString(QStringLiteral("HH:mm")) : QStringLiteral("none"));
}

QCoro::Task<> ScreenKitFixtures::awaitSheet(QCoro::Task<std::optional<QVariant>> task)
{
    const std::optional<QVariant> value = co_await std::move(task);
    setResult(value ? value->toString() : QStringLiteral("none"));
}

QCoro::Task<> ScreenKitFixtures::reload()
{
    ++m_reloads;
    Q_EMIT changed();
    // Suspends until finishReload() emits the signal. An emission before this point is lost, and
    // closeAll() does not end the wait.
    co_await qCoro(this, &ScreenKitFixtures::reloadFinished);
}
