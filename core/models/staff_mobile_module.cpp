/*
 * Reads the server's module descriptions and answers which HTTP methods their operations allow.
 * StaffMobileModule::fromJson hands the nested objects to the readers of the smaller types, and
 * each starts from a default-built value, so the initial values in the header serve as fallbacks.
 * Operations, columns and fields without an id or key are dropped, since nothing could refer to
 * them. Methods are put in upper case on reading, and the later look-ups rely on that.
 */
#include "staff_mobile_module.h"

namespace {

// The text of a member, or the default only when it is missing or null (an empty text stays).
QString textOrDefault(const Json &object, std::string_view key, const QString &fallback)
{
    return json::optionalTextOf(object, key).value_or(fallback);
}

// Elements that are no text are converted, not skipped: 5 becomes "5" and null an empty text. A
// member that is no list gives an empty result.
QStringList texts(const Json &object, std::string_view key)
{
    QStringList result;
    const Json *list = json::member(object, key);
    if (list && list->is_array()) {
        for (const Json &element : *list)
            result << json::text(element);
    }
    return result;
}

} // namespace

bool StaffMobileOperation::allows(const QString &method) const
{
    // Only the argument is converted, so the stored methods must already be in upper case, as
    // fromJson leaves them.
    return methods.contains(method.toUpper());
}

StaffMobileOperation StaffMobileOperation::fromJson(const Json &object)
{
    StaffMobileOperation operation;
    operation.id = json::textOf(object, "id");
    for (const QString &method : texts(object, "methods"))
        operation.methods << method.toUpper();
    return operation;
}

StaffMobileColumn StaffMobileColumn::fromJson(const Json &object)
{
    return {json::textOf(object, "key"), json::textOf(object, "label")};
}

StaffMobileListUi StaffMobileListUi::fromJson(const Json &object)
{
    StaffMobileListUi ui;
    ui.operation = json::textOf(object, "operation");
    // The field still holds its initial value when it is passed as the fallback, so "id" stays
    // unless the member is there and not null.
    ui.itemId = textOrDefault(object, "item_id", ui.itemId);
    ui.titleField = json::textOf(object, "title_field");
    ui.subtitleFields = texts(object, "subtitle_fields");
    ui.emptyLabel = textOrDefault(object, "empty_label", ui.emptyLabel);
    for (const Json &element : json::objectsOf(object, "columns")) {
        StaffMobileColumn column = StaffMobileColumn::fromJson(element);
        // The key is tested before the move, as the column must not be read afterwards.
        if (!column.key.isEmpty())
            ui.columns.push_back(std::move(column));
    }
    return ui;
}

StaffMobileField StaffMobileField::fromJson(const Json &object)
{
    StaffMobileField field;
    field.key = json::textOf(object, "key");
    field.label = json::textOf(object, "label");
    field.type = textOrDefault(object, "type", field.type);
    field.required = json::isTrue(object, "required");
    // Options are kept even with an empty value or label, unlike fields without a key; elements
    // that are no objects are dropped.
    for (const Json &option : json::objectsOf(object, "options"))
        field.options.push_back({json::textOf(option, "value"), json::textOf(option, "label")});
    return field;
}

StaffMobileFormUi StaffMobileFormUi::fromJson(const Json &object)
{
    StaffMobileFormUi ui;
    ui.saveOperation = json::textOf(object, "save_operation");
    ui.submitLabel = textOrDefault(object, "submit_label", ui.submitLabel);
    for (const Json &element : json::objectsOf(object, "fields")) {
        StaffMobileField field = StaffMobileField::fromJson(element);
        if (!field.key.isEmpty())
            ui.fields.push_back(std::move(field));
    }
    return ui;
}

bool StaffMobileModule::allows(const QString &operationId, const QString &method) const
{
    // Looks at each operation with this id, so when an id appears twice it is enough that one of
    // them lists the method.
    return std::any_of(operations.begin(), operations.end(), [&](const StaffMobileOperation &operation) {
        return operation.id == operationId && operation.allows(method);
    });
}

std::optional<QString> StaffMobileModule::methodFor(const QString &operationId) const
{
    // Takes the first operation with this id; later ones with the same id are not looked at.
    const auto found = std::find_if(operations.begin(), operations.end(),
                                    [&](const StaffMobileOperation &operation) { return operation.id == operationId; });
    if (found == operations.end())
        return std::nullopt;
    // The order here decides, not the order in the list: GET, PATCH, POST gives POST, while GET,
    // DELETE holds none of the three and gives GET.
    for (const char *preferred : {"POST", "PUT", "PATCH"}) {
        if (found->methods.contains(QLatin1String(preferred)))
            return QString::fromLatin1(preferred);
    }
    if (found->methods.isEmpty())
        return std::nullopt;
    return found->methods.first();
}

StaffMobileModule StaffMobileModule::fromJson(const Json &object)
{
    StaffMobileModule module;
    module.slug = json::textOf(object, "slug");
    // Read through its text form, so 2 and "2" both give 2; a missing version, "2.0" or a number
    // beyond 64 bits gives 1.
    module.version = json::parseInteger(json::textOf(object, "version")).value_or(1);
    module.title = textOrDefault(object, "title", module.title);
    module.icon = textOrDefault(object, "icon", module.icon);
    module.screenType = json::textOf(object, "screen_type");
    for (const Json &element : json::objectsOf(object, "operations")) {
        StaffMobileOperation operation = StaffMobileOperation::fromJson(element);
        if (!operation.id.isEmpty())
            module.operations.push_back(std::move(operation));
    }
    // list and form stay none unless their member is an object, which keeps "not described" apart
    // from "described with defaults" (an empty object).
    if (const Json *ui = json::member(object, "ui"); ui && ui->is_object()) {
        if (const Json *list = json::member(*ui, "list"); list && list->is_object())
            module.list = StaffMobileListUi::fromJson(*list);
        if (const Json *form = json::member(*ui, "form"); form && form->is_object())
            module.form = StaffMobileFormUi::fromJson(*form);
    }
    return module;
}

StaffMember StaffMember::fromJson(const Json &object)
{
    StaffMember member;
    member.id = json::integerOf(object, "id");
    // The default stands in for a missing or null name; blanks around a given one are cut.
    member.name = textOrDefault(object, "name", QStringLiteral("Usuario")).trimmed();
    member.email = json::textOf(object, "email").trimmed();
    return member;
}
