#pragma once

#include "core/network/crm_api_exception.h"

#include <QString>

#include <exception>

/// The Spanish text a screen shows for a change the server refused.
[[nodiscard]] QString mobileMutationErrorMessage(const CrmApiException &failure);

/// The text for any failed change: `mobileMutationErrorMessage` of a `CrmApiException`, the
/// text form of any other failure.
[[nodiscard]] QString mobileMutationErrorMessage(const std::exception &failure);
