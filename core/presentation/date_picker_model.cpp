/*
 * Backs a month-grid date picker and offers it to C++ as an awaitable call. The constructor fills
 * gaps in the request and settles the range, picked day and shown month; the getters derive labels
 * and cells from these on demand. Paging moves only the shown month and picking moves only the
 * selected day, each announced by the one shared signal. Confirming or cancelling closes the layer
 * in the host, which ends the wait in pickDate.
 */
#include "date_picker_model.h"
#include "qml_pages/vantelia_widgets.h"

#include <QLocale>

namespace {

// The toolkit's pickers speak the one locale the app declares.
const QLocale pickerLocale(QLocale::English, QLocale::UnitedStates);

const QUrl datePickerSource = qml_pages::widgets::DatePickerDialog();

QDate firstOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

} // namespace

DatePickerModel::DatePickerModel(DatePickerRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request))
{
    // Settled first because it is the fallback for a missing start day below.
    if (!m_request.today.isValid())
        m_request.today = QDate::currentDate();
    if (!m_request.first.isValid())
        m_request.first = QDate(1900, 1, 1);
    // Keeps first <= last, which std::clamp below requires. A first day of 2150-01-01 without a
    // last day gives a range of that single day.
    if (!m_request.last.isValid() || m_request.last < m_request.first)
        m_request.last = std::max(m_request.first, QDate(2100, 12, 31));
    QDate start = m_request.initial.isValid() ? m_request.initial : m_request.today;
    m_selected = std::clamp(start, m_request.first, m_request.last);
    m_month = firstOfMonth(m_selected);
}

bool DatePickerModel::allowed(QDate date) const
{
    return date >= m_request.first && date <= m_request.last;
}

QString DatePickerModel::headline() const
{
    return pickerLocale.toString(m_selected, QStringLiteral("ddd, MMM d"));
}

QString DatePickerModel::monthLabel() const
{
    return pickerLocale.toString(m_month, QStringLiteral("MMMM yyyy"));
}

QStringList DatePickerModel::weekdayLabels() const
{
    QStringList labels;
    for (int day : {7, 1, 2, 3, 4, 5, 6})
        labels.append(pickerLocale.dayName(day, QLocale::NarrowFormat));
    return labels;
}

QVariantList DatePickerModel::cells() const
{
    QVariantList cells;
    // Qt numbers Monday 1 to Sunday 7, so the remainder is the count of blanks: January 2024
    // starts on a Monday and gets one, a month starting on Sunday gets none.
    const int leading = m_month.dayOfWeek() % 7; // Sunday starts the week
    for (int i = 0; i < leading; ++i)
        cells.append(QVariantMap{{QStringLiteral("day"), 0}});
    for (int day = 1; day <= m_month.daysInMonth(); ++day) {
        const QDate date(m_month.year(), m_month.month(), day);
        cells.append(QVariantMap{{QStringLiteral("day"), day},
                                 {QStringLiteral("enabled"), allowed(date)},
                                 {QStringLiteral("selected"), date == m_selected},
                                 {QStringLiteral("today"), date == m_request.today}});
    }
    return cells;
}

bool DatePickerModel::canShowPreviousMonth() const
{
    // Months are compared by their first days, so a range starting on 15 March still lets March be
    // shown.
    return m_month > firstOfMonth(m_request.first);
}

bool DatePickerModel::canShowNextMonth() const
{
    return m_month < firstOfMonth(m_request.last);
}

void DatePickerModel::showPreviousMonth()
{
    if (!canShowPreviousMonth())
        return;
    m_month = m_month.addMonths(-1);
    Q_EMIT changed();
}

void DatePickerModel::showNextMonth()
{
    if (!canShowNextMonth())
        return;
    m_month = m_month.addMonths(1);
    Q_EMIT changed();
}

void DatePickerModel::selectDay(int day)
{
    // A blank cell carries day 0, which makes an invalid date and is ignored below.
    const QDate date(m_month.year(), m_month.month(), day);
    if (!date.isValid() || !allowed(date) || date == m_selected)
        return;
    m_selected = date;
    Q_EMIT changed();
}

void DatePickerModel::confirm()
{
    if (m_host)
        m_host->close(this, std::any(m_selected));
}

void DatePickerModel::cancel()
{
    if (m_host)
        m_host->close(this, std::nullopt);
}

QCoro::Task<std::optional<QDate>> pickDate(DialogHost *host, DatePickerRequest request)
{
    auto *model = new DatePickerModel(std::move(request));
    model->setHost(host);
    // The type must match the QDate that confirm() stores, or the host's any_cast throws.
    auto task = host->show<QDate>({datePickerSource, model});
    co_return co_await std::move(task);
}
