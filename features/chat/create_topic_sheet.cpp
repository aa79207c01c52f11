/*
 * Collects a channel and a subject, creates the topic on the server and closes itself with the
 * result. A save passes from saveTopic, which validates, through the runner m_saver, whose busy
 * state locks both fields, to create, which makes the request. On success the ChatTopic goes back
 * through the sheet host; on failure the sheet stays open.
 */
#include "create_topic_sheet.h"
#include "qml_pages/vantelia_chat.h"

#include "chat_lists.h"
#include "core/presentation/screen_state.h"

#include <QPointer>

CreateTopicSheet::CreateTopicSheet(AppContext context, SessionData session, std::vector<ChatChannel> channels,
                                   QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_saver(new MobileMutationRunner(this)), m_channelField(new FormDropDownModel(this)),
      m_subjectField(new FormTextFieldModel(this))
{
    QList<ChoiceOption> options;
    for (const ChatChannel &channel : channels) {
        ChoiceOption option;
        // The id travels as text and chosenChannelId turns it back into a number: 42 becomes "42",
        // then 42 again.
        option.value = QString::number(channel.id);
        option.label = channelTag(channel);
        options.append(option);
    }
    m_channelField->setLabel(QStringLiteral("Canal"));
    m_channelField->setOptions(options);
    if (!channels.empty())
        m_channelField->setValue(QString::number(channels.front().id));
    m_subjectField->setLabel(QStringLiteral("Asunto del tema"));
    m_subjectField->setHint(QStringLiteral("#seguimiento #cliente Revisar propuesta"));
    m_subjectField->setMaxLength(maxSubjectLength);
    connect(m_saver, &MobileMutationRunner::busyChanged, this, [this] {
        m_channelField->setEnabled(!saving());
        m_subjectField->setEnabled(!saving());
        Q_EMIT savingChanged();
    });
}

CreateTopicSheet::~CreateTopicSheet()
{
    // The runner is a child, deleted only by the QObject base destructor when this class's own
    // members are already gone, so it is disposed of first.
    m_saver->dispose();
}

QUrl CreateTopicSheet::pageSource()
{
    return qml_pages::chat::CreateTopicSheetPage();
}

void CreateTopicSheet::save()
{
    m_tasks->launch([this] { return saveTopic(); });
}

QCoro::Task<> CreateTopicSheet::saveTopic()
{
    if (m_saver->busy())
        co_return;
    const QString subject = m_subjectField->text().trimmed();
    if (subject.isEmpty()) {
        m_subjectField->setErrorText(QStringLiteral("Indica un asunto para abrir el chat."));
        co_return;
    }
    m_subjectField->setErrorText(QString());
    auto run = m_saver->run([this, channelId = chosenChannelId(), subject] { return create(channelId, subject); });
    co_await std::move(run);
}

QCoro::Task<> CreateTopicSheet::create(qint64 channelId, QString subject)
{
    const QPointer<CreateTopicSheet> self(this);
    std::optional<ChatTopic> created;
    QString failure;
    try {
        // The callback captures by reference, which holds because this coroutine's frame, with
        // channelId and subject, stays alive across the co_await.
        auto creating = m_submission.submit(
            ChatRepository::topicsPath(), ChatRepository::topicBody(channelId, subject),
            [&](const QString &id) { return m_repository.createTopic(m_session, channelId, subject, id); });
        created = co_await std::move(creating);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (!created) {
        AppMessenger *messenger = m_context.messenger ? m_context.messenger : appMessengerKey().currentMessenger();
        if (messenger)
            messenger->showMessage(failure);
        co_return;
    }
    // TopicsScreen::startTopic awaits this as show<ChatTopic>, and std::any gives a value back
    // only under its exact type, so the payload has to be a plain ChatTopic.
    if (m_context.sheets)
        m_context.sheets->close(this, std::any(*created));
}
