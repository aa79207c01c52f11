#pragma once

#include "core/models/json.h"
#include "core/presentation/app_context.h"
#include "core/presentation/date_picker_model.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "fichador_entries.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

/// The receipt shown after a clock record was accepted. Closes by "Entendido" or a tap beside it.
class ClockReceiptDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the time clock")
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The record's label, time and zone.
    Q_PROPERTY(QString recordLine READ recordLine CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    /// "Comprobante: " and the start of the hash; empty without a hash.
    Q_PROPERTY(QString receiptLine READ receiptLine CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

public:
    /// `receipt` is the clock answer's data object.
    explicit ClockReceiptDialog(const Json &receipt, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }

    [[nodiscard]] static QString title() { return QStringLiteral("Fichaje registrado"); }
    [[nodiscard]] QString recordLine() const { return m_recordLine; }
    [[nodiscard]] static QString note()
    {
        return QStringLiteral(
            "La hora del servidor es la referencia del registro. El fichaje no puede editarse desde la app.");
    }
    [[nodiscard]] QString receiptLine() const { return m_receiptLine; }
    [[nodiscard]] static QString closeLabel() { return QStringLiteral("Entendido"); }

    Q_INVOKABLE void close();

private:
    QString m_recordLine;
    QString m_receiptLine;
    QPointer<ModalHost> m_host;
};

/// "Comunicar incidencia": a missed or wrong clock record reported for review. Closes with the
/// body to send, or with nothing when dismissed.
class IncidentSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the time clock")
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(FormDropDownModel *typeField READ typeField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *detailsField READ detailsField CONSTANT)
    /// The chosen day, year-month-day.
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    /// The trimmed details are not empty.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)

public:
    /// Dates are picked in `dialogs`; `today` is the caller's clock's day.
    IncidentSheet(DialogHost *dialogs, QDate today, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }

    [[nodiscard]] static QString headline() { return QStringLiteral("Comunicar incidencia"); }
    [[nodiscard]] static QString explanation()
    {
        return QStringLiteral("Esta solicitud no modifica ningún fichaje. La empresa deberá revisarla y dejar "
                              "trazabilidad de su resolución.");
    }
    [[nodiscard]] FormDropDownModel *typeField() const { return m_type; }
    [[nodiscard]] FormTextFieldModel *detailsField() const { return m_details; }
    [[nodiscard]] QDate date() const { return m_date; }
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] bool canSubmit() const;
    [[nodiscard]] static QString submitLabel() { return QStringLiteral("Enviar para revisión"); }

    /// The picker's bounds: 1461 days back to today, starting on the chosen day.
    [[nodiscard]] DatePickerRequest dateRequest() const;
    /// {"incident_type", "incident_date", "details" trimmed}.
    [[nodiscard]] Json body() const;
    /// Shows again a `body()` given before; a date that does not read stays as it is.
    void restore(const Json &given);

    /// Opens the date picker; a picked day replaces the date.
    Q_INVOKABLE void selectDate();
    [[nodiscard]] QCoro::Task<> pickDate();
    /// "Enviar para revisión": closes with the body.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();

private:
    QPointer<DialogHost> m_dialogs;
    QPointer<ModalHost> m_host;
    ScreenTasks *m_tasks;
    FormDropDownModel *m_type;
    FormTextFieldModel *m_details;
    QDate m_today;
    QDate m_date;
};

/// "Solicitar ausencia": leave, sick leave, holidays or an absence over a span of days. Closes
/// with the body to send, or with nothing when dismissed.
class AbsenceSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the time clock")
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(FormDropDownModel *typeField READ typeField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *notesField READ notesField CONSTANT)
    /// The first day, year-month-day, or "Inicio" while unset.
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    /// The last day, year-month-day, or "Fin" while unset.
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    /// Both days set and the first not after the last.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)

public:
    AbsenceSheet(DialogHost *dialogs, QDate today, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }

    [[nodiscard]] static QString headline() { return QStringLiteral("Solicitar ausencia"); }
    [[nodiscard]] FormDropDownModel *typeField() const { return m_type; }
    [[nodiscard]] FormTextFieldModel *notesField() const { return m_notes; }
    [[nodiscard]] std::optional<QDate> start() const { return m_start; }
    [[nodiscard]] std::optional<QDate> end() const { return m_end; }
    [[nodiscard]] QString startText() const;
    [[nodiscard]] QString endText() const;
    [[nodiscard]] bool canSubmit() const;
    [[nodiscard]] static QString submitLabel() { return QStringLiteral("Enviar solicitud"); }

    /// The picker of the first (`forStart`) or the last day: yesterday to 730 days ahead.
    [[nodiscard]] DatePickerRequest dateRequest(bool forStart) const;
    /// A picked first day; the last day follows it when unset or earlier.
    void setStart(QDate day);
    /// A picked last day; the first day follows it when unset or later.
    void setEnd(QDate day);
    /// {"absence_type", "start_date", "end_date", "notes" trimmed}.
    [[nodiscard]] Json body() const;
    /// Shows again a `body()` given before; a day that does not read stays as it is.
    void restore(const Json &given);

    Q_INVOKABLE void selectStart();
    Q_INVOKABLE void selectEnd();
    [[nodiscard]] QCoro::Task<> pickDate(bool forStart);
    /// "Enviar solicitud": closes with the body.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();

private:
    QPointer<DialogHost> m_dialogs;
    QPointer<ModalHost> m_host;
    ScreenTasks *m_tasks;
    FormDropDownModel *m_type;
    FormTextFieldModel *m_notes;
    QDate m_today;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
};

/// The choice of a period of legal records; closes with its number of days.
class LegalRecordsPeriodSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the time clock")
    /// { title, subtitle, days } per period, in order.
    Q_PROPERTY(QVariantList periods READ periods CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }
    [[nodiscard]] static QVariantList periods();

    Q_INVOKABLE void choose(int days);

private:
    QPointer<ModalHost> m_host;
};

/// Fixed texts of the legal-records dialog.
struct LegalRecordsDialogLabels
{
    Q_GADGET
    QML_VALUE_TYPE(legalRecordsDialogLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString share MEMBER share CONSTANT)
    Q_PROPERTY(QString close MEMBER close CONSTANT)
    Q_PROPERTY(QString empty MEMBER empty CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)

public:
    QString title = QStringLiteral("Mis registros oficiales");
    QString share = QStringLiteral("Compartir extracto");
    QString close = QStringLiteral("Cerrar");
    QString empty = QStringLiteral("No hay fichajes en este periodo.");
    QString failed = QStringLiteral("No se pudieron consultar tus registros.");
};

/// "Mis registros oficiales": the worker's clock records of one period, read-only, with a
/// plain-text extract to share. Starts its load at once; closing it ends everything.
class LegalRecordsDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the time clock")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY loadChanged)
    /// `period_start` " — " `period_end` " · Solo lectura".
    Q_PROPERTY(QString periodLine READ periodLine NOTIFY loadChanged)
    Q_PROPERTY(FichadorEntryListModel *records READ records CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY loadChanged)
    Q_PROPERTY(LegalRecordsDialogLabels labels READ labels CONSTANT)

public:
    using Load = std::function<QCoro::Task<Json>()>;

    /// `load` asks for the records; `share` takes the extract; `messenger` says where it went.
    LegalRecordsDialog(Load load, std::shared_ptr<Share> share, AppMessenger *messenger = nullptr,
                       QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] QString periodLine() const;
    [[nodiscard]] FichadorEntryListModel *records() const { return m_records; }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_records->rowCount() == 0; }
    [[nodiscard]] static LegalRecordsDialogLabels labels() { return {}; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// "Compartir extracto": a text that only reached the clipboard says so; a failure of the
    /// share sheet shows nothing.
    Q_INVOKABLE void share();
    [[nodiscard]] QCoro::Task<> shareExtract();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void loadChanged();

private:
    [[nodiscard]] QCoro::Task<> run(Load load);

    std::shared_ptr<Share> m_share;
    QPointer<AppMessenger> m_messenger;
    QPointer<ModalHost> m_host;
    ScreenTasks *m_tasks;
    FichadorEntryListModel *m_records;
    PendingLoad<Json> m_load;
};
