#include "app_context.h"

void startOver(const AppContext &context, NavigatorPage page)
{
    // Dialogs lie over the sheets: the top layers go first, as a user would close them.
    if (context.dialogs)
        context.dialogs->closeAll();
    if (context.sheets)
        context.sheets->closeAll();
    // What the last session said is not for whoever sits down next.
    if (context.messenger)
        context.messenger->clearSessionSnackBars();
    if (context.navigator)
        context.navigator->replaceAll(std::move(page));
    else
        delete page.model;
}
