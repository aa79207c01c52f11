/*
 * Chooses the text shown for a failed change, from the most specific cause to the failure's own
 * message. The general overload looks for a CrmApiException at run time and passes it to the
 * specific one.
 */
#include "mobile_mutation_error_message.h"

#include "screen_state.h"

QString mobileMutationErrorMessage(const CrmApiException &failure)
{
    // A conflict says more than the kind it also carries, so it is tested first.
    if (failure.statusCode() == 409)
        return QStringLiteral("El registro cambió en el CRM. Recarga la ficha antes de continuar.");
    if (failure.kind() == CrmApiErrorKind::unauthorized)
        return QStringLiteral("Tu sesión o permiso ha cambiado. Vuelve a cargar la pantalla.");
    if (failure.kind() == CrmApiErrorKind::forbidden)
        return QStringLiteral("No tienes permiso para realizar esta acción.");
    return failure.message();
}

QString mobileMutationErrorMessage(const std::exception &failure)
{
    // The dereferenced pointer has the derived type, so this call picks the other overload and
    // does not recurse.
    if (const auto *crm = dynamic_cast<const CrmApiException *>(&failure))
        return mobileMutationErrorMessage(*crm);
    return failureText(failure);
}
