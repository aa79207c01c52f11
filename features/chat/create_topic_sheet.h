#pragma once

#include "chat_models.h"
#include "chat_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// The sheet's fixed texts.
struct CreateTopicSheetLabels
{
    Q_GADGET
    QML_VALUE_TYPE(createTopicSheetLabels)
    Q_PROPERTY(QString heading MEMBER heading CONSTANT)
    Q_PROPERTY(QString intro MEMBER intro CONSTANT)
    Q_PROPERTY(QString save MEMBER save CONSTANT)

public:
    QString heading = QStringLiteral("Nuevo chat");
    QString intro = QStringLiteral("Crea un tema en el canal. Las etiquetas # del asunto se reconocen en Talvora.");
    QString save = QStringLiteral("Crear y abrir");
};

/// View-model of the sheet that opens a topic in one of the given channels (at least one).
/// Closes with the created `ChatTopic`; dismissed, with nothing. A failure shows in a snack bar
/// and the sheet keeps its input.
class CreateTopicSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by a topic list")
    /// "Canal": "# " and each channel's slug (or name), standing for its id.
    Q_PROPERTY(FormDropDownModel *channelField READ channelField CONSTANT)
    /// "Asunto del tema", at most 180 characters with its count.
    Q_PROPERTY(FormTextFieldModel *subjectField READ subjectField CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(CreateTopicSheetLabels labels READ labels CONSTANT)

public:
    static constexpr int maxSubjectLength = 180;

    CreateTopicSheet(AppContext context, SessionData session, std::vector<ChatChannel> channels,
                     QObject *parent = nullptr);
    ~CreateTopicSheet() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] FormDropDownModel *channelField() const { return m_channelField; }
    [[nodiscard]] FormTextFieldModel *subjectField() const { return m_subjectField; }
    [[nodiscard]] bool saving() const { return m_saver->busy(); }
    [[nodiscard]] static CreateTopicSheetLabels labels() { return {}; }
    /// The channel the topic goes to.
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] qint64 chosenChannelId() const { return m_channelField->value().toLongLong(); }

    /// Checks the subject and creates the topic; nothing while a save runs.
    QCoro::Task<> saveTopic();
    /// "Crear y abrir", or the subject's done key.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void savingChanged();

private:
    QCoro::Task<> create(qint64 channelId, QString subject);

    AppContext m_context;
    SessionData m_session;
    ChatRepository m_repository;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_saver;
    FormDropDownModel *m_channelField;
    FormTextFieldModel *m_subjectField;
};
