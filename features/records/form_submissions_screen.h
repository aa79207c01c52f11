#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// One listed response to a form.
struct SubmissionRow
{
    /// 0 when the row has no usable id; such a row opens nothing.
    qint64 id = 0;
    QString title;
    /// The e-mail and the date joined by " · "; empty without both.
    QString subtitle;
    /// The row as the server sent it (an empty object for a row that was no object).
    Json record;

    /// A row of the server's list.
    [[nodiscard]] static SubmissionRow fromJson(const Json &row);

    [[nodiscard]] qint64 key() const { return id; }
    static const RowRoles<SubmissionRow> &roles();
    bool operator==(const SubmissionRow &) const = default;
};

/// The rows of `FormSubmissionsScreen`. Roles: `rowId`, `title`, `subtitle`, `opens` (the row
/// has an id, so a tap opens it).
class SubmissionListModel : public VANTELIA_ROW_LIST_MODEL(SubmissionRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { IdRole = firstRole, TitleRole, SubtitleRole, OpensRole };

    using RowListModel::RowListModel;
};

/// The list's fixed texts.
struct FormSubmissionsLabels
{
    Q_GADGET
    QML_VALUE_TYPE(formSubmissionsLabels)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)

public:
    QString subtitle = QStringLiteral("Respuestas recibidas desde el CRM.");
    QString emptyTitle = QStringLiteral("Todavía no hay respuestas");
    QString emptyMessage = QStringLiteral("Las respuestas recibidas aparecerán en este listado.");
};

/// View-model of the responses to one web form: the first 50 the server returns (there is no
/// paging), each opening its detail. Pulling down loads the list again behind the spinner.
class FormSubmissionsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through the form submissions route")
    /// The app bar's title and the list's heading.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY rowsChanged)
    /// The list loaded and holds no response.
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    Q_PROPERTY(SubmissionListModel *rows READ rowModel CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(FormSubmissionsLabels labels READ labels CONSTANT)
    /// The colour of the rows' form icon.
    Q_PROPERTY(QColor iconColor READ iconColor CONSTANT)

public:
    FormSubmissionsScreen(AppContext context, SessionData session, qint64 formId, QString title,
                          QObject *parent = nullptr);
    ~FormSubmissionsScreen() override;

    /// The most responses the list shows.
    static constexpr int pageSize = 50;

    [[nodiscard]] static QUrl pageSource();
    /// The collection asked for.
    [[nodiscard]] static QString pathFor(qint64 formId);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_rows->rowCount() == 0; }
    [[nodiscard]] SubmissionListModel *rowModel() const { return m_rows; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static FormSubmissionsLabels labels() { return {}; }
    [[nodiscard]] static QColor iconColor();
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the list again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A tapped row: its detail, for a row with an id.
    Q_INVOKABLE void openAt(int row);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void rowsChanged();

private:
    AppContext m_context;
    SessionData m_session;
    qint64 m_formId;
    QString m_title;
    ScreenTasks *m_tasks;
    SubmissionListModel *m_rows;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
};
