#pragma once

#include "modal_host.h"

#include <QObject>
#include <QPointer>
#include <QTime>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// What a time picker starts on, with the toolkit's English labels unless the caller writes
/// its own.
struct TimePickerRequest
{
    QTime initial;
    QString helpText = QStringLiteral("Select time");
    QString cancelText = QStringLiteral("Cancel");
    QString confirmText = QStringLiteral("OK");
};

/// The state of one time picker dialog: hour and minute on the en_US 12-hour dial with AM/PM.
class TimePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by pickTime")
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    /// 1 to 12.
    Q_PROPERTY(int hour12 READ hour12 WRITE setHour12 NOTIFY changed)
    Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY changed)
    Q_PROPERTY(bool pm READ pm WRITE setPm NOTIFY changed)
    /// The picked time as the header writes it ("9:05 AM").
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)

public:
    explicit TimePickerModel(TimePickerRequest request, QObject *parent = nullptr);

    void setHost(ModalHost *host) { m_host = host; }

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    [[nodiscard]] QString helpText() const { return m_request.helpText; }
    [[nodiscard]] QString cancelText() const { return m_request.cancelText; }
    [[nodiscard]] QString confirmText() const { return m_request.confirmText; }
    [[nodiscard]] int hour12() const;
    [[nodiscard]] int minute() const { return m_time.minute(); }
    [[nodiscard]] bool pm() const { return m_time.hour() >= 12; }
    [[nodiscard]] QString timeText() const;
    [[nodiscard]] QTime time() const { return m_time; }

    void setHour12(int hour);
    void setMinute(int minute);
    void setPm(bool pm);

Q_SIGNALS:
    void changed();

private:
    void setTime(QTime time);

    TimePickerRequest m_request;
    QTime m_time;
    QPointer<ModalHost> m_host;
};

/// Opens a time picker in `host`; the picked time, or none when it was cancelled or dismissed.
[[nodiscard]] QCoro::Task<std::optional<QTime>> pickTime(DialogHost *host, TimePickerRequest request);
