#include "home_section_models.h"

#include <QVariantMap>

// --- HomeSectionListModel

const RowRoles<HomeSectionRow> &HomeSectionRow::roles()
{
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

HomeSectionBody::HomeSectionBody(const SectionConfig &section, SectionScreenPlan plan, QObject *parent)
    : QObject(parent), m_sectionKey(::sectionKey(section)), m_screen(std::move(plan.screen)),
      m_identity(std::move(plan.identity)), m_title(section.title), m_icon(iconGlyph(section.icon)),
      m_arguments(std::move(plan.arguments)), m_module(section.module)
{}

QString HomeSectionBody::message() const
{
    return QStringLiteral("Esta sección estará disponible próximamente.");
}

QVariantList HomeSectionBody::argumentList() const
{
    QVariantList list;
    for (const auto &[name, value] : m_arguments)
        list.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    return list;
}

QVariant HomeSectionBody::argument(const QString &name) const
{
    for (const auto &[own, value] : m_arguments) {
        if (own == name)
            return value;
    }
    return {};
}

void HomeSectionBody::setArguments(Arguments arguments)
{
    if (arguments == m_arguments)
        return;
    m_arguments = std::move(arguments);
    Q_EMIT argumentsChanged();
}

void HomeSectionBody::setSectionSwitch(std::function<void(const QString &)> selectSection)
{
    m_selectSection = std::move(selectSection);
}

void HomeSectionBody::selectSection(const QString &key)
{
    if (m_selectSection)
        m_selectSection(key);
}

// --- HomeSectionBodyListModel

const RowRoles<HomeSectionBodyRow> &HomeSectionBodyRow::roles()
{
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
