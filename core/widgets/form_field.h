#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What the view-model of every form field has: the label in the top of its box, the hint
/// shown while it is empty, the error of the last check and whether the form allows changes.
/// The error goes as soon as the user changes the field; every check that refuses the field
/// says so through `refused`, also when its text stays, so the form can bring the field into
/// view.
class FormFieldModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// The field's label, in the top of the box.
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY settingsChanged)
    /// Shown in the box while the field is empty.
    Q_PROPERTY(QString hint READ hint WRITE setHint NOTIFY settingsChanged)
    /// The refusal of the last check; empty when the field is fine.
    Q_PROPERTY(QString errorText READ errorText WRITE setErrorText NOTIFY settingsChanged)
    /// The error line is shown, in the error colour.
    Q_PROPERTY(bool errorVisible READ errorVisible NOTIFY settingsChanged)
    /// The form allows changes (not while it saves).
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY settingsChanged)

public:
    [[nodiscard]] QString label() const { return m_label; }
    void setLabel(const QString &label) { updateSetting(m_label, label); }
    [[nodiscard]] QString hint() const { return m_hint; }
    void setHint(const QString &hint) { updateSetting(m_hint, hint); }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    /// The check's verdict: empty when the field passes, else its refusal (`refused` follows).
    void setErrorText(const QString &text);
    [[nodiscard]] bool errorVisible() const { return !m_errorText.isEmpty(); }
    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    /// Any of the field's settings changed (label, hint, error, limits, lines, enabled).
    void settingsChanged();
    /// A check refused the field (its error is shown): the form scrolls to its first such field.
    void refused();

protected:
    explicit FormFieldModel(QObject *parent) : QObject(parent) {}
    void updateSetting(QString &member, const QString &value);
    /// The user changed the field: the error of the last check no longer holds.
    void clearErrorOnChange() { updateSetting(m_errorText, QString()); }

private:
    QString m_label;
    QString m_hint;
    QString m_errorText;
    bool m_enabled = true;
};
