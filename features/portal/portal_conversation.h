#pragma once

#include "core/network/crm_api_exception.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/row_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

/// One bubble of a portal conversation (a ticket's or a chat topic's): who wrote it, on which
/// side it sits and its text.
struct PortalMessageRow
{
    /// Its place in the conversation; messages carry no id of their own.
    int index = 0;
    /// The client user's own message (right, primary tint); else the staff's (left).
    bool own = false;
    QString author;
    QString text;

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<PortalMessageRow> &roles();
    bool operator==(const PortalMessageRow &) const = default;
};

/// The bubbles of a conversation in the order received. Roles: `own`, `author`, `text`.
class PortalMessageListModel : public VANTELIA_ROW_LIST_MODEL(PortalMessageRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { OwnRole = firstRole, AuthorRole, TextRole };

    using RowListModel::RowListModel;
};

/// A snack bar of the portal's screens (4 seconds), on the context's messenger or the root one.
void showPortalSnackBar(const AppContext &context, const QString &text);

/// What a change whose failure is no `CrmApiException` shows: the failure's own text, or the
/// client's general failure text when it has none.
[[nodiscard]] QString portalChangeFailureText(const QString &failure);

/// Awaits `change`; the message of the `CrmApiException` it failed with, none when it succeeded
/// (its value is not read). Any other failure passes on.
template <typename T> [[nodiscard]] QCoro::Task<std::optional<QString>> refusalOf(QCoro::Task<T> change)
{
    std::optional<QString> refusal;
    try {
        co_await std::move(change);
    } catch (const CrmApiException &error) {
        refusal = error.message();
    }
    co_return refusal;
}

/// A change the user started on a portal screen: runs `action` through the screen's `runner`
/// (nothing when one runs already) and shows the refusal it answers in a snack bar while the
/// screen lives. True when it ran and was not refused. Any other failure is passed on once the
/// runner is idle again.
[[nodiscard]] QCoro::Task<bool> runPortalChange(QPointer<QObject> screen, AppContext context,
                                                MobileMutationRunner *runner,
                                                std::function<QCoro::Task<std::optional<QString>>()> action);
