#pragma once

#include "core/models/session_data.h"
#include "core/models/staff_mobile_module.h"
#include "core/presentation/navigator.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// What a section's screen sees change while it lives: the arguments the shell worked out at
/// its last rebuild (change rights such as `canCreate`, which follow offline mode and the
/// profile), the module description of a module section (a module reload may change it) and
/// the shell's section switch. The shell updates it in place; a screen that must start over
/// gets a new identity, and with it a new screen, instead.
class SectionLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home shell")
    /// The arguments in order: a list of { name, value }.
    Q_PROPERTY(QVariantList arguments READ argumentList NOTIFY argumentsChanged)
    /// The screen may switch the shell's section.
    Q_PROPERTY(bool selectsSections READ selectsSections CONSTANT)

public:
    using Arguments = std::vector<std::pair<QString, QVariant>>;

    SectionLink(Arguments arguments, std::optional<StaffMobileModule> module,
                std::function<void(const QString &)> selectSection, QObject *parent = nullptr);

    [[nodiscard]] const Arguments &arguments() const { return m_arguments; }
    [[nodiscard]] QVariantList argumentList() const;
    /// One argument by name; invalid when there is none of that name.
    Q_INVOKABLE QVariant argument(const QString &name) const;
    /// A right among the arguments; false when there is none of that name.
    [[nodiscard]] bool flag(const QString &name) const { return argument(name).toBool(); }
    /// The module of a module section.
    [[nodiscard]] const std::optional<StaffMobileModule> &module() const { return m_module; }
    [[nodiscard]] bool selectsSections() const { return bool(m_selectSection); }

    void setArguments(Arguments arguments);
    void setModule(std::optional<StaffMobileModule> module);
    /// Shows the first section with this key ("Volver a Finanzas", the dashboards' figures);
    /// nothing for a screen that was given no switch.
    Q_INVOKABLE void selectSection(const QString &key);

Q_SIGNALS:
    void argumentsChanged();
    void moduleChanged();

private:
    Arguments m_arguments;
    std::optional<StaffMobileModule> m_module;
    std::function<void(const QString &)> m_selectSection;
};

/// Everything a section screen is built from. `link` outlives the screen's view-model.
struct SectionContext
{
    /// The shell's session.
    SessionData session;
    /// The section's catalogue key ("tasks", "module:" and the slug …), path, title, icon
    /// (outlined icon name) and empty-state line.
    QString key;
    QString path;
    QString title;
    QString icon;
    QString emptyMessage;
    /// The screen's name in the shell's table ("TasksTab", "FichadorTab" …).
    QString screen;
    /// What makes it the same screen from one rebuild to the next (revisions included).
    QString identity;
    SectionLink *link = nullptr;
};

/// Makes a section's screen: its QML page and its view-model, which the shell owns from then on.
using SectionScreenFactory = std::function<NavigatorPage(const SectionContext &context)>;
