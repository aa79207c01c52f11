#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

/// `PointerFocus.watch(window)`, called by every FocusRing and KeyFocus: from then on a press of the mouse
/// or a finger anywhere in the window counts the focus as given by the pointer, so the control
/// holding it stops showing its ring (its `visualFocus`) until the keys move the focus again.
/// The toolkit keeps the focus reason of the Tab that brought the focus when that control is
/// then clicked, and would keep the ring after the click.
class PointerFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Once per window; later calls do nothing. Null is ignored.
    Q_INVOKABLE static void watch(QQuickWindow *window);
};
