#pragma once

#include "core/presentation/choice_option.h"
#include "form_field.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// View-model of `FormDropDown`, the form field that picks one of a list of options: its
/// label, the options, the value chosen and the error of the last check. The value is kept as
/// given even when no option has it (the form's own value is not lost to a short list): the
/// field then shows nothing selected, and its hint when it has one.
class FormDropDownModel : public FormFieldModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the form that owns the field")
    /// The `ChoiceOption`s, in order.
    Q_PROPERTY(QVariantList options READ optionList NOTIFY optionsChanged)
    /// The value chosen; it need not be among the options.
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    /// The row of the option whose value is `value`; -1 when none has it.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY selectionChanged)
    /// The label of the selected option; empty when none is selected.
    Q_PROPERTY(QString displayText READ displayText NOTIFY selectionChanged)

public:
    explicit FormDropDownModel(QObject *parent = nullptr);

    [[nodiscard]] const QList<ChoiceOption> &options() const { return m_options; }
    void setOptions(QList<ChoiceOption> options);
    [[nodiscard]] QVariantList optionList() const { return choiceOptionList(m_options); }
    [[nodiscard]] QString value() const { return m_value; }
    void setValue(const QString &value);

    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] QString displayText() const;

    /// The user picked the option in row `index`: it becomes the value and `chosen` tells the
    /// form. Ignored while disabled or for a row that does not exist.
    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void optionsChanged();
    void valueChanged();
    void selectionChanged();
    /// The user picked an option (not the form).
    void chosen(const QString &value);

private:
    QList<ChoiceOption> m_options;
    QString m_value;
};
