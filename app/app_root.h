#pragma once

#include "core/presentation/app_messenger.h"
#include "core/presentation/modal_host.h"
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
    Q_PROPERTY(SheetHost *sheets READ sheets CONSTANT)
    Q_PROPERTY(DialogHost *dialogs READ dialogs CONSTANT)

public:
    AppRoot(AppLifecycle *lifecycle, QObject *parent = nullptr)
        : QObject(parent), m_navigator(new Navigator(this)), m_messenger(new AppMessenger(this)),
          m_lifecycle(lifecycle), m_sheets(new SheetHost(this)), m_dialogs(new DialogHost(this))
    {}

    [[nodiscard]] Navigator *navigator() const { return m_navigator; }
    [[nodiscard]] AppMessenger *messenger() const { return m_messenger; }
    [[nodiscard]] AppLifecycle *lifecycle() const { return m_lifecycle; }
    /// Bottom sheets and dialogs of the whole app, drawn above every page.
    [[nodiscard]] SheetHost *sheets() const { return m_sheets; }
    [[nodiscard]] DialogHost *dialogs() const { return m_dialogs; }

    /// The system back key (Alt+Left, the back key, the mouse's back button): closes the top
    /// dialog or sheet, else lets the top page handle it (a page model with `bool handleBack()`),
    /// else pops the top page. False when nothing took it.
    Q_INVOKABLE bool back();
    /// Escape that no control took: what `back` does, but on the first page it does nothing
    /// (there the back key may leave the app).
    Q_INVOKABLE bool escape();

private:
    Navigator *m_navigator;
    AppMessenger *m_messenger;
    AppLifecycle *m_lifecycle;
    SheetHost *m_sheets;
    DialogHost *m_dialogs;
};
