#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "portal_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// One of the client's upcoming meetings, its texts as received.
struct PortalMeetingRow
{
    /// Its place in the list; meetings need no id here.
    int index = 0;
    /// "Reunión" when missing.
    QString title;
    QString start;
    QString end;
    QString location;
    QString description;

    [[nodiscard]] static PortalMeetingRow fromJson(int index, const Json &meeting);
    /// The start and, when there is an end, " · " and the end.
    [[nodiscard]] QString when() const;

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<PortalMeetingRow> &roles();
    bool operator==(const PortalMeetingRow &) const = default;
};

/// The meeting cards. Roles: `title`, `when`, `location`, `description`.
class PortalMeetingListModel : public VANTELIA_ROW_LIST_MODEL(PortalMeetingRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, WhenRole, LocationRole, DescriptionRole };

    using RowListModel::RowListModel;
};

/// View-model of one meeting in its bottom sheet. No actions: it closes by the usual gestures.
class PortalMeetingSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the meetings screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    /// "Inicio: " and the start, also when there is none.
    Q_PROPERTY(QString startLine READ startLine CONSTANT)
    /// "Fin: " and the end; empty without an end.
    Q_PROPERTY(QString endLine READ endLine CONSTANT)
    /// "Lugar: " and the location; empty without one.
    Q_PROPERTY(QString locationLine READ locationLine CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)

public:
    explicit PortalMeetingSheet(PortalMeetingRow meeting, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();

    [[nodiscard]] QString title() const { return m_meeting.title; }
    [[nodiscard]] QString startLine() const;
    [[nodiscard]] QString endLine() const;
    [[nodiscard]] QString locationLine() const;
    [[nodiscard]] QString description() const { return m_meeting.description; }

private:
    PortalMeetingRow m_meeting;
};

/// View-model of "Próximas reuniones": the client's meetings, each opening its sheet. A failed
/// load shows only "Reintentar"; every reload shows the spinner in place of the list.
class PortalMeetingsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the portal home")
    Q_PROPERTY(bool loading READ loading NOTIFY meetingsChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY meetingsChanged)
    /// Loaded without any meeting: the list still shows (and can be pulled), with its text.
    Q_PROPERTY(bool empty READ empty NOTIFY meetingsChanged)
    Q_PROPERTY(PortalMeetingListModel *meetings READ meetings CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalMeetingsScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalMeetingsScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !loading() && m_load.snapshot().failed; }
    [[nodiscard]] bool empty() const { return !loading() && !failed() && m_meetings->rowCount() == 0; }
    [[nodiscard]] PortalMeetingListModel *meetings() const { return m_meetings; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    QCoro::Task<> reload();
    /// The meeting's sheet; ends when it closes.
    QCoro::Task<> showMeeting(int row);

    /// "Reintentar".
    Q_INVOKABLE void refresh();
    /// A tapped card.
    Q_INVOKABLE void openAt(int row);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void meetingsChanged();

private:
    void show();

    AppContext m_context;
    SessionData m_session;
    PortalRepository m_repository;
    ScreenTasks *m_tasks;
    PortalMeetingListModel *m_meetings;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<Json>> m_load;
};
