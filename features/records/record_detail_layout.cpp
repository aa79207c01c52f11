/*
 * Turns one CRM record, held as JSON, into the cards the detail screen shows. `chooseLayout` names
 * the kind, and the caller then runs the builder of that kind, which does not check the choice
 * again. A builder reads the record through `record_values`, fills `DetailSection`s with label and
 * text, and hands each to `add` or `addLater`, where a section with nothing to show is dropped.
 * The `...List` methods wrap the finished lists in `QVariant`s for QML. Builders keep nothing
 * between calls, so each load starts from an empty layout.
 */
#include "record_detail_layout.h"

#include "contact_links.h"
#include "core/presentation/ui_text.h"
#include "core/theme/status_colors.h"
#include "record_values.h"

#include <QSet>
#include <QVariant>

using namespace record_values;

DetailSection &DetailSection::add(const QString &label, const QString &value)
{
    // Dropping the empty text here lets the builders pass a looked-up value straight in, without
    // testing it first. The test is exact: a text of spaces would be kept, which is why `value`
    // trims.
    if (value.isEmpty())
        return *this;
    DetailField field{label, value, {}};
    // The label alone decides about the map link, so a street under another label gets no map
    // button, whatever its text.
    if (isAddressLabel(label))
        field.mapLink = contact_links::mapSearchLink(value);
    // Labels need not be unique: two ticket messages with the same author and date stay two
    // fields, in the order they were added.
    fields.append(std::move(field));
    return *this;
}

// Each call builds a new list of copies, so a change made to the result does not reach `fields`.
QVariantList DetailSection::fieldList() const
{
    QVariantList list;
    for (const DetailField &field : fields)
        list.append(QVariant::fromValue(field));
    return list;
}

QStringList DetailSection::labels() const
{
    QStringList list;
    for (const DetailField &field : fields)
        list << field.label;
    return list;
}

QString DetailSection::valueOf(const QString &label) const
{
    // With a repeated label the first field wins. `add` stores no empty value, so for fields added
    // through it an empty result means that the label is absent.
    for (const DetailField &field : fields) {
        if (field.label == label)
            return field.value;
    }
    return {};
}

void RecordDetailLayout::add(DetailSection section)
{
    // The section is judged once, at this moment, and moved in. Fields and the empty message must
    // therefore be set before the call; what the caller does to its own section afterwards has no
    // effect here.
    if (section.shown())
        shownSections.append(std::move(section));
}

// Same test as `add`, but for the list that comes below the live cards. Within each list the order
// of the calls is the order on the page.
void RecordDetailLayout::addLater(DetailSection section)
{
    if (section.shown())
        laterSections.append(std::move(section));
}

QVariantList RecordDetailLayout::laterSectionList() const
{
    QVariantList list;
    for (const DetailSection &section : laterSections)
        list.append(QVariant::fromValue(section));
    return list;
}

QVariantList RecordDetailLayout::actionList() const
{
    QVariantList list;
    for (const ContactAction &action : contacts)
        list.append(QVariant::fromValue(action));
    return list;
}

QVariantList RecordDetailLayout::sectionList() const
{
    QVariantList list;
    for (const DetailSection &section : shownSections)
        list.append(QVariant::fromValue(section));
    return list;
}

const DetailSection *RecordDetailLayout::section(const QString &title) const
{
    // Looping over pointers avoids copying the two lists, and keeps the returned address inside
    // the layout itself. It stays valid only while the layout lives and no section is added or
    // removed. If both lists hold the title, the upper section is found.
    for (const QList<DetailSection> *list : {&shownSections, &laterSections}) {
        for (const DetailSection &shown : *list) {
            if (shown.title == title)
                return &shown;
        }
    }
    return nullptr;
}

// Follows the page from top to bottom: the upper sections first, then those under the live cards.
QStringList RecordDetailLayout::sectionTitles() const
{
    QStringList titles;
    for (const DetailSection &shown : shownSections)
        titles << shown.title;
    for (const DetailSection &shown : laterSections)
        titles << shown.title;
    return titles;
}

namespace record_layouts {

namespace {

DetailSection section(const char *title, const char *icon, QRgb accent)
{
    // The titles contain accented letters, as in "Conversación", so the literals are read as
    // UTF-8. Fields and empty message start out empty, so a section made here is not shown until
    // one of them is filled.
    return DetailSection{QString::fromUtf8(title), QString::fromUtf8(icon), QColor::fromRgb(accent), {}, {}};
}

// The start shared by all the builders. Contacts, sections and the hero texts keep their defaults,
// and the builder fills those its kind uses.
RecordDetailLayout headed(RecordDetailLayout::Kind kind, const QString &icon, const QString &heading)
{
    RecordDetailLayout layout;
    layout.kind = kind;
    layout.headerIcon = icon;
    layout.heading = heading;
    layout.headerAccent = status_colors::blue();
    return layout;
}

/// The value's text as `UiText::value` shows it under `key`; a missing value is the empty text.
QString shownAs(const Json &record, const char *key)
{
    // The member is first turned into text and then wrapped as a JSON string, so `UiText::value`
    // gets a string whatever type the record held.
    return UiText::value(QString::fromUtf8(key), Json(json::ss(json::textOf(record, key))));
}

} // namespace

RecordDetailLayout::Kind chooseLayout(const Json &record, const QString &endpoint)
{
    // The form test looks at the record's keys and has to come before the paths: a form response
    // opened through "/staff/tickets/" would otherwise be laid out as a ticket.
    if (isFormSubmission(record))
        return RecordDetailLayout::Kind::FormSubmission;
    if (endpoint.startsWith(QLatin1String("/staff/tickets/")))
        return RecordDetailLayout::Kind::StaffTicket;
    // The closing slash is part of the prefix: "/staff/clients/7" gives a profile, while
    // "/staff/clients" falls through to the generic layout.
    if (endpoint.startsWith(QLatin1String("/staff/clients/")) || endpoint.startsWith(QLatin1String("/staff/prospects/")))
        return RecordDetailLayout::Kind::ClientProfile;
    return RecordDetailLayout::Kind::Generic;
}

QList<ContactAction> contactActions(const QString &email, const QString &phone)
{
    // The order here is the order of the buttons. A phone gives two and an e-mail one, so a record
    // with both has three, and one with neither returns an empty list, which hides the card.
    QList<ContactAction> actions;
    if (!phone.isEmpty()) {
        actions.append({QStringLiteral("call"), QStringLiteral("Llamar"), contact_links::callLink(phone)});
        actions.append({QStringLiteral("chat"), QStringLiteral("WhatsApp"), contact_links::whatsAppLink(phone)});
    }
    if (!email.isEmpty())
        actions.append({QStringLiteral("email"), QStringLiteral("Correo"), contact_links::mailLink(email)});
    return actions;
}

RecordDetailLayout genericRecordDetail(const Json &record, const QString &icon, const QString &fallbackTitle)
{
    RecordDetailLayout layout = headed(RecordDetailLayout::Kind::Generic, icon, recordTitle(record, fallbackTitle));
    // The groups arrive already filtered and in page order, so this loop only formats them. The
    // key goes along to `formatValue` because the wording can depend on the field.
    for (const FieldGroup &group : groupRecordFields(record)) {
        DetailSection shown{group.title, group.icon, group.accent, {}, {}};
        for (const auto &[key, value] : group.entries)
            shown.add(UiText::fieldLabel(key), formatValue(value, key));
        // These sections have no empty message, so a group whose values all format to nothing
        // disappears here, title included.
        layout.add(std::move(shown));
    }
    return layout;
}

RecordDetailLayout formSubmissionDetail(const Json &record)
{
    const QString name = value(record, {"submitter_name", "name"});
    const QString email = value(record, {"submitter_email", "email"});
    const QString phone = value(record, {"submitter_phone", "phone", "mobile"});
    const Json *submittedAt = json::member(record, "submitted_at");
    const Json *createdAt = json::member(record, "created_at");
    // A null `submitted_at` counts as missing and gives way to `created_at`. With neither member a
    // null value is formatted.
    const QString received = formatDateValue(submittedAt && !submittedAt->is_null() ? *submittedAt
                                             : createdAt                            ? *createdAt
                                                                                    : Json());
    const QString origin = shownAs(record, "source_label");
    const QString link = shownAs(record, "relation_status");

    RecordDetailLayout layout =
        headed(RecordDetailLayout::Kind::FormSubmission, QStringLiteral("assignment_turned_in"),
               name.isEmpty() ? QStringLiteral("Respuesta recibida") : QStringLiteral("Respuesta de ") + name);
    layout.contacts = contactActions(email, phone);

    DetailSection answers = section("Datos enviados", "fact_check", status_colors::blueRgb);
    answers.emptyMessage = QStringLiteral("Esta respuesta no contiene campos rellenados.");
    // The answers keep the order of `formAnswers`. An answer made only of spaces gets this far, is
    // trimmed to nothing by `formatFormValue` and is then dropped by `add`.
    for (const FormAnswer &answer : formAnswers(record))
        answers.add(answer.label, formatFormValue(answer.value));
    // A section with answers that all format to nothing still shows its message.
    layout.add(std::move(answers));

    // E-mail and phone are left out of this test: a response that has only those gets no
    // information card, and they appear just as contact buttons. Once one of the four tested texts
    // is there, both are listed too.
    if (!name.isEmpty() || !received.isEmpty() || !origin.isEmpty() || !link.isEmpty()) {
        DetailSection about = section("Información de la respuesta", "info", status_colors::greenRgb);
        about.add(QStringLiteral("Contacto"), name)
            .add(QStringLiteral("Correo"), email)
            .add(QStringLiteral("Teléfono"), phone)
            .add(QStringLiteral("Recibida"), received)
            .add(QStringLiteral("Origen"), origin)
            .add(QStringLiteral("Vinculación"), link);
        layout.add(std::move(about));
    }
    return layout;
}

RecordDetailLayout staffTicketDetail(const Json &record)
{
    // The `client_` names come before the `guest_` ones, so the data of a linked client wins over
    // what was entered for a guest.
    const QString email = value(record, {"client_email", "guest_email", "email"});
    const QString phone = value(record, {"client_phone", "guest_phone", "phone", "mobile"});
    const QString client = value(record, {"client_name", "guest_name"});
    const QString request = value(record, {"description", "content", "body", "message", "details"});
    const QString status = shownAs(record, "status");
    const QString priority = shownAs(record, "priority");
    const QString assignee = value(record, {"assigned_to", "owner_name"});

    RecordDetailLayout layout = headed(RecordDetailLayout::Kind::StaffTicket, QStringLiteral("confirmation_number"),
                                       recordTitle(record, QStringLiteral("Ticket")));
    layout.contacts = contactActions(email, phone);

    // `add` returns a reference to the temporary section, and the by-value parameter of
    // `layout.add` copies it before the statement ends. Keeping that reference in a variable would
    // leave it dangling.
    layout.add(section("Solicitud", "chat", status_colors::blueRgb).add(QStringLiteral("Mensaje"), request));
    DetailSection conversation = section("Conversación", "forum", status_colors::greenRgb);
    // Each message becomes one field, with author and date as the label. `ticketMessages` returns
    // only messages with text, so none is lost in `add`; without messages the card does not
    // appear.
    for (const Json &message : ticketMessages(record))
        conversation.add(ticketMessageLabel(message), ticketMessageText(message));
    layout.add(std::move(conversation));
    DetailSection followUp = section("Seguimiento", "flag", status_colors::amberRgb);
    followUp.add(QStringLiteral("Estado"), status)
        .add(QStringLiteral("Prioridad"), priority)
        .add(QStringLiteral("Asignado a"), assignee)
        .add(QStringLiteral("Cliente"), client)
        .add(QStringLiteral("Correo"), email)
        .add(QStringLiteral("Teléfono"), phone);
    layout.add(std::move(followUp));
    return layout;
}

} // namespace record_layouts

namespace record_layouts {

QColor stageColor(const QString &stage)
{
    const QString s = stage.toLower();
    // This test has to stay first, because "inactivo" contains "activo" and would otherwise turn
    // green. The match is on parts of the lower-cased text, so "perdid" covers both "Perdido" and
    // "Perdida". An empty stage ends as amber.
    if (s.contains(QLatin1String("inactivo")))
        return status_colors::red();
    if (s.contains(QLatin1String("activo")) || s.contains(QLatin1String("cliente")))
        return status_colors::green();
    if (s.contains(QLatin1String("perdid")))
        return status_colors::red();
    return status_colors::amber();
}

QString joinedAddress(const Json &record)
{
    QStringList parts;
    // Blank parts are skipped, so no doubled commas appear: an address "Calle Mayor 1" with only
    // the city "Madrid" gives "Calle Mayor 1, Madrid". With no part at all the result is empty and
    // the field is dropped.
    for (const char *key : {"address", "postal_code", "city", "province", "country"}) {
        const QString part = value(record, {key});
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

RecordDetailLayout clientProfileDetail(const Json &record, const QString &kindWord)
{
    // Keys that "Información adicional" leaves out. A field given its own place in a card above
    // must be listed here as well, or it would show twice. The set is built once, on the first
    // call.
    static const QSet<QString> profileKeys{
        QStringLiteral("id"),          QStringLiteral("name"),          QStringLiteral("first_name"),
        QStringLiteral("last_name"),   QStringLiteral("email"),         QStringLiteral("phone"),
        QStringLiteral("mobile"),      QStringLiteral("client_type"),   QStringLiteral("prospect_type"),
        QStringLiteral("lifecycle_stage"), QStringLiteral("status"),    QStringLiteral("dni"),
        QStringLiteral("nif"),         QStringLiteral("cif"),           QStringLiteral("country"),
        QStringLiteral("city"),        QStringLiteral("province"),      QStringLiteral("address"),
        QStringLiteral("postal_code"), QStringLiteral("marketing_consent_status"),
        QStringLiteral("created_at"),  QStringLiteral("updated_at")};

    RecordDetailLayout layout =
        headed(RecordDetailLayout::Kind::ClientProfile, QStringLiteral("groups"), recordTitle(record, QStringLiteral("Cliente")));
    // The lifecycle stage wins over the plain status. The same text feeds the badge, its colour
    // and the "Estado" field, so the three cannot disagree.
    const QString stage = value(record, {"lifecycle_stage", "status"});
    const QString type = value(record, {"client_type", "prospect_type"});
    layout.heroStage = stage;
    layout.heroType = type;
    layout.heroStageColor = stageColor(stage);

    const QString email = value(record, {"email"});
    const QString phone = value(record, {"phone", "mobile"});
    layout.contacts = contactActions(email, phone);

    DetailSection contact = section("Contacto", "contact_phone", status_colors::blueRgb);
    // The label "Dirección" is what gives the joined address its map button.
    contact.add(QStringLiteral("Correo"), email)
        .add(QStringLiteral("Teléfono"), phone)
        .add(QStringLiteral("Dirección"), joinedAddress(record));
    layout.add(std::move(contact));

    DetailSection profile = section("Perfil", "badge", status_colors::greenRgb);
    profile.add(QStringLiteral("Tipo de ") + kindWord, type)
        .add(QStringLiteral("Estado"), stage)
        .add(QStringLiteral("NIF / DNI"), value(record, {"dni", "nif", "cif"}))
        .add(QStringLiteral("Consentimiento comercial"), value(record, {"marketing_consent_status"}));
    layout.add(std::move(profile));

    DetailSection registry = section("Registro", "schedule", status_colors::amberRgb);
    registry.add(QStringLiteral("Identificador"), value(record, {"id"}))
        .add(QStringLiteral("Creado"), value(record, {"created_at"}))
        .add(QStringLiteral("Actualizado"), value(record, {"updated_at"}));
    layout.addLater(std::move(registry));

    DetailSection extra = section("Información adicional", "notes", status_colors::blueRgb);
    // Only an object has named fields; `items()` on an array would hand out the indexes as keys
    // and list them as labels.
    if (record.is_object()) {
        for (const auto &[key, entry] : record.items()) {
            const QString name = json::qs(key);
            if (profileKeys.contains(name) || isEmpty(entry))
                continue;
            // Added one by one: `add` drops a value that formats to nothing.
            extra.add(UiText::fieldLabel(name), formatValue(entry));
        }
    }
    layout.addLater(std::move(extra));
    return layout;
}

} // namespace record_layouts
