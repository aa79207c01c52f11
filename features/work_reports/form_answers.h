#pragma once

#include "core/models/json.h"
#include "core/presentation/mobile_attachment_reader.h"
#include "core/presentation/row_list_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

/// What filling a form needs of the device besides its pickers: how picked files are read.
struct FormPickers
{
    MobileAttachmentReader reader = MobileAttachmentReader();
};

/// The answers of a server-described form, one per field key, in the order their keys were
/// first put in: a later answer for a key replaces the earlier one in place.
class FormAnswers
{
public:
    /// Puts in every saved answer whose key is not blank.
    void load(const std::vector<Json> &saved);
    void clear() { m_entries.clear(); }
    [[nodiscard]] const Json *find(const QString &key) const;
    /// The field's answer, created when there is none (false for a check, else empty text).
    Json &valueFor(const Json &field);
    /// Shown: no `depends_on`, or the answer it names holds exactly true.
    [[nodiscard]] bool visible(const Json &field) const;
    /// Every answer, hidden and orphaned ones included, in order.
    [[nodiscard]] Json data() const;
    [[nodiscard]] bool empty() const { return m_entries.empty(); }

private:
    void put(const QString &key, Json answer);
    std::vector<std::pair<QString, Json>> m_entries;
};

/// The control of one shown field of a form.
struct FormFieldRow
{
    /// The field's place among the definitions.
    int position = 0;
    /// "check", "photo", "doc" or "text".
    QString kind;
    /// The label, with " *" for a required text, photo or document field.
    QString label;
    QString help;
    QString placeholder;
    bool checked = false;
    /// The text field's value when it was built.
    QString text;
    /// "• " and each file's name.
    QStringList files;
    bool showsAttach = false;
    QString attachLabel;
    QString attachIcon;
    [[nodiscard]] int key() const { return position; }
    static const RowRoles<FormFieldRow> &roles();
    bool operator==(const FormFieldRow &) const = default;
};

/// The controls of a form's shown fields. Roles: `position`, `kind`, `label`, `help`,
/// `placeholder`, `checked`, `text`, `files`, `showsAttach`, `attachLabel`, `attachIcon`.
class FormFieldListModel : public VANTELIA_ROW_LIST_MODEL(FormFieldRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role {
        PositionRole = firstRole,
        KindRole,
        LabelRole,
        HelpRole,
        PlaceholderRole,
        CheckedRole,
        TextRole,
        FilesRole,
        ShowsAttachRole,
        AttachLabelRole,
        AttachIconRole
    };
    using RowListModel::RowListModel;
};

namespace form_fields {
/// The rows of the shown fields, creating the answer of each; `canAttach` tells whether the
/// attachment button shows.
[[nodiscard]] std::vector<FormFieldRow> rows(const std::vector<Json> &fields, FormAnswers &answers, bool canAttach);
/// The MIME type of a document by its name's last extension.
[[nodiscard]] QString documentMimeType(const QString &fileName);
/// The key of a field (its text form).
[[nodiscard]] QString keyOf(const Json &field);
[[nodiscard]] QString typeOf(const Json &field);
} // namespace form_fields
