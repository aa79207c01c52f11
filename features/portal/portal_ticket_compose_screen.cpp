/*
 * Collects a new ticket's subject, priority and message and posts them once. `create` launches
 * `submit`, which checks the trimmed input, sends it through the mutation runner and closes the
 * screen with true on success. The runner's busy state drives both `sending` and the drop-down,
 * while `m_priorityCode` mirrors the chosen priority for `submit` to read.
 */
#include "portal_ticket_compose_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "portal_conversation.h"

#include <QPointer>

#include <any>

PortalTicketComposeScreen::PortalTicketComposeScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this)),
      m_subject(new FormTextFieldModel(this)), m_priority(new FormDropDownModel(this)),
      m_message(new FormTextFieldModel(this))
{
    m_subject->setLabel(QStringLiteral("Asunto"));
    m_subject->setMaxLength(subjectLimit);
    m_priority->setLabel(QStringLiteral("Prioridad"));
    m_priority->setOptions({{QStringLiteral("low"), QStringLiteral("Baja"), {}},
                            {QStringLiteral("normal"), QStringLiteral("Normal"), {}},
                            {QStringLiteral("high"), QStringLiteral("Alta"), {}},
                            {QStringLiteral("urgent"), QStringLiteral("Urgente"), {}}});
    m_priority->setValue(m_priorityCode);
    m_message->setLabel(QStringLiteral("Describe tu solicitud"));
    m_message->setMaxLength(messageLimit);
    m_message->setLines(6);
    m_message->setMaxLines(12);
    // An empty choice falls back to "normal", so `submit` does not send an empty priority.
    connect(m_priority, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_priorityCode = value.isEmpty() ? QStringLiteral("normal") : value;
    });
    // Only the drop-down waits while sending; the texts stay editable.
    connect(m_runner, &MobileMutationRunner::busyChanged, this, [this] {
        // `sending` is read straight from the runner, so its change has to be passed on for the
        // bindings to follow.
        m_priority->setEnabled(!m_runner->busy());
        Q_EMIT sendingChanged();
    });
}

PortalTicketComposeScreen::~PortalTicketComposeScreen() = default;

QUrl PortalTicketComposeScreen::pageSource()
{
    return qml_pages::portal::PortalTicketComposePage();
}

QCoro::Task<> PortalTicketComposeScreen::submit()
{
    const QString subject = m_subject->text().trimmed();
    const QString message = m_message->text().trimmed();
    // The count is made after trimming: "  ab " is 2 characters and is refused, while a message
    // needs only one. This return comes before the runner is started.
    if (FormTextFieldModel::characterCount(subject) < 3 || message.isEmpty()) {
        showPortalSnackBar(m_context, incompleteText());
        co_return;
    }
    // The screen can be destroyed while the request is under way; this pointer then turns null.
    const QPointer<PortalTicketComposeScreen> self(this);
    // Subject, message and priority are fixed before sending, because the text fields can still be
    // edited meanwhile.
    const QString priority = m_priorityCode;
    auto run = runPortalChange(this, m_context, m_runner, [this, subject, message, priority] {
        return refusalOf(m_submission.submit(
            PortalRepository::ticketsPath(), PortalRepository::ticketBody(subject, message, priority),
            [&](const QString &id) {
                return m_repository.createTicket(m_session, subject, message, priority, id);
            }));
    });
    const bool created = co_await std::move(run);
    // `self` must be tested first, since `m_context` is a member. The answer has to hold a bool,
    // the type the ticket list asks for in `push<bool>`; without success the screen stays open
    // with its input.
    if (self && created && m_context.navigator)
        m_context.navigator->close(this, std::any(true));
}

void PortalTicketComposeScreen::create()
{
    m_tasks->launch(
        [this] { return submit(); },
        [this](const QString &failure) { showPortalSnackBar(m_context, portalChangeFailureText(failure)); });
}

void PortalTicketComposeScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
