/*
 * Lists the client's meetings and opens each one in a sheet. A reload passes through
 * `settlePortalLoad`, which calls `show` at the start and at the end; `show` converts the received
 * JSON into rows and signals the page. A tapped card is looked up by its row, and its meeting is
 * handed to a new `PortalMeetingSheet`, which builds its lines from that copy.
 */
#include "portal_meetings_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "portal_load.h"

// Only the title has a replacement text. `index` becomes the row's key, so two identical meetings
// remain separate rows.
PortalMeetingRow PortalMeetingRow::fromJson(int index, const Json &meeting)
{
    return {index,
            json::optionalTextOf(meeting, "title").value_or(QStringLiteral("Reunión")),
            json::textOf(meeting, "start_at"),
            json::textOf(meeting, "end_at"),
            json::textOf(meeting, "location"),
            json::textOf(meeting, "description")};
}

QString PortalMeetingRow::when() const
{
    // A start "10:00" and an end "11:00" give "10:00 · 11:00"; without an end only "10:00" is
    // left.
    return end.isEmpty() ? start : start + QStringLiteral(" · ") + end;
}

const RowRoles<PortalMeetingRow> &PortalMeetingRow::roles()
{
    // Listed in the order of `PortalMeetingListModel::Role`; "when" is computed because it joins
    // two fields.
    static const RowRoles<PortalMeetingRow> table{
        fieldRole("title", &PortalMeetingRow::title),
        {"when", [](const PortalMeetingRow &row) { return QVariant(row.when()); }},
        fieldRole("location", &PortalMeetingRow::location),
        fieldRole("description", &PortalMeetingRow::description),
    };
    return table;
}

// --- PortalMeetingSheet

PortalMeetingSheet::PortalMeetingSheet(PortalMeetingRow meeting, QObject *parent)
    : QObject(parent), m_meeting(std::move(meeting))
{}

QUrl PortalMeetingSheet::source()
{
    return qml_pages::portal::PortalMeetingSheetPage();
}

QString PortalMeetingSheet::startLine() const
{
    return QStringLiteral("Inicio: ") + m_meeting.start;
}

QString PortalMeetingSheet::endLine() const
{
    return m_meeting.end.isEmpty() ? QString() : QStringLiteral("Fin: ") + m_meeting.end;
}

QString PortalMeetingSheet::locationLine() const
{
    return m_meeting.location.isEmpty() ? QString() : QStringLiteral("Lugar: ") + m_meeting.location;
}

// --- PortalMeetingsScreen

PortalMeetingsScreen::PortalMeetingsScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_meetings(new PortalMeetingListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    refresh();
}

PortalMeetingsScreen::~PortalMeetingsScreen() = default;

QUrl PortalMeetingsScreen::pageSource()
{
    return qml_pages::portal::PortalMeetingsPage();
}

void PortalMeetingsScreen::show()
{
    // Without a loaded value the list is emptied.
    std::vector<PortalMeetingRow> rows;
    if (m_load.value()) {
        int index = 0;
        for (const Json &meeting : *m_load.value()) {
            rows.push_back(PortalMeetingRow::fromJson(index, meeting));
            ++index;
        }
    }
    // Set before the signal, because `empty` counts the model's rows when the page reads it again.
    m_meetings->setRows(std::move(rows));
    Q_EMIT meetingsChanged();
}

QCoro::Task<> PortalMeetingsScreen::reload()
{
    // The failure is not shown: the screen offers "Reintentar" alone.
    auto load =
        settlePortalLoad(this, &m_load, m_repository.meetings(m_session), QString(), [this] { show(); });
    co_await std::move(load);
}

QCoro::Task<> PortalMeetingsScreen::showMeeting(int row)
{
    // Guards `rowAt` against an index outside the current rows, and ends at once when the context
    // has no sheets to show it in.
    if (row < 0 || row >= m_meetings->rowCount() || !m_context.sheets)
        co_return;
    // The sheet takes its row by value, so a reload that replaces the rows while it is open does
    // not alter it.
    auto shown = m_context.sheets->showForResult(
        {PortalMeetingSheet::source(), new PortalMeetingSheet(m_meetings->rowAt(row))});
    co_await std::move(shown);
}

void PortalMeetingsScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalMeetingsScreen::openAt(int row)
{
    // `row` is captured by value because this call's parameter is gone once it returns. The
    // launched task lasts until the sheet closes, as `showMeeting` waits for that.
    m_tasks->launch([this, row] { return showMeeting(row); });
}

void PortalMeetingsScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
