#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "entity_activity.h"
#include "entity_budgets.h"
#include "record_detail_layout.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

/// View-model of the one screen that shows a single CRM record read-only. It fetches the record
/// by its API path, falls back to what the opener already had of it, and picks the record's
/// layout: a form response, a support ticket, or the generic grouped fields. Not refreshed by
/// pulling; "Reintentar" after a failure is the only reload.
class ReadOnlyRecordDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through the record detail route")
    /// The app bar's title.
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The load: spinner, "Reintentar", or the layout.
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY recordChanged)
    /// What the record shows, rebuilt with every load.
    Q_PROPERTY(RecordDetailLayout layout READ layout NOTIFY recordChanged)
    /// A profile's live cards; null on any other record and for a contact without an id.
    Q_PROPERTY(EntityActivity *activity READ activity NOTIFY recordChanged)
    Q_PROPERTY(EntityBudgets *budgets READ budgets NOTIFY recordChanged)

public:
    ReadOnlyRecordDetailScreen(AppContext context, SessionData session, QString endpoint, QString title,
                               QString icon, Json initialRecord, QObject *parent = nullptr);
    ~ReadOnlyRecordDetailScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] const QString &endpoint() const { return m_endpoint; }
    [[nodiscard]] AsyncSnapshot snapshot() const { return m_record.snapshot(); }
    [[nodiscard]] const RecordDetailLayout &layout() const { return m_layout; }
    /// The record shown; none while loading and after a failure.
    [[nodiscard]] const std::optional<Json> &record() const { return m_record.value(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] EntityActivity *activity() const { return m_activity; }
    [[nodiscard]] EntityBudgets *budgets() const { return m_budgets; }

    /// Loads the record again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A contact button or a map button: opened outside the app; a link that cannot be opened
    /// is ignored.
    Q_INVOKABLE void openLink(const QUrl &link);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void recordChanged();

private:
    void rebuildLayout();
    // The cards start their loads once, with the first record that has an id.
    void makeProfileCards(const Json &record);
    /// "cliente" or "prospecto", by the endpoint.
    [[nodiscard]] QString kindWord() const;

    AppContext m_context;
    SessionData m_session;
    QString m_endpoint;
    QString m_title;
    QString m_icon;
    Json m_initialRecord;
    ScreenTasks *m_tasks;
    PendingLoad<Json> m_record;
    RecordDetailLayout m_layout;
    EntityActivity *m_activity = nullptr;
    EntityBudgets *m_budgets = nullptr;
};
