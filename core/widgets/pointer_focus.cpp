#include "core/widgets/pointer_focus.h"

#include "core/widgets/key_focus.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace {

const QString filterName = QStringLiteral("pointerFocusFilter");

/// Lives as a child of its window, which it filters.
class PressFilter : public QObject
{
public:
    explicit PressFilter(QQuickWindow *window) : QObject(window) { setObjectName(filterName); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) {
            // Seen before the press is delivered: a press that moves the focus gives its own reason.
            auto *window = static_cast<QQuickWindow *>(watched);
            QQuickItem *focused = window->activeFocusItem();
            if (focused != nullptr && focused->property("visualFocus").toBool())
                focused->setProperty("focusReason", int(Qt::MouseFocusReason));
            // A plain item the keys work (a card) keeps its own account.
            if (focused != nullptr) {
                if (auto *keys = qobject_cast<KeyFocusAttached *>(qmlAttachedPropertiesObject<KeyFocus>(focused, false)))
                    keys->pointerPressed();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void PointerFocus::watch(QQuickWindow *window)
{
    if (window == nullptr || window->findChild<QObject *>(filterName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    window->installEventFilter(new PressFilter(window));
}
