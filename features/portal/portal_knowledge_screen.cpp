/*
 * Shows the knowledge pages shared with the client, as a list and as a detail that fetches its own
 * content by page id. Both screens load on construction and reload the same way:
 * `settlePortalLoad` records the state in `m_load` and calls `show` when the load starts and again
 * when it settles. `show` turns whatever `m_load` holds into model rows and then emits the change
 * signal, on which the page reads the other properties again.
 */
#include "portal_knowledge_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "portal_load.h"

#include <QPointer>
#include <QStringList>

namespace portal_knowledge {

// Empty texts are skipped before joining, so no blank line appears: summary "A", no book title and
// article title "C" give "A" and "C" on two lines.
QString cardLines(const PortalKnowledgePage &page)
{
    QStringList lines;
    for (const QString &line : {page.summary, page.bookTitle, page.articleTitle}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString subtitle(const Json &detail)
{
    // Collecting the parts first keeps the separator out when only one title exists: a book title
    // "Guía" alone gives "Guía".
    QStringList parts;
    for (const char *key : {"book_title", "article_title"}) {
        const QString part = json::textOf(detail, key);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? QStringLiteral("Contenido compartido por tu equipo.")
                           : parts.join(QStringLiteral(" · "));
}

} // namespace portal_knowledge

namespace {

std::vector<PortalKnowledgeStepRow> stepsOf(const Json &detail)
{
    std::vector<PortalKnowledgeStepRow> rows;
    // Raised before each use, so the first row gets 1. The number is also the row's key, which
    // keeps steps with equal titles apart.
    int number = 0;
    for (const Json &step : json::objectsOf(detail, "steps"))
        rows.push_back({++number, json::optionalTextOf(step, "title").value_or(QStringLiteral("Paso")),
                        json::textOf(step, "body")});
    return rows;
}

} // namespace

const RowRoles<PortalKnowledgeRow> &PortalKnowledgeRow::roles()
{
    // Built once, on the first call, and listed in the order of `PortalKnowledgeListModel::Role`.
    // "lines" is computed from the page, so it needs a function where a plain field would not.
    static const RowRoles<PortalKnowledgeRow> table{
        {"title", [](const PortalKnowledgeRow &row) { return QVariant(row.page.title); }},
        {"lines",
         [](const PortalKnowledgeRow &row) { return QVariant(portal_knowledge::cardLines(row.page)); }},
    };
    return table;
}

const RowRoles<PortalKnowledgeStepRow> &PortalKnowledgeStepRow::roles()
{
    // Same order as `PortalKnowledgeStepListModel::Role`.
    static const RowRoles<PortalKnowledgeStepRow> table{
        fieldRole("number", &PortalKnowledgeStepRow::number),
        fieldRole("title", &PortalKnowledgeStepRow::title),
        fieldRole("body", &PortalKnowledgeStepRow::body),
    };
    return table;
}

// --- PortalKnowledgeScreen

PortalKnowledgeScreen::PortalKnowledgeScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_pages(new PortalKnowledgeListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Called in the body, when every member that `reload` uses has been constructed.
    refresh();
}

PortalKnowledgeScreen::~PortalKnowledgeScreen() = default;

QUrl PortalKnowledgeScreen::pageSource()
{
    return qml_pages::portal::PortalKnowledgeListPage();
}

void PortalKnowledgeScreen::show()
{
    // Stays empty when `m_load` holds no value, which clears the cards.
    std::vector<PortalKnowledgeRow> rows;
    if (m_load.value()) {
        int index = 0;
        for (const PortalKnowledgePage &page : *m_load.value())
            rows.push_back({index++, page});
    }
    // The rows must be in place before the signal: `empty` reads the model's row count, and
    // listeners would otherwise see the old one.
    m_pages->setRows(std::move(rows));
    Q_EMIT pagesChanged();
}

QCoro::Task<> PortalKnowledgeScreen::reload()
{
    // Passing `this` as the guarded screen keeps a late answer from calling `show` on a destroyed
    // object. The refusal text the task gives back is not needed, since `m_load` already keeps the
    // failure.
    auto load = settlePortalLoad(this, &m_load, m_repository.knowledgePages(m_session), loadFailureText(),
                                 [this] { show(); });
    co_await std::move(load);
}

void PortalKnowledgeScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalKnowledgeScreen::openAt(int row)
{
    // `rowAt` is reached only with an index inside the current rows; with 3 rows, 0 to 2 pass.
    if (row < 0 || row >= m_pages->rowCount() || !m_context.navigator)
        return;
    // The detail takes the page by value, so a later reload of the list cannot change or remove
    // the one it shows.
    m_context.navigator->open(
        {PortalKnowledgeDetailScreen::pageSource(),
         new PortalKnowledgeDetailScreen(m_context, m_session, m_pages->rowAt(row).page)});
}

void PortalKnowledgeScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

// --- PortalKnowledgeDetailScreen

PortalKnowledgeDetailScreen::PortalKnowledgeDetailScreen(AppContext context, SessionData session,
                                                         PortalKnowledgePage page, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_page(std::move(page)),
      m_tasks(new ScreenTasks(this)), m_steps(new PortalKnowledgeStepListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // The first load needs `m_page.id`, so the page must be stored before this call.
    refresh();
}

PortalKnowledgeDetailScreen::~PortalKnowledgeDetailScreen() = default;

QUrl PortalKnowledgeDetailScreen::pageSource()
{
    return qml_pages::portal::PortalKnowledgeDetailPage();
}

QString PortalKnowledgeDetailScreen::text(std::string_view key) const
{
    return m_load.value() ? json::textOf(*m_load.value(), key) : QString();
}

// Two cases without a title are kept apart: nothing loaded gives an empty text, while a loaded
// page that lacks one gives "Página".
QString PortalKnowledgeDetailScreen::title() const
{
    if (!m_load.value())
        return {};
    return json::optionalTextOf(*m_load.value(), "title").value_or(QStringLiteral("Página"));
}

QString PortalKnowledgeDetailScreen::subtitle() const
{
    return m_load.value() ? portal_knowledge::subtitle(*m_load.value()) : QString();
}

QString PortalKnowledgeDetailScreen::summary() const
{
    return text("summary");
}

QString PortalKnowledgeDetailScreen::content() const
{
    return text("content_text");
}

void PortalKnowledgeDetailScreen::show()
{
    // Without a value the steps are cleared, in line with the text getters, which then return
    // empty strings.
    m_steps->setRows(m_load.value() ? stepsOf(*m_load.value()) : std::vector<PortalKnowledgeStepRow>());
    Q_EMIT detailChanged();
}

QCoro::Task<> PortalKnowledgeDetailScreen::reload()
{
    // Only the id of the tapped card is used for the request; the heading, texts and steps come
    // from the answer.
    auto load = settlePortalLoad(this, &m_load, m_repository.knowledgePage(m_session, m_page.id),
                                 loadFailureText(), [this] { show(); });
    co_await std::move(load);
}

void PortalKnowledgeDetailScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalKnowledgeDetailScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
