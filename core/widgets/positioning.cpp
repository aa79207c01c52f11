#include "core/widgets/positioning.h"

#include <QQuickItem>

void Positioning::settle(QQuickItem *item)
{
    if (!item)
        return;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        settle(child);
    // The positioners' common base is not public API; its forceLayout() is invokable.
    if (item->inherits("QQuickBasePositioner"))
        QMetaObject::invokeMethod(item, "forceLayout");
}
