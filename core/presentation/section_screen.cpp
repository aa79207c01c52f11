/*
 * Holds the arguments and module a section screen reads, replaces them in place with change
 * signals, and passes section requests on to a callback.
 */
#include "section_screen.h"

SectionLink::SectionLink(Arguments arguments, std::optional<StaffMobileModule> module,
                         std::function<void(const QString &)> selectSection, QObject *parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_module(std::move(module)),
      m_selectSection(std::move(selectSection))
{
}

QVariantList SectionLink::argumentList() const
{
    QVariantList list;
    for (const auto &[name, value] : m_arguments)
        list.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    return list;
}

QVariant SectionLink::argument(const QString &name) const
{
    // Searches in list order, so of two entries with the same name the first wins.
    for (const auto &[key, value] : m_arguments) {
        if (key == name)
            return value;
    }
    return {};
}

void SectionLink::setArguments(Arguments arguments)
{
    // An equal list, order included, emits nothing, so bindings are not evaluated again.
    if (arguments == m_arguments)
        return;
    m_arguments = std::move(arguments);
    Q_EMIT argumentsChanged();
}

void SectionLink::setModule(std::optional<StaffMobileModule> module)
{
    // Not compared first, unlike the arguments: each call signals, even for an equal module.
    m_module = std::move(module);
    Q_EMIT moduleChanged();
}

void SectionLink::selectSection(const QString &key)
{
    if (m_selectSection)
        m_selectSection(key);
}
