#pragma once

#include "home_sections.h"

#include "core/presentation/row_list_model.h"
#include "core/presentation/section_screen.h"

#include <QAbstractListModel>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

/// One section as the drawer or the quick bar lists it; the same section keeps its row.
struct HomeSectionRow
{
    quint64 uid = 0;
    QString title;
    QString icon;
    bool selected = false;
    [[nodiscard]] quint64 key() const { return uid; }
    static const RowRoles<HomeSectionRow> &roles();
    bool operator==(const HomeSectionRow &) const = default;
};

/// Sections as the drawer or the quick bar lists them.
/// Roles: `uid` (what a tap hands back), `title`, `glyph` (the icon, a glyph of the icon font), `selected`.
class HomeSectionListModel : public VANTELIA_ROW_LIST_MODEL(HomeSectionRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home shell")

public:
    enum Role { UidRole = firstRole, TitleRole, IconRole, SelectedRole };
    using Row = HomeSectionRow;

    using RowListModel::RowListModel;

    /// The titles in order (tests and accessibility read them).
    [[nodiscard]] QStringList titles() const;
};

/// One kept-alive section body: the screen its section builds, with the arguments worked out at
/// the shell's last rebuild. A new identity makes a new body; the same one keeps this object,
/// and the screen's view-model with it. A screen nobody registered shows an empty state with the
/// section's icon and title.
class HomeSectionBody : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home shell")
    /// The section key the body lives under.
    Q_PROPERTY(QString sectionKey READ sectionKey CONSTANT)
    /// The screen the section builds ("TasksTab", "FichadorTab" …).
    Q_PROPERTY(QString screen READ screen CONSTANT)
    /// What makes it the same screen from one rebuild to the next.
    Q_PROPERTY(QString identity READ identity CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    /// A glyph of the icon font.
    Q_PROPERTY(QString icon READ icon CONSTANT)
    /// The line under the title.
    Q_PROPERTY(QString message READ message CONSTANT)
    /// The arguments besides the session, in order: a list of { name, value }.
    Q_PROPERTY(QVariantList arguments READ argumentList NOTIFY argumentsChanged)
    /// The page of the section's screen; empty while the screen is not built.
    Q_PROPERTY(QUrl pageSource READ pageSource CONSTANT)
    /// The screen's view-model, handed to the page as `model`; owned by the body.
    Q_PROPERTY(QObject *screenModel READ screenModel CONSTANT)

public:
    using Arguments = SectionLink::Arguments;

    /// Builds the section's screen with `factory` when there is one.
    HomeSectionBody(const SectionConfig &section, SectionScreenPlan plan, const SessionData &session,
                    const SectionScreenFactory *factory, std::function<void(const QString &)> selectSection,
                    QObject *parent = nullptr);
    ~HomeSectionBody() override;

    [[nodiscard]] QString sectionKey() const { return m_sectionKey; }
    [[nodiscard]] QString screen() const { return m_screen; }
    [[nodiscard]] QString identity() const { return m_identity; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString icon() const { return m_icon; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] const Arguments &arguments() const { return m_link->arguments(); }
    [[nodiscard]] QVariantList argumentList() const { return m_link->argumentList(); }
    /// One argument by name; invalid when the screen has none of that name.
    Q_INVOKABLE QVariant argument(const QString &name) const { return m_link->argument(name); }
    /// The module of a module section.
    [[nodiscard]] const std::optional<StaffMobileModule> &module() const { return m_link->module(); }
    [[nodiscard]] bool selectsSections() const { return m_link->selectsSections(); }
    [[nodiscard]] SectionLink *link() const { return m_link; }
    [[nodiscard]] QUrl pageSource() const { return m_pageSource; }
    [[nodiscard]] QObject *screenModel() const { return m_screenModel; }

    /// New rights and module description after a rebuild; the screen stays.
    void update(Arguments arguments, const std::optional<StaffMobileModule> &module);
    /// The section switch of the dashboard and the finance dashboard.
    Q_INVOKABLE void selectSection(const QString &key) { m_link->selectSection(key); }

Q_SIGNALS:
    void argumentsChanged();

private:
    QString m_sectionKey;
    QString m_screen;
    QString m_identity;
    QString m_title;
    QString m_icon;
    SectionLink *m_link;
    QUrl m_pageSource;
    QPointer<QObject> m_screenModel;
};

/// One kept-alive body as its list holds it: a section keeps its row (and the view its
/// screen) while it stays; a recreated body changes the row.
struct HomeSectionBodyRow
{
    QPointer<HomeSectionBody> body;
    bool shown = false;
    [[nodiscard]] QString key() const { return body ? body->sectionKey() : QString(); }
    static const RowRoles<HomeSectionBodyRow> &roles();
    bool operator==(const HomeSectionBodyRow &) const = default;
};

/// The kept-alive bodies in section order; only the selected one is shown.
/// Roles: `body` (the `HomeSectionBody`), `sectionKey`, `shown`.
class HomeSectionBodyListModel : public VANTELIA_ROW_LIST_MODEL(HomeSectionBodyRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home shell")

public:
    enum Role { BodyRole = firstRole, SectionKeyRole, ShownRole };
    using Row = HomeSectionBodyRow;

    using RowListModel::RowListModel;

    [[nodiscard]] HomeSectionBody *bodyAt(int row) const;
};
