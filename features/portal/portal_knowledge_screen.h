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

/// Reading a shared knowledge page as the list and the detail show it.
namespace portal_knowledge {
/// The summary, book title and article title that are not empty, one to a line.
[[nodiscard]] QString cardLines(const PortalKnowledgePage &page);
/// The book and article titles that are not empty, joined by " · "; "Contenido compartido por
/// tu equipo." when both are empty.
[[nodiscard]] QString subtitle(const Json &detail);
} // namespace portal_knowledge

/// One card of the knowledge list.
struct PortalKnowledgeRow
{
    /// Its place in the list (ids may repeat in an answer).
    int index = 0;
    PortalKnowledgePage page;

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<PortalKnowledgeRow> &roles();
    bool operator==(const PortalKnowledgeRow &) const = default;
};

/// The shared pages. Roles: `title`, `lines` (summary, book and article titles, one a line).
class PortalKnowledgeListModel : public VANTELIA_ROW_LIST_MODEL(PortalKnowledgeRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, LinesRole };

    using RowListModel::RowListModel;
};

/// One step of a page, numbered by its place.
struct PortalKnowledgeStepRow
{
    /// 1 for the first step.
    int number = 0;
    QString title;
    QString body;

    [[nodiscard]] int key() const { return number; }
    static const RowRoles<PortalKnowledgeStepRow> &roles();
    bool operator==(const PortalKnowledgeStepRow &) const = default;
};

/// A page's steps. Roles: `number`, `title`, `body`.
class PortalKnowledgeStepListModel : public VANTELIA_ROW_LIST_MODEL(PortalKnowledgeStepRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { NumberRole = firstRole, TitleRole, BodyRole };

    using RowListModel::RowListModel;
};

/// View-model of "Conocimiento": the pages the staff shared with the client, each opening its
/// detail. Every reload shows the spinner in place of the list until it ends.
class PortalKnowledgeScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the portal home")
    Q_PROPERTY(bool loading READ loading NOTIFY pagesChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY pagesChanged)
    /// The refusal's own message, or the general failure text.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY pagesChanged)
    /// Loaded without any page: the state view in place of the list.
    Q_PROPERTY(bool empty READ empty NOTIFY pagesChanged)
    Q_PROPERTY(PortalKnowledgeListModel *pages READ pages CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalKnowledgeScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalKnowledgeScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static QString loadFailureText()
    {
        return QStringLiteral("No se pudo cargar el contenido compartido.");
    }

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !loading() && m_load.snapshot().failed; }
    [[nodiscard]] QString errorMessage() const { return m_load.snapshot().failureText; }
    [[nodiscard]] bool empty() const { return !loading() && !failed() && m_pages->rowCount() == 0; }
    [[nodiscard]] PortalKnowledgeListModel *pages() const { return m_pages; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the list again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();

    /// "Actualizar".
    Q_INVOKABLE void refresh();
    /// A tapped card: the page's detail.
    Q_INVOKABLE void openAt(int row);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void pagesChanged();

private:
    void show();

    AppContext m_context;
    SessionData m_session;
    PortalRepository m_repository;
    ScreenTasks *m_tasks;
    PortalKnowledgeListModel *m_pages;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<PortalKnowledgePage>> m_load;
};

/// View-model of one shared page: its heading, summary, text and numbered steps. Every reload
/// shows the spinner in place of all of it.
class PortalKnowledgeDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the knowledge list")
    Q_PROPERTY(bool loading READ loading NOTIFY detailChanged)
    /// The last load failed: "No se pudo abrir esta página." whatever the failure.
    Q_PROPERTY(bool failed READ failed NOTIFY detailChanged)
    /// "title", or "Página".
    Q_PROPERTY(QString title READ title NOTIFY detailChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY detailChanged)
    /// Empty when the page has none (the block is left out).
    Q_PROPERTY(QString summary READ summary NOTIFY detailChanged)
    Q_PROPERTY(QString content READ content NOTIFY detailChanged)
    Q_PROPERTY(PortalKnowledgeStepListModel *steps READ steps CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalKnowledgeDetailScreen(AppContext context, SessionData session, PortalKnowledgePage page,
                                QObject *parent = nullptr);
    ~PortalKnowledgeDetailScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static QString loadFailureText() { return QStringLiteral("No se pudo abrir esta página."); }

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !loading() && m_load.snapshot().failed; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QString content() const;
    [[nodiscard]] PortalKnowledgeStepListModel *steps() const { return m_steps; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] const PortalKnowledgePage &page() const { return m_page; }

    QCoro::Task<> reload();

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void detailChanged();

private:
    void show();
    [[nodiscard]] QString text(std::string_view key) const;

    AppContext m_context;
    SessionData m_session;
    PortalKnowledgePage m_page;
    PortalRepository m_repository;
    ScreenTasks *m_tasks;
    PortalKnowledgeStepListModel *m_steps;
    PullToRefresh *m_refresher;
    PendingLoad<Json> m_load;
};
