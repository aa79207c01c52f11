#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// `FormReveal.request(field)` from a form field whose check refused it. A failed submit checks
/// every field at once; once that is over and the form is laid out again (the window's next
/// frame), the topmost of the fields that asked is scrolled into view in every flickable around
/// it, so that the user sees where the problem is however far down the submit button was.
class FormReveal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Room kept above and below the field when it is scrolled into view.
    static constexpr double margin = 16;

    Q_INVOKABLE static void request(QQuickItem *field);
    /// Scrolls `flickable` the least that shows `item` whole, or its top when it is taller than
    /// the view.
    static void scrollIntoView(QQuickItem *flickable, QQuickItem *item);
};
