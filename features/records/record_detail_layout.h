#pragma once

#include "core/models/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One label and value of a detail section. An address also opens a map search.
struct DetailField
{
    Q_GADGET
    QML_VALUE_TYPE(detailField)
    Q_PROPERTY(QString label MEMBER label)
    /// Free text; its phone numbers, e-mail and web addresses can be opened.
    Q_PROPERTY(QString value MEMBER value)
    /// The map search of an address; empty for any other field.
    Q_PROPERTY(QUrl mapLink MEMBER mapLink)
    /// The field has a map button.
    Q_PROPERTY(bool opensMap READ opensMap)

public:
    QString label;
    QString value;
    QUrl mapLink;

    [[nodiscard]] bool opensMap() const { return !mapLink.isEmpty(); }

    friend bool operator==(const DetailField &, const DetailField &) = default;
};

/// One button of the contact card: its icon, its label and the link it opens.
struct ContactAction
{
    Q_GADGET
    QML_VALUE_TYPE(contactAction)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QUrl link MEMBER link)

public:
    QString icon;
    QString label;
    QUrl link;

    friend bool operator==(const ContactAction &, const ContactAction &) = default;
};

/// A titled card of fields in its accent colour. It keeps only fields with a value; without
/// any it shows its empty message, or nothing when it has none.
struct DetailSection
{
    Q_GADGET
    QML_VALUE_TYPE(detailSection)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor accent MEMBER accent)
    /// The `DetailField`s, in order.
    Q_PROPERTY(QVariantList fields READ fieldList)
    /// Shown under the header when no field has a value.
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage)

public:
    QString title;
    QString icon;
    QColor accent;
    QList<DetailField> fields;
    QString emptyMessage;

    /// Adds a field unless its value is empty.
    DetailSection &add(const QString &label, const QString &value);
    [[nodiscard]] bool shown() const { return !fields.isEmpty() || !emptyMessage.isEmpty(); }
    [[nodiscard]] QVariantList fieldList() const;
    [[nodiscard]] QStringList labels() const;
    [[nodiscard]] QString valueOf(const QString &label) const;
};

/// What one record looks like on the detail screen: the heading card, the contact card when
/// there is a phone or an e-mail, and the sections that show, top to bottom.
struct RecordDetailLayout
{
    Q_GADGET
    QML_VALUE_TYPE(recordDetailLayout)
    Q_PROPERTY(QString headerIcon MEMBER headerIcon)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QColor headerAccent MEMBER headerAccent)
    /// The contact card's `ContactAction`s; no card when empty.
    Q_PROPERTY(QVariantList contactActions READ actionList)
    /// The `DetailSection`s that show.
    Q_PROPERTY(QVariantList sections READ sectionList)
    /// A client's or a prospect's profile: the hero panel in place of the heading card, and the
    /// live cards (activity, budgets) between `sections` and `laterSections`.
    Q_PROPERTY(bool profile READ profile)
    Q_PROPERTY(QString heroType MEMBER heroType)
    Q_PROPERTY(QString heroStage MEMBER heroStage)
    Q_PROPERTY(QColor heroStageColor MEMBER heroStageColor)
    /// The `DetailSection`s under the live cards.
    Q_PROPERTY(QVariantList laterSections READ laterSectionList)

public:
    /// Which of the layouts a record takes.
    enum class Kind { FormSubmission, StaffTicket, ClientProfile, Generic };

    Kind kind = Kind::Generic;
    QString headerIcon;
    QString heading;
    QColor headerAccent;
    QList<ContactAction> contacts;
    QList<DetailSection> shownSections;
    QString heroType;
    QString heroStage;
    QColor heroStageColor;
    QList<DetailSection> laterSections;

    /// Adds the section when it shows.
    void add(DetailSection section);
    /// Adds the section under the live cards when it shows.
    void addLater(DetailSection section);
    [[nodiscard]] bool profile() const { return kind == Kind::ClientProfile; }
    [[nodiscard]] QVariantList actionList() const;
    [[nodiscard]] QVariantList sectionList() const;
    [[nodiscard]] QVariantList laterSectionList() const;
    /// The section titled `title`; null when it does not show.
    [[nodiscard]] const DetailSection *section(const QString &title) const;
    [[nodiscard]] QStringList sectionTitles() const;
};

namespace record_layouts {

/// The layout for a record read from `endpoint`: a form response wherever it comes from, then
/// by the endpoint's prefix (exact, case-sensitive).
[[nodiscard]] RecordDetailLayout::Kind chooseLayout(const Json &record, const QString &endpoint);

/// The contact card's buttons: call and WhatsApp for a phone, e-mail for an address.
[[nodiscard]] QList<ContactAction> contactActions(const QString &email, const QString &phone);

/// Any record's fields in titled groups under `icon` and its name (else `fallbackTitle`).
[[nodiscard]] RecordDetailLayout genericRecordDetail(const Json &record, const QString &icon, const QString &fallbackTitle);
/// One response to a web form: who sent it, the answers in the form's order, where it came from.
[[nodiscard]] RecordDetailLayout formSubmissionDetail(const Json &record);
/// A support ticket: its request, its conversation and its follow-up.
[[nodiscard]] RecordDetailLayout staffTicketDetail(const Json &record);
/// A client's or a prospect's profile; `kindWord` is "cliente" or "prospecto".
[[nodiscard]] RecordDetailLayout clientProfileDetail(const Json &record, const QString &kindWord);
/// The stage badge's colour: inactive red, active or client green, lost red, anything else amber.
[[nodiscard]] QColor stageColor(const QString &stage);
/// Address, postal code, city, province and country, those that are not empty, joined by ", ".
[[nodiscard]] QString joinedAddress(const Json &record);

} // namespace record_layouts
