#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/services/destination_store.h"
#include "core/services/session_store.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The gate's fixed texts.
struct BootstrapGateLabels
{
    Q_GADGET
    QML_VALUE_TYPE(bootstrapGateLabels)
    Q_PROPERTY(QString failureTitle MEMBER failureTitle CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString clear MEMBER clear CONSTANT)

public:
    QString failureTitle = QStringLiteral("No se pudo recuperar la sesión");
    QString retry = QStringLiteral("Reintentar");
    QString clear = QStringLiteral("Borrar sesión local");
};

/// View-model of the first screen of every cold start: it finds the active destination and its
/// stored session, asks for the destination's PIN (or has one created), refreshes the profile,
/// saves the session, replays the outbox and puts the home in its own place. With nothing usable
/// it shows the sign-in screen; on an unexpected failure its failure view.
class BootstrapGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the root view")
    /// What the gate shows now.
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    /// The view-model of a PIN screen or of the sign-in screen; none for the spinner and the
    /// failure view.
    Q_PROPERTY(QObject *contentModel READ contentModel NOTIFY contentChanged)
    /// The QML page of `contentModel`.
    Q_PROPERTY(QUrl contentSource READ contentSource NOTIFY contentChanged)
    /// The failure view's text.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY contentChanged)
    /// The failure view offers "Borrar sesión local".
    Q_PROPERTY(bool canClearLocalSession READ canClearLocalSession NOTIFY contentChanged)
    Q_PROPERTY(BootstrapGateLabels labels READ labels CONSTANT)

public:
    enum class Content { Spinner, Unlock, Setup, Failure, Login };
    Q_ENUM(Content)

    explicit BootstrapGate(AppContext context, QObject *parent = nullptr);
    ~BootstrapGate() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] Content content() const { return m_content; }
    [[nodiscard]] QObject *contentModel() const { return m_contentModel; }
    [[nodiscard]] QUrl contentSource() const { return m_contentSource; }
    [[nodiscard]] QString failureMessage() const;
    [[nodiscard]] bool canClearLocalSession() const { return m_destinationId.has_value(); }
    [[nodiscard]] static BootstrapGateLabels labels() { return {}; }
    /// The text the sign-in screen was (or will be) opened with.
    [[nodiscard]] std::optional<QString> message() const { return m_message; }
    [[nodiscard]] bool unlocked() const { return m_unlocked; }
    /// The gate's runs and clears; tests wait for `settled`.
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// One run of start-up. A start while a run is in flight is ignored.
    QCoro::Task<> bootstrap();
    /// The unlock screen's callback: start-up goes on without asking for the PIN again.
    QCoro::Task<> unlockAndResume();
    /// The set-up screen's callback: stores the new PIN, then goes on as after an unlock.
    QCoro::Task<> configurePinAndResume(QString pin);
    /// "Borrar sesión local".
    QCoro::Task<> clearLocalSession();

    /// Starts the first run; called once when the gate is shown.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void clearLocalSessionTapped();

Q_SIGNALS:
    void contentChanged();
    /// A run or a clear has ended, whatever its outcome (tests wait for it).
    void runFinished();

private:
    QCoro::Task<> run();
    void showLogin(std::optional<QString> message = std::nullopt);
    void showFailure(QString message);
    void setLoading();
    /// Works out what to show from the state and swaps the content's view-model when that changes.
    void refresh();

    AppContext m_context;
    DestinationStore m_destinations;
    SessionStore m_sessions;
    ScreenTasks *m_tasks;

    bool m_loading = true;
    bool m_failed = false;
    std::optional<QString> m_message;
    std::optional<QString> m_destinationId;
    std::optional<SessionData> m_pendingSession;
    bool m_unlocked = false;
    bool m_needsPinSetup = false;
    bool m_running = false;
    /// Rises whenever the sign-in screen must be built again (a new message).
    int m_loginRevision = 0;

    Content m_content = Content::Spinner;
    int m_contentRevision = -1;
    QPointer<QObject> m_contentModel;
    QUrl m_contentSource;
};
