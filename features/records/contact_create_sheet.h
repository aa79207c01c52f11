#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/contact_kind.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

/// The words and the request path of each contact kind.
namespace contact_kinds {
/// "Cliente" or "Prospecto".
[[nodiscard]] QString word(ContactKind kind);
/// "/staff/clients" or "/staff/prospects".
[[nodiscard]] QString createPath(ContactKind kind);
} // namespace contact_kinds

/// What the user typed, as the sheet checks and sends it.
struct ContactInput
{
    QString type = QStringLiteral("persona");
    QString documentType;
    QString name;
    QString documentNumber;
    QString nationality;
    QString email;
    QString phone;
    QString address;
    QString postalCode;
    QString city;
    QString province;
    QString origin;
    QString notes;
};

/// View-model of the sheet that creates a client or a prospect on the server: a person, a
/// company or a self-employed contact, an identity document and optional contact data. Works
/// online only; closes with the created record.
class ContactCreateSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through the contact creation route")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(FormDropDownModel *typeField READ typeField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *nameField READ nameField CONSTANT)
    Q_PROPERTY(FormDropDownModel *documentTypeField READ documentTypeField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *documentNumberField READ documentNumberField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *nationalityField READ nationalityField CONSTANT)
    /// The nationality field shows (a NIE).
    Q_PROPERTY(bool nationalityShown READ nationalityShown NOTIFY formChanged)
    Q_PROPERTY(FormTextFieldModel *emailField READ emailField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *phoneField READ phoneField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *cityField READ cityField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *addressField READ addressField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *postalCodeField READ postalCodeField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *provinceField READ provinceField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *originField READ originField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *notesField READ notesField CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY formChanged)
    /// The last save's failure; empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY formChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString savingLabel READ savingLabel CONSTANT)

public:
    ContactCreateSheet(AppContext context, SessionData session, ContactKind kind, QObject *parent = nullptr);
    ~ContactCreateSheet() override;

    [[nodiscard]] static QUrl source();
    /// The sheet as the sheet host shows it.
    [[nodiscard]] static ModalRequest request(AppContext context, SessionData session, ContactKind kind);

    [[nodiscard]] ContactKind kind() const { return m_kind; }
    [[nodiscard]] QString heading() const { return QStringLiteral("Nuevo ") + contact_kinds::word(m_kind); }
    [[nodiscard]] FormDropDownModel *typeField() const { return m_type; }
    [[nodiscard]] FormTextFieldModel *nameField() const { return m_name; }
    [[nodiscard]] FormDropDownModel *documentTypeField() const { return m_documentType; }
    [[nodiscard]] FormTextFieldModel *documentNumberField() const { return m_documentNumber; }
    [[nodiscard]] FormTextFieldModel *nationalityField() const { return m_nationality; }
    [[nodiscard]] bool nationalityShown() const { return m_documentType->value() == QLatin1String("nie"); }
    [[nodiscard]] FormTextFieldModel *emailField() const { return m_email; }
    [[nodiscard]] FormTextFieldModel *phoneField() const { return m_phone; }
    [[nodiscard]] FormTextFieldModel *cityField() const { return m_city; }
    [[nodiscard]] FormTextFieldModel *addressField() const { return m_address; }
    [[nodiscard]] FormTextFieldModel *postalCodeField() const { return m_postalCode; }
    [[nodiscard]] FormTextFieldModel *provinceField() const { return m_province; }
    [[nodiscard]] FormTextFieldModel *originField() const { return m_origin; }
    [[nodiscard]] FormTextFieldModel *notesField() const { return m_notes; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] QString saveLabel() const { return QStringLiteral("Crear ") + contact_kinds::word(m_kind); }
    [[nodiscard]] static QString savingLabel() { return QStringLiteral("Guardando..."); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// What the fields hold now.
    [[nodiscard]] ContactInput input() const;
    /// The refusal of each field, by field (empty ones pass); all empty when the input passes.
    struct Refusals
    {
        QString name;
        QString documentNumber;
        QString nationality;
        QString email;
        [[nodiscard]] bool any() const
        {
            return !name.isEmpty() || !documentNumber.isEmpty() || !nationality.isEmpty() || !email.isEmpty();
        }
    };
    [[nodiscard]] static Refusals check(const ContactInput &input);
    /// The request body, keys in the server's order, empty optional texts left out.
    [[nodiscard]] static Json body(const ContactInput &input, ContactKind kind);

    /// A new contact type ("persona" when empty): the document type follows it and the
    /// document number and the nationality are emptied.
    Q_INVOKABLE void changeType(const QString &type);
    /// A new document type: the nationality is emptied unless it is a NIE.
    Q_INVOKABLE void changeDocumentType(const QString &type);
    /// "Crear …".
    Q_INVOKABLE void save();
    /// The notes field's done key: a save, unless one runs.
    Q_INVOKABLE void notesDone();
    /// Checks, posts and closes with the created record; ends when done.
    QCoro::Task<> submit();

Q_SIGNALS:
    void formChanged();

private:
    [[nodiscard]] bool shown() const;
    void applyType();
    void setSaving(bool saving);

    AppContext m_context;
    SessionData m_session;
    SubmissionOperationId m_submission;
    ContactKind m_kind;
    ScreenTasks *m_tasks;
    FormDropDownModel *m_type;
    FormTextFieldModel *m_name;
    FormDropDownModel *m_documentType;
    FormTextFieldModel *m_documentNumber;
    FormTextFieldModel *m_nationality;
    FormTextFieldModel *m_email;
    FormTextFieldModel *m_phone;
    FormTextFieldModel *m_city;
    FormTextFieldModel *m_address;
    FormTextFieldModel *m_postalCode;
    FormTextFieldModel *m_province;
    FormTextFieldModel *m_origin;
    FormTextFieldModel *m_notes;
    bool m_saving = false;
    QString m_errorText;
};
