#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// `Positioning.settle(card)` in a list card's Component.onCompleted: every Row, Column and Flow
/// inside places its items at once, innermost first, so that the card has its final height
/// when the list places it. Left to their next polish they grow the card after it was placed,
/// and a flung-back list then takes it away and makes it again without end (Qt 6.4).
class Positioning : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void settle(QQuickItem *item);
};
