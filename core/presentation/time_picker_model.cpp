/*
 * Keeps one picked time as a 24-hour QTime and translates it to and from the 12-hour dial. The
 * setters ignore out-of-range input and meet in setTime, which signals only real changes. pickTime
 * shows the model in a host and waits until confirm or cancel closes it.
 */
#include "time_picker_model.h"
#include "qml_pages/vantelia_widgets.h"

#include <QLocale>

namespace {

const QUrl timePickerSource = qml_pages::widgets::TimePickerDialog();

} // namespace

// Seconds are dropped, and an invalid initial time starts at 00:00.
TimePickerModel::TimePickerModel(TimePickerRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request)),
      m_time(m_request.initial.isValid() ? QTime(m_request.initial.hour(), m_request.initial.minute())
                                         : QTime(0, 0))
{}

int TimePickerModel::hour12() const
{
    // Hour 15 gives 3, while 0 and 12 both leave 0 and show as 12.
    const int hour = m_time.hour() % 12;
    return hour == 0 ? 12 : hour;
}

QString TimePickerModel::timeText() const
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(m_time, QStringLiteral("h:mm AP"));
}

void TimePickerModel::setHour12(int hour)
{
    if (hour < 1 || hour > 12)
        return;
    // 12 counts as 0 before the PM offset: 12 AM gives 0, 12 PM gives 12.
    setTime(QTime(hour % 12 + (pm() ? 12 : 0), m_time.minute()));
}

void TimePickerModel::setMinute(int minute)
{
    if (minute < 0 || minute > 59)
        return;
    setTime(QTime(m_time.hour(), minute));
}

void TimePickerModel::setPm(bool pm)
{
    if (pm == this->pm())
        return;
    setTime(QTime((m_time.hour() + 12) % 24, m_time.minute()));
}

void TimePickerModel::setTime(QTime time)
{
    if (time == m_time)
        return;
    m_time = time;
    Q_EMIT changed();
}

void TimePickerModel::confirm()
{
    // The type held here must stay QTime, the one pickTime asks `show` for.
    if (m_host)
        m_host->close(this, std::any(m_time));
}

void TimePickerModel::cancel()
{
    if (m_host)
        m_host->close(this, std::nullopt);
}

QCoro::Task<std::optional<QTime>> pickTime(DialogHost *host, TimePickerRequest request)
{
    auto *model = new TimePickerModel(std::move(request));
    model->setHost(host);
    auto task = host->show<QTime>({timePickerSource, model});
    co_return co_await std::move(task);
}
