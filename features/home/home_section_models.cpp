/*
 * Supplies the row tables and bodies behind the home shell's section lists. Each body turns a
 * section and its screen plan into a page and a view-model, built once by the factory in the
 * constructor. Later rights and module changes go through the body's SectionLink, which the screen
 * shares, so the screen itself is not rebuilt. The link must therefore exist before the factory
 * runs and outlive the view-model.
 */
#include "home_section_models.h"

#include <QVariantMap>

// --- HomeSectionListModel

const RowRoles<HomeSectionRow> &HomeSectionRow::roles()
{
    // The entries follow the order of HomeSectionListModel::Role, from uid to selected.
    static const RowRoles<HomeSectionRow> table{
        {"uid", [](const HomeSectionRow &row) { return QVariant::fromValue(row.uid); }},
        fieldRole("title", &HomeSectionRow::title),
        fieldRole("glyph", &HomeSectionRow::icon),
        fieldRole("selected", &HomeSectionRow::selected)};
    return table;
}

QStringList HomeSectionListModel::titles() const
{
    QStringList titles;
    for (const Row &row : rows())
        titles << row.title;
    return titles;
}

// --- HomeSectionBody

HomeSectionBody::HomeSectionBody(const SectionConfig &section, SectionScreenPlan plan, const SessionData &session,
                                 const SectionScreenFactory *factory,
                                 std::function<void(const QString &)> selectSection, QObject *parent)
    : QObject(parent), m_sectionKey(::sectionKey(section)), m_screen(std::move(plan.screen)),
      m_identity(std::move(plan.identity)), m_title(section.title), m_icon(iconGlyph(section.icon)),
      m_link(new SectionLink(std::move(plan.arguments), section.module,
                             plan.selectsSections ? std::move(selectSection) : nullptr, this))
{
    connect(m_link, &SectionLink::argumentsChanged, this, &HomeSectionBody::argumentsChanged);
    // Without a usable factory the page source stays empty and the view-model null; the link and
    // its arguments still work.
    if (!factory || !*factory)
        return;
    // Screen and identity come from the members because the plan's strings were already moved out.
    const SectionContext context{session,  section.key,   section.path, section.title, section.icon,
                                 section.emptyMessage,   m_screen,      m_identity,   m_link};
    NavigatorPage built = (*factory)(context);
    m_pageSource = built.source;
    m_screenModel = built.model;
    if (m_screenModel)
        m_screenModel->setParent(this);
}

HomeSectionBody::~HomeSectionBody()
{
    // The screen goes before the link it reads.
    delete m_screenModel.data();
}

QString HomeSectionBody::message() const
{
    return QStringLiteral("Esta sección estará disponible próximamente.");
}

void HomeSectionBody::update(Arguments arguments, const std::optional<StaffMobileModule> &module)
{
    m_link->setArguments(std::move(arguments));
    // An unchanged module is not set again on the link.
    if (module != m_link->module())
        m_link->setModule(module);
}

// --- HomeSectionBodyListModel

const RowRoles<HomeSectionBodyRow> &HomeSectionBodyRow::roles()
{
    // A body deleted elsewhere reads as null through its QPointer.
    static const RowRoles<HomeSectionBodyRow> table{
        {"body", [](const HomeSectionBodyRow &row) { return QVariant::fromValue(row.body.data()); }},
        {"sectionKey", [](const HomeSectionBodyRow &row) { return QVariant(row.key()); }},
        fieldRole("shown", &HomeSectionBodyRow::shown)};
    return table;
}

HomeSectionBody *HomeSectionBodyListModel::bodyAt(int row) const
{
    return row >= 0 && row < count() ? rowAt(row).body.data() : nullptr;
}
