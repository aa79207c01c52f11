/*
 * Holds what portal conversations share: the roles of a message bubble, the snack bar, and the
 * running of a user's change with its refusal shown.
 */
#include "portal_conversation.h"

#include "core/presentation/app_messenger.h"

#include <exception>

const RowRoles<PortalMessageRow> &PortalMessageRow::roles()
{
    static const RowRoles<PortalMessageRow> table{
        fieldRole("own", &PortalMessageRow::own),
        fieldRole("author", &PortalMessageRow::author),
        fieldRole("text", &PortalMessageRow::text),
    };
    return table;
}

void showPortalSnackBar(const AppContext &context, const QString &text)
{
    // With neither a context messenger nor a root one, the text is dropped.
    AppMessenger *messenger = context.messenger ? context.messenger : appMessengerKey().currentMessenger();
    if (messenger)
        messenger->showMessage(text, defaultSnackBarDuration);
}

QString portalChangeFailureText(const QString &failure)
{
    return failure.isEmpty() ? QStringLiteral("No fue posible completar la operacion solicitada.") : failure;
}

QCoro::Task<bool> runPortalChange(QPointer<QObject> screen, AppContext context, MobileMutationRunner *runner,
                                  std::function<QCoro::Task<std::optional<QString>>()> action)
{
    // The outer optional is empty when the runner ran nothing, the inner one when the action was
    // not refused.
    std::optional<std::optional<QString>> outcome;
    std::exception_ptr failure;
    try {
        auto run = runner->run(std::move(action));
        outcome = co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the screen check, so the failure reaches the caller even if the screen is gone.
    if (failure)
        std::rethrow_exception(failure);
    if (!screen || !outcome)
        co_return false;
    if (*outcome) {
        showPortalSnackBar(context, **outcome);
        co_return false;
    }
    co_return true;
}
