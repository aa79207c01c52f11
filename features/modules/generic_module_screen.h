#pragma once

#include "core/presentation/app_context.h"
#include "generic_module_form_screen.h"
#include "generic_module_list_screen.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The body of a server-defined module's section: the module's record list when it describes
/// one, else its create form in place, else a line saying it has no mobile view. Follows the
/// section's module description: the list takes a changed one at once; the form in place keeps
/// the one it opened with until it has saved, so a module reload never mixes up its fields.
class GenericModuleScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    /// "list", "form" or "none".
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    Q_PROPERTY(GenericModuleListScreen *listScreen READ listScreen NOTIFY viewChanged)
    Q_PROPERTY(GenericModuleFormScreen *formScreen READ formScreen NOTIFY viewChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText CONSTANT)

public:
    GenericModuleScreen(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~GenericModuleScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] QString view() const;
    [[nodiscard]] GenericModuleListScreen *listScreen() const { return m_list; }
    [[nodiscard]] GenericModuleFormScreen *formScreen() const { return m_form; }
    [[nodiscard]] static QString unavailableText()
    {
        return QStringLiteral("Este módulo no tiene una vista móvil disponible.");
    }

Q_SIGNALS:
    void viewChanged();

private:
    enum class View { list, form, none };
    [[nodiscard]] static View viewFor(const std::optional<StaffMobileModule> &module);
    void follow(std::optional<StaffMobileModule> module);
    void build();

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    std::optional<StaffMobileModule> m_module;
    View m_view = View::none;
    GenericModuleListScreen *m_list = nullptr;
    GenericModuleFormScreen *m_form = nullptr;
};
