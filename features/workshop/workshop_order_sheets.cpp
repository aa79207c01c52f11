/*
 * Backs three modals of the order screen: a pick-one list, a planning form and a note form. Each
 * passes its result to the host given through setHost as a std::any, so the opener has to cast to
 * the exact type held: QString, WorkshopPlanning or WorkshopNote. No request is sent from here;
 * the modals only collect values. Without a host, choosing, saving and cancelling do nothing.
 */
#include "workshop_order_sheets.h"
#include "qml_pages/vantelia_workshop.h"

#include <any>

// --- WorkshopChoiceSheet

WorkshopChoiceSheet::WorkshopChoiceSheet(const std::vector<WorkshopOption> &options, const QString &current,
                                         bool checkMarks, QObject *parent)
    : QObject(parent), m_checkMarks(checkMarks)
{
    // The mark comes from plain equality with `current`, so a code missing from the options leaves
    // no entry marked.
    for (const WorkshopOption &option : options)
        m_choices.append(QVariant::fromValue(WorkshopChoice{option.value, option.label, option.value == current}));
}

QUrl WorkshopChoiceSheet::source()
{
    return qml_pages::workshop::WorkshopChoiceSheetView();
}

void WorkshopChoiceSheet::choose(const QString &value)
{
    if (m_host)
        m_host->close(this, std::any(value));
}

// --- WorkshopPlanningSheet

WorkshopPlanningSheet::WorkshopPlanningSheet(const Json &order, const std::vector<Json> &users, QObject *parent)
    : QObject(parent), m_priority(new FormDropDownModel(this)), m_technician(new FormDropDownModel(this)),
      m_delivery(new FormTextFieldModel(this))
{
    m_priority->setLabel(QStringLiteral("Prioridad"));
    m_priority->setOptions({{QStringLiteral("baja"), QStringLiteral("Baja"), {}},
                            {QStringLiteral("media"), QStringLiteral("Media"), {}},
                            {QStringLiteral("alta"), QStringLiteral("Alta"), {}},
                            {QStringLiteral("urgente"), QStringLiteral("Urgente"), {}}});
    // A code outside the four stays the value and shows nothing selected.
    m_priority->setValue(workshop::textOr(order, "priority", QStringLiteral("media")));

    m_technician->setLabel(QStringLiteral("Responsable técnico"));
    // The empty value stands for nobody. It goes first, ahead of the users, whose ids are turned
    // into text.
    QList<ChoiceOption> people{ChoiceOption{QString(), QStringLiteral("Sin asignar"), {}}};
    for (const Json &user : users)
        people.append(ChoiceOption{QString::number(workshop::wholeNumber(user, "id")),
                       workshop::textOr(user, "name", QStringLiteral("Usuario")), {}});
    m_technician->setOptions(std::move(people));
    // An id of 0 or below selects "Sin asignar": 7 becomes "7", 0 becomes the empty value.
    const qint64 assigned = workshop::wholeNumber(order, "assigned_user_id");
    m_technician->setValue(assigned > 0 ? QString::number(assigned) : QString());

    m_delivery->setLabel(QStringLiteral("Entrega prometida"));
    m_delivery->setHint(QStringLiteral("YYYY-MM-DD HH:MM"));
    m_delivery->setText(json::textOf(order, "promised_delivery_at"));
}

QUrl WorkshopPlanningSheet::source()
{
    return qml_pages::workshop::WorkshopPlanningSheetView();
}

WorkshopPlanning WorkshopPlanningSheet::values() const
{
    const QString priority = m_priority->value();
    // Reads the fields at the moment of the call. A technician text that yields no integer becomes
    // 0, and the delivery is only trimmed, not checked against the hinted format.
    return {priority.isEmpty() ? QStringLiteral("media") : priority,
            json::parseInteger(m_technician->value()).value_or(0), m_delivery->text().trimmed()};
}

void WorkshopPlanningSheet::save()
{
    if (m_host)
        m_host->close(this, std::any(values()));
}

// --- WorkshopNoteDialog

WorkshopNoteDialog::WorkshopNoteDialog(QObject *parent)
    : QObject(parent), m_title(new FormTextFieldModel(this)), m_detail(new FormTextFieldModel(this))
{
    m_title->setLabel(QStringLiteral("Título"));
    m_detail->setLabel(QStringLiteral("Detalle"));
    m_detail->setLines(4);
    m_detail->setMaxLines(4);
}

QUrl WorkshopNoteDialog::source()
{
    return qml_pages::workshop::WorkshopNoteDialogView();
}

void WorkshopNoteDialog::restore(const Json &given)
{
    // The keys are those of the request body, where the detail is called "description".
    m_title->setText(json::textOf(given, "title"));
    m_detail->setText(json::textOf(given, "description"));
}

void WorkshopNoteDialog::save()
{
    const QString title = m_title->text().trimmed();
    // A title of only spaces trims to empty and keeps the dialog open; an empty detail is
    // accepted.
    if (title.isEmpty() || !m_host)
        return;
    m_host->close(this, std::any(WorkshopNote{title, m_detail->text().trimmed()}));
}

void WorkshopNoteDialog::cancel()
{
    // Closes without a value, which lets the opener tell cancelling from saving.
    if (m_host)
        m_host->close(this);
}
