#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One option of a segmented choice or a row of chips: the value the view-model gets back,
/// the label shown and an optional icon (a Material icon name).
struct ChoiceOption
{
    Q_GADGET
    QML_VALUE_TYPE(choiceOption)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)

public:
    QString value;
    QString label;
    QString icon;

    friend bool operator==(const ChoiceOption &, const ChoiceOption &) = default;
};

/// The options as QML reads them (a view-model's `Q_PROPERTY(QVariantList …)`).
[[nodiscard]] inline QVariantList choiceOptionList(const QList<ChoiceOption> &options)
{
    QVariantList list;
    list.reserve(options.size());
    for (const ChoiceOption &option : options)
        list.append(QVariant::fromValue(option));
    return list;
}
