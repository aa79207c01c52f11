/*
 * Maps an entry's three shown texts to list roles and numbers incoming rows from 0, so a row's key
 * is its place in the list.
 */
#include "fichador_entries.h"

const RowRoles<FichadorEntry> &FichadorEntry::roles()
{
    static const RowRoles<FichadorEntry> table{
        fieldRole("title", &FichadorEntry::title),
        fieldRole("subtitle", &FichadorEntry::subtitle),
        fieldRole("icon", &FichadorEntry::icon),
    };
    return table;
}

void FichadorEntryListModel::show(std::vector<FichadorEntry> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].position = int(i);
    setRows(std::move(rows));
}
