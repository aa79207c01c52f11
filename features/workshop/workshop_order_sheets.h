#pragma once

#include "core/models/json.h"
#include "core/presentation/modal_host.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "workshop_repository.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

/// One entry of a choice sheet: the value it closes with, its label, and whether it is the
/// current one (radio filled, or a check mark).
struct WorkshopChoice
{
    Q_GADGET
    QML_VALUE_TYPE(workshopChoice)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool current MEMBER current)

public:
    QString value;
    QString label;
    bool current = false;
};

/// The bottom sheet of an order's status (radio marks) or of a part's supply state (a check
/// mark at the right). A tap closes it with the entry's value; it may list nothing.
class WorkshopChoiceSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the order screen")
    /// The `WorkshopChoice`s, in the answer's order.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    /// Check marks at the right in place of radio marks.
    Q_PROPERTY(bool checkMarks READ checkMarks CONSTANT)

public:
    WorkshopChoiceSheet(const std::vector<WorkshopOption> &options, const QString &current, bool checkMarks,
                        QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }
    [[nodiscard]] QVariantList choices() const { return m_choices; }
    [[nodiscard]] bool checkMarks() const { return m_checkMarks; }

    Q_INVOKABLE void choose(const QString &value);

private:
    QVariantList m_choices;
    bool m_checkMarks;
    QPointer<ModalHost> m_host;
};

/// What the planning sheet closes with.
struct WorkshopPlanning
{
    QString priority;
    /// 0 for nobody.
    qint64 assignedUserId = 0;
    QString delivery;
};

/// "Planificación": priority, responsible technician among the order's assignable users, and
/// the promised delivery as free text. "Guardar" closes with the three values.
class WorkshopPlanningSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the order screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(FormDropDownModel *priority READ priority CONSTANT)
    Q_PROPERTY(FormDropDownModel *technician READ technician CONSTANT)
    Q_PROPERTY(FormTextFieldModel *delivery READ delivery CONSTANT)

public:
    /// `order` is the order object, `users` its "assigned_users".
    WorkshopPlanningSheet(const Json &order, const std::vector<Json> &users, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }
    [[nodiscard]] static QString title() { return QStringLiteral("Planificación"); }
    [[nodiscard]] FormDropDownModel *priority() const { return m_priority; }
    [[nodiscard]] FormDropDownModel *technician() const { return m_technician; }
    [[nodiscard]] FormTextFieldModel *delivery() const { return m_delivery; }
    /// The values "Guardar" closes with now.
    [[nodiscard]] WorkshopPlanning values() const;

    /// "Guardar".
    Q_INVOKABLE void save();

private:
    FormDropDownModel *m_priority;
    FormDropDownModel *m_technician;
    FormTextFieldModel *m_delivery;
    QPointer<ModalHost> m_host;
};

/// What the note dialog closes with: trimmed title and detail.
struct WorkshopNote
{
    QString title;
    QString detail;
};

/// "Añadir nota": a title and a detail. "Guardar" does nothing while the trimmed title is empty.
class WorkshopNoteDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the order screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(FormTextFieldModel *titleField READ titleField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *detailField READ detailField CONSTANT)

public:
    explicit WorkshopNoteDialog(QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }
    [[nodiscard]] static QString title() { return QStringLiteral("Añadir nota"); }
    [[nodiscard]] FormTextFieldModel *titleField() const { return m_title; }
    [[nodiscard]] FormTextFieldModel *detailField() const { return m_detail; }
    /// Shows again a note sent before ("title", "description" of its body).
    void restore(const Json &given);

    /// "Guardar".
    Q_INVOKABLE void save();
    /// "Cancelar".
    Q_INVOKABLE void cancel();

private:
    FormTextFieldModel *m_title;
    FormTextFieldModel *m_detail;
    QPointer<ModalHost> m_host;
};
