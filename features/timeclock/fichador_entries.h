#pragma once

#include "core/presentation/row_list_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

/// One row of the time clock's lists: an icon, a title and a subtitle (an alert, a profile
/// line, a shift, a request, a clock record, a daily closing).
struct FichadorEntry
{
    int position = 0;
    QString title;
    QString subtitle;
    QString icon;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<FichadorEntry> &roles();
    bool operator==(const FichadorEntry &) const = default;
};

/// Rows of one of the time clock's lists. Roles: `title`, `subtitle`, `icon`.
class FichadorEntryListModel : public VANTELIA_ROW_LIST_MODEL(FichadorEntry)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, SubtitleRole, IconRole };

    using RowListModel::RowListModel;

    /// Replaces the rows, numbering them in order.
    void show(std::vector<FichadorEntry> rows);
};
