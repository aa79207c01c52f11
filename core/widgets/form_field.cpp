#include "form_field.h"

void FormFieldModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT settingsChanged();
}

void FormFieldModel::updateSetting(QString &member, const QString &value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT settingsChanged();
}
