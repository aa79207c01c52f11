#pragma once

#include "core/presentation/app_messenger.h"
#include "core/presentation/navigator.h"
#include "core/services/platform/app_lifecycle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// What the root view `BrivantaMobileApp` is handed: the navigator it mirrors, the root
/// messenger it draws and the lifecycle its update host listens to.
class AppRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the app's entry")
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(AppMessenger *messenger READ messenger CONSTANT)
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle CONSTANT)

public:
    AppRoot(AppLifecycle *lifecycle, QObject *parent = nullptr)
        : QObject(parent), m_navigator(new Navigator(this)), m_messenger(new AppMessenger(this)),
          m_lifecycle(lifecycle)
    {}

    [[nodiscard]] Navigator *navigator() const { return m_navigator; }
    [[nodiscard]] AppMessenger *messenger() const { return m_messenger; }
    [[nodiscard]] AppLifecycle *lifecycle() const { return m_lifecycle; }

private:
    Navigator *m_navigator;
    AppMessenger *m_messenger;
    AppLifecycle *m_lifecycle;
};
