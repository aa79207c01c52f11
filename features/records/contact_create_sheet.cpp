#include "contact_create_sheet.h"
#include "qml_pages/vantelia_records.h"

#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/presentation/screen_state.h"

#include <QPointer>
#include <QRegularExpression>

namespace contact_kinds {

QString word(ContactKind kind)
{
    return kind == ContactKind::prospect ? QStringLiteral("Prospecto") : QStringLiteral("Cliente");
}

QString createPath(ContactKind kind)
{
    return kind == ContactKind::prospect ? QStringLiteral("/staff/prospects") : QStringLiteral("/staff/clients");
}

} // namespace contact_kinds

namespace {

const QString company = QStringLiteral("empresa");
const QString noDocumentType = QStringLiteral("Selecciona el tipo de documento.");

// The created record; an answer without it is an unknown outcome, settled with the request.
QCoro::Task<Json> createRecord(SessionData session, QString path, Json body, QString operationId)
{
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("POST"), path,
                                                     std::move(body), std::move(operationId));
    const Json *data = json::member(answer, "data");
    if (!data || !data->is_object())
        throw CrmApiException(QStringLiteral("El CRM no devolvió el registro creado."),
                              CrmApiErrorKind::invalidResponse);
    co_return Json(*data);
}

FormTextFieldModel *textField(QObject *parent, const QString &label, int lines = 1, int maxLines = 1)
{
    auto *field = new FormTextFieldModel(parent);
    field->setLabel(label);
    field->setLines(lines);
    field->setMaxLines(maxLines);
    return field;
}

void put(Json &body, const char *key, const QString &text)
{
    if (!text.isEmpty())
        body[key] = json::ss(text);
}

} // namespace

ContactCreateSheet::ContactCreateSheet(AppContext context, SessionData session, ContactKind kind, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_kind(kind),
      m_tasks(new ScreenTasks(this)), m_type(new FormDropDownModel(this)), m_name(textField(this, {})),
      m_documentType(new FormDropDownModel(this)), m_documentNumber(textField(this, {})),
      m_nationality(textField(this, QStringLiteral("Nacionalidad"))),
      m_email(textField(this, QStringLiteral("Correo electrónico (opcional)"))),
      m_phone(textField(this, QStringLiteral("Teléfono (opcional)"))),
      m_city(textField(this, QStringLiteral("Ciudad (opcional)"))),
      m_address(textField(this, QStringLiteral("Dirección (opcional)"))),
      m_postalCode(textField(this, QStringLiteral("Código postal (opcional)"))),
      m_province(textField(this, QStringLiteral("Provincia (opcional)"))),
      m_origin(textField(this, QStringLiteral("Origen (opcional)"))),
      m_notes(textField(this, QStringLiteral("Notas (opcional)"), 3, 5))
{
    m_type->setLabel(QStringLiteral("Tipo de ") + contact_kinds::word(kind));
    m_type->setOptions({{QStringLiteral("persona"), QStringLiteral("Persona"), {}},
                        {company, QStringLiteral("Empresa"), {}},
                        {QStringLiteral("autonomo"), QStringLiteral("Autónomo"), {}}});
    m_type->setValue(QStringLiteral("persona"));
    m_documentType->setLabel(QStringLiteral("Tipo de documento"));
    connect(m_type, &FormDropDownModel::chosen, this, &ContactCreateSheet::changeType);
    connect(m_documentType, &FormDropDownModel::chosen, this, &ContactCreateSheet::changeDocumentType);
    applyType();
}

ContactCreateSheet::~ContactCreateSheet() = default;

QUrl ContactCreateSheet::source()
{
    return qml_pages::records::ContactCreateSheetView();
}

ModalRequest ContactCreateSheet::request(AppContext context, SessionData session, ContactKind kind)
{
    return {source(), new ContactCreateSheet(std::move(context), std::move(session), kind)};
}

void ContactCreateSheet::applyType()
{
    const bool isCompany = m_type->value() == company;
    m_name->setLabel(isCompany ? QStringLiteral("Razón social") : QStringLiteral("Nombre completo"));
    if (isCompany) {
        m_documentType->setOptions({{QStringLiteral("cif"), QStringLiteral("CIF"), {}}});
        m_documentType->setValue(QStringLiteral("cif"));
        m_documentNumber->setLabel(QStringLiteral("CIF"));
        m_documentNumber->setHint(QStringLiteral("A12345678"));
    } else {
        m_documentType->setOptions({{QString(), QStringLiteral("Sin documento por ahora"), {}},
                                    {QStringLiteral("dni"), QStringLiteral("DNI"), {}},
                                    {QStringLiteral("nie"), QStringLiteral("NIE"), {}},
                                    {QStringLiteral("passport"), QStringLiteral("Pasaporte"), {}}});
        m_documentType->setValue(QString());
        m_documentNumber->setLabel(QStringLiteral("Número de documento (opcional)"));
        m_documentNumber->setHint(QString());
    }
    Q_EMIT formChanged();
}

void ContactCreateSheet::changeType(const QString &type)
{
    if (m_saving)
        return;
    m_type->setValue(type.isEmpty() ? QStringLiteral("persona") : type);
    m_documentNumber->setText(QString());
    m_nationality->setText(QString());
    applyType();
}

void ContactCreateSheet::changeDocumentType(const QString &type)
{
    if (m_saving)
        return;
    m_documentType->setValue(type);
    if (type != QLatin1String("nie"))
        m_nationality->setText(QString());
    // That refusal stands under the number but asks for this choice.
    if (m_documentNumber->errorText() == noDocumentType)
        m_documentNumber->setErrorText(QString());
    Q_EMIT formChanged();
}

ContactInput ContactCreateSheet::input() const
{
    ContactInput in;
    in.type = m_type->value();
    in.documentType = m_documentType->value();
    in.name = m_name->text().trimmed();
    in.documentNumber = m_documentNumber->text().trimmed();
    in.nationality = m_nationality->text().trimmed();
    in.email = m_email->text().trimmed();
    in.phone = m_phone->text().trimmed();
    in.address = m_address->text().trimmed();
    in.postalCode = m_postalCode->text().trimmed();
    in.city = m_city->text().trimmed();
    in.province = m_province->text().trimmed();
    in.origin = m_origin->text().trimmed();
    in.notes = m_notes->text().trimmed();
    return in;
}

ContactCreateSheet::Refusals ContactCreateSheet::check(const ContactInput &input)
{
    Refusals refusals;
    const bool isCompany = input.type == company;
    if (input.name.trimmed().isEmpty())
        refusals.name = isCompany ? QStringLiteral("La razón social es obligatoria.")
                                  : QStringLiteral("El nombre es obligatorio.");
    const QString number = input.documentNumber.trimmed();
    if (isCompany && number.isEmpty())
        refusals.documentNumber = QStringLiteral("El CIF es obligatorio.");
    else if (!number.isEmpty() && input.documentType.isEmpty())
        refusals.documentNumber = noDocumentType;
    if (input.documentType == QLatin1String("nie") && input.nationality.trimmed().isEmpty())
        refusals.nationality = QStringLiteral("La nacionalidad es obligatoria para NIE.");
    // Anchored: an unanchored match would accept a second line after a valid address.
    static const QRegularExpression email(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    const QString address = input.email.trimmed();
    if (!address.isEmpty() && !email.match(address).hasMatch())
        refusals.email = QStringLiteral("Indica un correo válido.");
    return refusals;
}

Json ContactCreateSheet::body(const ContactInput &input, ContactKind kind)
{
    const bool prospect = kind == ContactKind::prospect;
    Json body = Json::object();
    body["name"] = json::ss(input.name.trimmed());
    body[prospect ? "prospect_type" : "client_type"] = json::ss(input.type);
    put(body, "document_type", input.documentType.trimmed());
    put(body, "dni", input.documentNumber.trimmed());
    put(body, "nationality", input.nationality.trimmed());
    put(body, "email", input.email.trimmed());
    put(body, "phone", input.phone.trimmed());
    put(body, "address", input.address.trimmed());
    put(body, "zip_code", input.postalCode.trimmed());
    put(body, "city", input.city.trimmed());
    put(body, "province", input.province.trimmed());
    put(body, prospect ? "source" : "lead_source", input.origin.trimmed());
    put(body, prospect ? "notes" : "lead_notes", input.notes.trimmed());
    return body;
}

bool ContactCreateSheet::shown() const
{
    if (!m_context.sheets)
        return false;
    for (const ModalLayer &layer : m_context.sheets->rows()) {
        if (layer.model == this)
            return true;
    }
    return false;
}

void ContactCreateSheet::setSaving(bool saving)
{
    m_saving = saving;
    for (FormFieldModel *field : std::initializer_list<FormFieldModel *>{m_type, m_documentType})
        field->setEnabled(!saving);
    Q_EMIT formChanged();
}

void ContactCreateSheet::save()
{
    if (m_saving)
        return;
    m_tasks->launch([this] { return submit(); });
}

void ContactCreateSheet::notesDone()
{
    save();
}

QCoro::Task<> ContactCreateSheet::submit()
{
    if (m_saving)
        co_return;
    const ContactInput in = input();
    const Refusals refusals = check(in);
    m_name->setErrorText(refusals.name);
    m_documentNumber->setErrorText(refusals.documentNumber);
    m_nationality->setErrorText(nationalityShown() ? refusals.nationality : QString());
    m_email->setErrorText(refusals.email);
    if (refusals.any())
        co_return;
    const QPointer<ContactCreateSheet> self(this);
    m_errorText.clear();
    setSaving(true);
    std::optional<Json> created;
    QString failure;
    try {
        const QString path = contact_kinds::createPath(m_kind);
        const Json sent = body(in, m_kind);
        auto creating = m_submission.submit(
            path, sent, [&](const QString &id) { return createRecord(m_session, path, sent, id); });
        created = co_await std::move(creating);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self || !shown())
        co_return;
    setSaving(false);
    if (created) {
        m_context.sheets->close(this, std::any(std::move(*created)));
        co_return;
    }
    m_errorText = failure;
    Q_EMIT formChanged();
}
