/*
 * Reduces Qt's application state to one flag and signals only its flips, after storing the new
 * value, so slots calling `isResumed()` read the current state.
 */
#include "app_lifecycle.h"

#include <QGuiApplication>

QtAppLifecycle::QtAppLifecycle(QObject *parent) : AppLifecycle(parent)
{
    m_resumed = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool resumed = state == Qt::ApplicationActive;
        if (resumed == m_resumed)
            return;
        m_resumed = resumed;
        Q_EMIT resumedChanged(resumed);
    });
}
