#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// `PointerCover.covered(item)`: whether something that takes the pointer (a scrim, a sheet, an
/// open drawer or menu) lies over the item's centre, so that a press there would not reach it.
/// The toolkit keeps an item hovered under a cover that takes presses but not hover.
class PointerCover : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static bool covered(QQuickItem *item);
};
