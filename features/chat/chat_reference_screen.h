#pragma once

#include "chat_models.h"
#include "chat_repository.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

/// What the chat shows of a mentioned entity: a title and, when there is one, a body; never
/// another feature's record screen.
struct ChatReferenceSummary
{
    QString title;
    QString body;

    /// The record's "title", else its "name", else `label`; the body its "description", else
    /// "content", else "notes", trimmed.
    [[nodiscard]] static ChatReferenceSummary of(const Json &record, const QString &label);
};

/// View-model of a reference's summary page, pushed from a message's chip.
class ChatReferenceScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by a conversation")
    /// The reference's label.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY recordChanged)
    Q_PROPERTY(QString recordTitle READ recordTitle NOTIFY recordChanged)
    Q_PROPERTY(QString recordBody READ recordBody NOTIFY recordChanged)
    /// A body is shown, under a divider.
    Q_PROPERTY(bool showsBody READ showsBody NOTIFY recordChanged)

public:
    ChatReferenceScreen(AppContext context, SessionData session, ChatReference reference, QObject *parent = nullptr);
    ~ChatReferenceScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] QString title() const { return m_reference.label(); }
    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] QString recordTitle() const { return m_load.value() ? m_load.value()->title : QString(); }
    [[nodiscard]] QString recordBody() const { return m_load.value() ? m_load.value()->body : QString(); }
    [[nodiscard]] bool showsBody() const { return !recordBody().isEmpty(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    QCoro::Task<> reload();

    Q_INVOKABLE void retry();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void recordChanged();

private:
    AppContext m_context;
    SessionData m_session;
    ChatReference m_reference;
    ChatRepository m_repository;
    ScreenTasks *m_tasks;
    PendingLoad<ChatReferenceSummary> m_load;
};
