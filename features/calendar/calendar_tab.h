#pragma once

#include "calendar_visuals.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One card of the agenda: the item as received and what its card shows.
struct CalendarEventRow
{
    qint64 position = 0;
    Json item;
    CalendarTone tone;
    CalendarUrgency urgency;
    QString title;
    QString dateText;
    std::optional<CalendarRecordLink> link;

    [[nodiscard]] qint64 key() const { return position; }
    static const RowRoles<CalendarEventRow> &roles();
    bool operator==(const CalendarEventRow &) const = default;
};

/// The agenda's cards. Roles: `title`, `dateText`, `kindLabel`, `kindColor`, `kindIcon`,
/// `urgencyLabel`, `urgencyColor`, `opens` (a chevron, and a tap opens the record).
class CalendarEventListModel : public VANTELIA_ROW_LIST_MODEL(CalendarEventRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role {
        TitleRole = firstRole,
        DateTextRole,
        KindLabelRole,
        KindColorRole,
        KindIconRole,
        UrgencyLabelRole,
        UrgencyColorRole,
        OpensRole
    };

    using RowListModel::RowListModel;
};

/// The agenda's fixed texts.
struct CalendarTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(calendarTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)
    Q_PROPERTY(QString createLabel MEMBER createLabel CONSTANT)

public:
    QString title = QStringLiteral("Agenda");
    QString subtitle = QStringLiteral("Consulta las próximas citas y compromisos.");
    QString emptyTitle = QStringLiteral("No hay eventos próximos");
    QString emptyMessage = QStringLiteral("Crea una cita para verla aparecer en tu agenda.");
    QString createLabel = QStringLiteral("Evento");
};

/// View-model of the agenda section: the items the server lists for today and the days that
/// follow, in its order, each opening its record when its id names one. Loads when first
/// shown, then on a pull, "Reintentar" or after an event was created; every reload shows the
/// spinner until its answer. "Evento" opens the creation sheet while the shell allows it.
class CalendarTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY itemsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY itemsChanged)
    Q_PROPERTY(CalendarEventListModel *events READ events CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    /// The "Evento" button is shown.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)
    Q_PROPERTY(CalendarTabLabels labels READ labels CONSTANT)

public:
    CalendarTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~CalendarTab() override;

    [[nodiscard]] static QUrl pageSource();
    /// The path of the list.
    [[nodiscard]] static QString listPath() { return QStringLiteral("/staff/calendar?range=today_7d"); }

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_events->rowCount() == 0; }
    [[nodiscard]] CalendarEventListModel *events() const { return m_events; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] static CalendarTabLabels labels() { return {}; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the agenda again behind the spinner; ends with the load.
    QCoro::Task<> reload();
    /// Shows the creation sheet and reloads when it saved an event.
    QCoro::Task<> createEvent();

    Q_INVOKABLE void retry();
    /// A tapped card: its record, when the item's id names one.
    Q_INVOKABLE void openAt(int row);
    /// "Evento".
    Q_INVOKABLE void create();

Q_SIGNALS:
    void itemsChanged();
    void canCreateChanged();

private:
    [[nodiscard]] QDate today() const;

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    ScreenTasks *m_tasks;
    CalendarEventListModel *m_events;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
};
