#pragma once

#include "core/models/staff_mobile_module.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// One member as the picker sheet lists it, with its tick.
struct StaffMemberRow
{
    StaffMember member;
    bool checked = false;
    [[nodiscard]] qint64 key() const { return member.id; }
    static const RowRoles<StaffMemberRow> &roles();
    bool operator==(const StaffMemberRow &) const = default;
};

/// The members a picker sheet lists for its search, in the directory's order, each with its
/// tick. Roles: `memberId`, `name`, `email`, `checked`.
class StaffMemberListModel : public VANTELIA_ROW_LIST_MODEL(StaffMemberRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the member picker sheet")
public:
    enum Role { MemberIdRole = firstRole, NameRole, EmailRole, CheckedRole };

    using RowListModel::RowListModel;

    /// Shows `members`, ticking those whose id is in `checked`.
    void reset(std::vector<StaffMember> members, const QList<qint64> &checked);
    /// Updates the ticks to `checked`.
    void setChecked(const QList<qint64> &checked);

    /// The members listed, in order.
    [[nodiscard]] std::vector<StaffMember> members() const;
};

/// View-model of the member picker sheet: the directory with a tick per member and a search.
/// The choice lives here while the sheet is open; "Listo" closes it with the ids chosen, in
/// the order they were chosen, any other way of closing with nothing.
class MemberPickerSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by MemberPickerField")
    /// The heading, the field's title.
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The search as typed.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    /// The members the search lets through.
    Q_PROPERTY(StaffMemberListModel *members READ members CONSTANT)
    /// No member is listed: "No hay miembros que coincidan." is shown instead.
    Q_PROPERTY(bool noMatches READ noMatches NOTIFY listChanged)

public:
    MemberPickerSheetModel(std::vector<StaffMember> directory, QList<qint64> selectedIds, QString title,
                           QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    /// The host the sheet is shown in; "Listo" closes it there.
    void setHost(ModalHost *host) { m_host = host; }

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] StaffMemberListModel *members() const { return m_list; }
    [[nodiscard]] bool noMatches() const { return m_list->rowCount() == 0; }
    [[nodiscard]] const QList<qint64> &selectedIds() const { return m_selected; }

    /// Ticks or unticks the member listed in `row`.
    Q_INVOKABLE void setChecked(int row, bool checked);
    /// "Listo": the sheet closes with the ids chosen.
    Q_INVOKABLE void done();

Q_SIGNALS:
    void searchTextChanged();
    void listChanged();

private:
    void refresh();

    std::vector<StaffMember> m_directory;
    QList<qint64> m_selected;
    QString m_title;
    QString m_searchText;
    StaffMemberListModel *m_list;
    QPointer<ModalHost> m_host;
};

/// View-model of `MemberPickerField`, the form row with which a sheet picks staff members. It
/// follows the directory load that its sheet started and hands in, shows the names of the
/// chosen members and opens the picker sheet. The choice belongs to the calling sheet: the
/// field shows `selectedIds` as given and reports a new choice only through `changed`.
class MemberPickerFieldModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the sheet that picks members")
    /// The row's title and the sheet's heading.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    /// The caller allows changes (not while it saves).
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY stateChanged)
    /// The row's second line.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    /// The row is drawn as enabled.
    Q_PROPERTY(bool looksEnabled READ looksEnabled NOTIFY stateChanged)
    /// A tap opens the sheet.
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY stateChanged)

public:
    explicit MemberPickerFieldModel(SheetHost *sheets, QString title = {}, QObject *parent = nullptr);

    /// Follows the directory load the calling sheet started (replacing any earlier one); ends
    /// when it settles. Never fails: a failed load shows as such.
    QCoro::Task<> setMembers(QCoro::Task<std::vector<StaffMember>> members);

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);
    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] const QList<qint64> &selectedIds() const { return m_selectedIds; }
    void setSelectedIds(QList<qint64> ids);
    [[nodiscard]] AsyncSnapshot membersState() const { return m_members.snapshot(); }

    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool looksEnabled() const;
    [[nodiscard]] bool canOpen() const;

    /// The tap: opens the sheet and, when it closes with "Listo", reports the new choice.
    QCoro::Task<> open();
    Q_INVOKABLE void tap();

Q_SIGNALS:
    void titleChanged();
    void stateChanged();
    /// The user closed the sheet with "Listo": the new choice.
    void changed(const QList<qint64> &ids);

private:
    QPointer<SheetHost> m_sheets;
    QString m_title;
    bool m_enabled = true;
    QList<qint64> m_selectedIds;
    PendingLoad<std::vector<StaffMember>> m_members;
    ScreenTasks *m_tasks;
};
