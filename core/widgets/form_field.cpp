/*
 * Setters compare before storing, so writing the same value back emits no settingsChanged().
 */
#include "form_field.h"

void FormFieldModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT settingsChanged();
}

void FormFieldModel::setErrorText(const QString &text)
{
    // Stored first, so errorVisible() already holds when refused() is handled.
    updateSetting(m_errorText, text);
    if (!text.isEmpty())
        Q_EMIT refused();
}

void FormFieldModel::updateSetting(QString &member, const QString &value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT settingsChanged();
}
