/*
 * Stores only the options and the value, and works out the selected row and label from them on
 * each read. A change of either therefore also emits selectionChanged().
 */
#include "form_drop_down.h"

FormDropDownModel::FormDropDownModel(QObject *parent) : FormFieldModel(parent) {}

void FormDropDownModel::setOptions(QList<ChoiceOption> options)
{
    if (options == m_options)
        return;
    m_options = std::move(options);
    Q_EMIT optionsChanged();
    Q_EMIT selectionChanged();
}

void FormDropDownModel::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
    Q_EMIT selectionChanged();
}

int FormDropDownModel::currentIndex() const
{
    // The first match wins when several options share a value.
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == m_value)
            return int(i);
    }
    return -1;
}

QString FormDropDownModel::displayText() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : m_options[index].label;
}

void FormDropDownModel::choose(int index)
{
    if (!enabled() || index < 0 || index >= m_options.size())
        return;
    const QString value = m_options[index].value;
    // Picking the current option again keeps the error and changes nothing, yet chosen() is still
    // emitted.
    if (value != m_value)
        clearErrorOnChange();
    setValue(value);
    Q_EMIT chosen(value);
}
