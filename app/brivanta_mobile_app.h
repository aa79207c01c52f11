#pragma once

#include "app/engine_embedding/engine_embedding.h"
#include "app_root.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlEngine;

/// The root view: the QML engine, the root window `BrivantaMobileApp` and what it shows.
/// Its messenger becomes `appMessengerKey`'s; its navigator starts empty.
class BrivantaMobileApp : public QObject
{
    Q_OBJECT
public:
    explicit BrivantaMobileApp(AppLifecycle *lifecycle, QObject *parent = nullptr);
    ~BrivantaMobileApp() override;

    /// The root window; none when the view could not be built.
    [[nodiscard]] QQuickWindow *window() const { return m_window.get(); }
    [[nodiscard]] AppRoot &root() const { return *m_root; }
    /// Why the view could not be built, when it could not.
    [[nodiscard]] QString errorText() const { return m_errorText; }

    /// A plain page with the app's name, without a view-model.
    [[nodiscard]] static QUrl placeholderPageSource();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    AppRoot *m_root = nullptr;
    std::unique_ptr<QQuickWindow> m_window; // goes first, before the engine
    QString m_errorText;
};

/// Sets the toolkit up the way the app needs it: Material style, the en_US locale only,
/// the bundled icon font. Needs the application object.
void initialiseToolkit();

/// The whole start of the app inside an existing application object: the toolkit, the
/// platform's facilities, the root view (not yet shown) and the push service.
[[nodiscard]] engine_embedding::EmbeddedApp startVanteliaApp();
