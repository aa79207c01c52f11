#pragma once

#include "core/models/json.h"
#include "core/presentation/mobile_attachment_reader.h"
#include "core/presentation/row_list_model.h"
#include "core/widgets/form_text_field.h"

#include <QHash>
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
    bool checked = false;
    /// The text input of a text field, holding its current answer; null for other kinds.
    FormTextFieldModel *textField = nullptr;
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
/// `checked`, `textField`, `files`, `showsAttach`, `attachLabel`, `attachIcon`.
///
/// The text inputs live here, one per field position, for as long as the form: a control the
/// view builds again (scrolled back into a list, or kept by a repeater for the next template)
/// shows the answer as it stands, never the text of an earlier build.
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
        CheckedRole,
        TextFieldRole,
        FilesRole,
        ShowsAttachRole,
        AttachLabelRole,
        AttachIconRole
    };
    using RowListModel::RowListModel;

    /// Lists the shown fields as the answers stand, creating the answer of each. `canAttach`
    /// tells whether the attachment button shows, `textEnabled` whether text can be typed.
    void show(const std::vector<Json> &fields, FormAnswers &answers, bool canAttach, bool textEnabled);

Q_SIGNALS:
    /// The user changed the text of the field at `position`.
    void textEdited(int position, const QString &text);

private:
    [[nodiscard]] FormTextFieldModel *textFieldAt(int position);

    QHash<int, FormTextFieldModel *> m_textFields;
};

namespace form_fields {
/// The MIME type of a document by its name's last extension.
[[nodiscard]] QString documentMimeType(const QString &fileName);
/// The key of a field (its text form).
[[nodiscard]] QString keyOf(const Json &field);
[[nodiscard]] QString typeOf(const Json &field);
} // namespace form_fields
