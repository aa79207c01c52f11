#pragma once

#include "modal_host.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// How a date picker opens: the day it starts on, the first and last days that can be picked
/// and today (from the caller's clock). Its labels are the toolkit's English ones unless the
/// caller writes its own.
struct DatePickerRequest
{
    QDate initial;
    QDate first;
    QDate last;
    QDate today;
    QString helpText = QStringLiteral("Select date");
    QString cancelText = QStringLiteral("Cancel");
    QString confirmText = QStringLiteral("OK");
};

/// The state of one date picker dialog: the month shown, its day grid (weeks from Sunday, as
/// the en_US locale has them) and the picked day. A start day outside the allowed range is
/// moved to its nearest end.
class DatePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by pickDate")
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    /// The picked day as the header writes it ("Mon, Jan 15").
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    /// The month shown ("January 2024").
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY changed)
    /// One-letter weekday names, Sunday first.
    Q_PROPERTY(QStringList weekdayLabels READ weekdayLabels CONSTANT)
    /// The month's grid: leading blanks, then one entry per day with `day`, `enabled`,
    /// `selected` and `today`.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(bool canShowPreviousMonth READ canShowPreviousMonth NOTIFY changed)
    Q_PROPERTY(bool canShowNextMonth READ canShowNextMonth NOTIFY changed)
    Q_PROPERTY(QDate selectedDate READ selectedDate NOTIFY changed)

public:
    explicit DatePickerModel(DatePickerRequest request, QObject *parent = nullptr);

    /// The host the dialog is shown in; confirming or cancelling closes it there.
    void setHost(ModalHost *host) { m_host = host; }

    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    /// Picks a day of the month shown; a day outside the range is ignored.
    Q_INVOKABLE void selectDay(int day);
    /// Closes the dialog with the picked day.
    Q_INVOKABLE void confirm();
    /// Closes the dialog without a day.
    Q_INVOKABLE void cancel();

    [[nodiscard]] QString helpText() const { return m_request.helpText; }
    [[nodiscard]] QString cancelText() const { return m_request.cancelText; }
    [[nodiscard]] QString confirmText() const { return m_request.confirmText; }
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString monthLabel() const;
    [[nodiscard]] QStringList weekdayLabels() const;
    [[nodiscard]] QVariantList cells() const;
    [[nodiscard]] bool canShowPreviousMonth() const;
    [[nodiscard]] bool canShowNextMonth() const;
    [[nodiscard]] QDate selectedDate() const { return m_selected; }
    [[nodiscard]] QDate shownMonth() const { return m_month; }

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] bool allowed(QDate date) const;

    DatePickerRequest m_request;
    QDate m_selected;
    QDate m_month; ///< first day of the month shown
    QPointer<ModalHost> m_host;
};

/// Opens a date picker in `host`; the picked day, or none when it was cancelled or dismissed.
[[nodiscard]] QCoro::Task<std::optional<QDate>> pickDate(DialogHost *host, DatePickerRequest request);
