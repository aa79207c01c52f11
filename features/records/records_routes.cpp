/*
 * Fills three entries of the context's route table with lambdas that build a new page or sheet
 * request for each call, handing over the session and other arguments by move.
 */
#include "records_routes.h"

#include "contact_create_sheet.h"
#include "form_submissions_screen.h"
#include "read_only_record_detail_screen.h"

void installRecordsRoutes(AppContext &context)
{
    // A pointer, not a copy, so a route called later sees what `context` holds then, including
    // routes installed after these; `context` must stay at this address.
    const AppContext *shared = &context;
    context.routes.recordDetail = [shared](SessionData session, QString endpoint, QString title, QString icon,
                                           Json initialRecord) {
        return NavigatorPage{ReadOnlyRecordDetailScreen::pageSource(),
                             new ReadOnlyRecordDetailScreen(*shared, std::move(session), std::move(endpoint),
                                                            std::move(title), std::move(icon),
                                                            std::move(initialRecord))};
    };
    context.routes.formSubmissions = [shared](SessionData session, qint64 formId, QString title) {
        return NavigatorPage{FormSubmissionsScreen::pageSource(),
                             new FormSubmissionsScreen(*shared, std::move(session), formId, std::move(title))};
    };
    context.routes.contactCreateSheet = [shared](SessionData session, ContactKind kind) {
        return ContactCreateSheet::request(*shared, std::move(session), kind);
    };
}
