/*
 * Drives a form field that shows the chosen staff members and lets the user change the choice in a
 * sheet. The field awaits the directory, sums up its loading state or the chosen names in a
 * subtitle, and on opening gives the sheet model copies of the directory and the selection. The
 * sheet keeps the ticked ids apart from the rows it lists, so ticks outlast a search, and closes
 * with those ids as its result. The field only emits that result through changed; its own
 * selection stays as it is until setSelectedIds is called.
 */
#include "member_picker_field.h"
#include "qml_pages/vantelia_widgets.h"

namespace {

const QUrl sheetSource = qml_pages::widgets::MemberPickerSheet();

// The query must already be in lower case, as only the member's side is lowered here.
bool matches(const StaffMember &member, const QString &query)
{
    return query.isEmpty() || member.name.toLower().contains(query) || member.email.toLower().contains(query);
}

} // namespace

// --- StaffMemberListModel

const RowRoles<StaffMemberRow> &StaffMemberRow::roles()
{
    static const RowRoles<StaffMemberRow> table{
        {"memberId", [](const StaffMemberRow &row) { return QVariant(row.member.id); }},
        {"name", [](const StaffMemberRow &row) { return QVariant(row.member.name); }},
        {"email", [](const StaffMemberRow &row) { return QVariant(row.member.email); }},
        fieldRole("checked", &StaffMemberRow::checked)};
    return table;
}

void StaffMemberListModel::reset(std::vector<StaffMember> members, const QList<qint64> &checked)
{
    std::vector<StaffMemberRow> rows;
    rows.reserve(members.size());
    for (StaffMember &member : members) {
        const bool ticked = checked.contains(member.id);
        rows.push_back({std::move(member), ticked});
    }
    setRows(std::move(rows));
}

void StaffMemberListModel::setChecked(const QList<qint64> &checked)
{
    // Changes a copy, so the new ticks reach the model through setRows like any other change of
    // rows.
    std::vector<StaffMemberRow> next = rows();
    for (StaffMemberRow &row : next)
        row.checked = checked.contains(row.member.id);
    setRows(std::move(next));
}

std::vector<StaffMember> StaffMemberListModel::members() const
{
    std::vector<StaffMember> members;
    members.reserve(rows().size());
    for (const StaffMemberRow &row : rows())
        members.push_back(row.member);
    return members;
}

// --- MemberPickerSheetModel

MemberPickerSheetModel::MemberPickerSheetModel(std::vector<StaffMember> directory, QList<qint64> selectedIds,
                                               QString title, QObject *parent)
    : QObject(parent), m_directory(std::move(directory)), m_selected(std::move(selectedIds)),
      m_title(std::move(title)), m_list(new StaffMemberListModel(this))
{
    // The search text is still empty and matches everyone, so the list starts with the whole
    // directory.
    refresh();
}

QUrl MemberPickerSheetModel::source()
{
    return sheetSource;
}

void MemberPickerSheetModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    // Stored before refresh, which reads the query from it.
    m_searchText = text;
    Q_EMIT searchTextChanged();
    refresh();
}

void MemberPickerSheetModel::refresh()
{
    // Typing " ANA " searches for "ana", which also finds "Mariana".
    const QString query = m_searchText.trimmed().toLower();
    std::vector<StaffMember> listed;
    for (const StaffMember &member : m_directory) {
        if (matches(member, query))
            listed.push_back(member);
    }
    m_list->reset(std::move(listed), m_selected);
    Q_EMIT listChanged();
}

void MemberPickerSheetModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_list->count())
        return;
    // The row counts within the filtered list, not the directory: if a search leaves two of ten
    // members, row 1 is the second match. The id is what identifies the member from here on.
    const qint64 id = m_list->rowAt(row).member.id;
    // A member hidden by the search keeps its tick: only this one changes.
    if (checked && !m_selected.contains(id))
        m_selected.append(id);
    else if (!checked)
        m_selected.removeAll(id);
    // The search has not changed, so only the ticks are renewed and the directory is not filtered
    // again.
    m_list->setChecked(m_selected);
}

void MemberPickerSheetModel::done()
{
    // The result must hold a QList<qint64>, the type open asks for when it shows the sheet.
    if (m_host)
        m_host->close(this, std::any(m_selected));
}

// --- MemberPickerFieldModel

MemberPickerFieldModel::MemberPickerFieldModel(SheetHost *sheets, QString title, QObject *parent)
    : QObject(parent), m_sheets(sheets), m_title(std::move(title)), m_tasks(new ScreenTasks(this))
{}

QCoro::Task<> MemberPickerFieldModel::setMembers(QCoro::Task<std::vector<StaffMember>> members)
{
    // The field may be destroyed while the load runs. After the co_await, members may be touched
    // only once this pointer has been checked; the locals live in the coroutine's own frame.
    QPointer<MemberPickerFieldModel> self(this);
    const auto ticket = m_members.begin();
    // Emitted before the wait, so the loading state shows at once and not only the outcome.
    Q_EMIT stateChanged();
    std::optional<std::vector<StaffMember>> loaded;
    QString failure;
    try {
        loaded = co_await std::move(members);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // The ticket ties the outcome to this call, as another setMembers may have begun in the
    // meantime. Listeners are told only if the outcome was accepted.
    const bool settled =
        loaded ? m_members.finish(ticket, std::move(*loaded)) : m_members.fail(ticket, failure);
    if (settled)
        Q_EMIT stateChanged();
}

void MemberPickerFieldModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void MemberPickerFieldModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT stateChanged();
}

void MemberPickerFieldModel::setSelectedIds(QList<qint64> ids)
{
    // The order counts in this comparison: [1, 2] and [2, 1] differ and emit stateChanged, though
    // the subtitle reads the same.
    if (ids == m_selectedIds)
        return;
    m_selectedIds = std::move(ids);
    Q_EMIT stateChanged();
}

QString MemberPickerFieldModel::subtitle() const
{
    const AsyncSnapshot state = m_members.snapshot();
    if (state.waiting)
        return QStringLiteral("Cargando miembros…");
    if (state.failed)
        return QStringLiteral("No se pudo cargar el equipo");
    QStringList names;
    if (const auto &members = m_members.value()) {
        // Names come in the directory's order, and ids not found there are passed over: with Ana
        // as 1 and Luis as 2, a selection of [2, 1, 9] reads "Ana, Luis".
        for (const StaffMember &member : *members) {
            if (m_selectedIds.contains(member.id))
                names << member.name;
        }
    }
    return names.isEmpty() ? QStringLiteral("Sin miembros seleccionados") : names.join(QStringLiteral(", "));
}

bool MemberPickerFieldModel::looksEnabled() const
{
    return m_enabled && !m_members.snapshot().failed;
}

bool MemberPickerFieldModel::canOpen() const
{
    // While members load, the field still looks enabled but cannot be opened; after a failed load
    // it is neither.
    return looksEnabled() && !m_members.waiting();
}

QCoro::Task<> MemberPickerFieldModel::open()
{
    if (!canOpen() || !m_sheets)
        co_return;
    QPointer<MemberPickerFieldModel> self(this);
    // The sheet works on copies, so ticking there leaves the field untouched until a result comes
    // back.
    auto *sheet = new MemberPickerSheetModel(m_members.value().value_or(std::vector<StaffMember>{}),
                                             m_selectedIds, m_title);
    // Needed before the sheet is used, since done does nothing without a host.
    sheet->setHost(m_sheets);
    auto shown = m_sheets->show<QList<qint64>>({MemberPickerSheetModel::source(), sheet});
    // The sheet may stay open longer than the field exists, hence the check of self afterwards. A
    // sheet closed without a result emits nothing, whereas an empty list is a valid choice and is
    // emitted.
    const std::optional<QList<qint64>> chosen = co_await std::move(shown);
    if (self && chosen)
        Q_EMIT changed(*chosen);
}

void MemberPickerFieldModel::tap()
{
    // Opening the sheet reports nothing to the user.
    m_tasks->launch([&] { return open(); });
}
