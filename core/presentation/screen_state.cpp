#include "screen_state.h"

QString failureText(const std::exception &failure)
{
    // Every failure type of the app keeps its user-facing text as UTF-8 in what().
    return QString::fromUtf8(failure.what());
}
