/*
 * Turns a section's module description into one child view-model: the record list, the create
 * form, or neither. The constructor takes the description from the section link and subscribes to
 * its changes. Each change goes through `follow`, which hands it to the list in place where it can
 * and otherwise has `build` replace the child, unless an open form has to stay.
 */
#include "generic_module_screen.h"
#include "qml_pages/vantelia_modules.h"

GenericModuleScreen::GenericModuleScreen(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link)
{
    if (m_link) {
        m_module = m_link->module();
        connect(m_link, &SectionLink::moduleChanged, this, [this] {
            if (m_link)
                follow(m_link->module());
        });
    }
    build();
}

GenericModuleScreen::~GenericModuleScreen() = default;

QUrl GenericModuleScreen::pageSource()
{
    return qml_pages::modules::GenericModulePage();
}

QString GenericModuleScreen::view() const
{
    switch (m_view) {
    case View::list:
        return QStringLiteral("list");
    case View::form:
        return QStringLiteral("form");
    case View::none:
        break;
    }
    return QStringLiteral("none");
}

GenericModuleScreen::View GenericModuleScreen::viewFor(const std::optional<StaffMobileModule> &module)
{
    // The list wins when a module describes both a list and a form.
    if (module && module->list)
        return View::list;
    if (module && module->form)
        return View::form;
    return View::none;
}

void GenericModuleScreen::follow(std::optional<StaffMobileModule> module)
{
    if (module == m_module)
        return;
    // Stored even when the form in place keeps its own description, since the `saved` handler
    // compares the two.
    m_module = std::move(module);
    const View next = viewFor(m_module);
    if (next == View::list && m_view == View::list) {
        m_list->setModule(*m_module);
        return;
    }
    // The form in place takes the new description once it has saved (see `build`).
    if (next == View::form && m_view == View::form)
        return;
    build();
}

void GenericModuleScreen::build()
{
    // The old view goes once its page has let go of it.
    if (m_list)
        m_list->deleteLater();
    if (m_form)
        m_form->deleteLater();
    // Cleared here so that `listScreen` and `formScreen` give null for a view not in use when
    // `viewChanged` is emitted.
    m_list = nullptr;
    m_form = nullptr;
    m_view = viewFor(m_module);
    if (m_view == View::list) {
        m_list = new GenericModuleListScreen(m_context, m_session, *m_module, this);
    } else if (m_view == View::form) {
        m_form = new GenericModuleFormScreen(m_context, m_session, *m_module, std::nullopt,
                                             GenericModuleFormScreen::Placement::inPlace, this);
        // The handler runs inside the form's own signal, so `build` must not delete the form at
        // once; `deleteLater` puts that off.
        connect(m_form, &GenericModuleFormScreen::saved, this, [this] {
            if (m_form && m_module && m_form->module() != *m_module)
                build();
        });
    }
    Q_EMIT viewChanged();
}
