// The floor: the smallest Qt Quick program that shows one window. Says "frame" on stdout
// when its first frame is shown, then ends at once.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/StartupFloor/startup/FloorWindow.qml")));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (window == nullptr)
        return 4;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fputs("frame\n", stdout);
            std::fflush(stdout);
            _exit(0);
        },
        Qt::QueuedConnection);
    return QGuiApplication::exec();
}
