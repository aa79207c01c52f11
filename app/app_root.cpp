#include "app_root.h"

bool AppRoot::back()
{
    // A dialog or sheet takes the key even when it may not be dismissed: the page under it
    // must not go.
    for (ModalHost *layer : {static_cast<ModalHost *>(m_dialogs), static_cast<ModalHost *>(m_sheets)}) {
        if (layer->depth() > 0) {
            layer->dismiss();
            return true;
        }
    }
    if (QObject *top = m_navigator->topModel();
        top != nullptr && top->metaObject()->indexOfMethod("handleBack()") >= 0) {
        bool handled = false;
        QMetaObject::invokeMethod(top, "handleBack", Qt::DirectConnection, Q_RETURN_ARG(bool, handled));
        if (handled)
            return true;
    }
    return m_navigator->back();
}

bool AppRoot::escape()
{
    if (m_dialogs->depth() == 0 && m_sheets->depth() == 0 && m_navigator->depth() < 2)
        return false;
    return back();
}
