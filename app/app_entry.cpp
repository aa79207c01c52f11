#include "app_entry.h"

#include <QGuiApplication>

int vantelia_app_main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantelia"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantelia"));
    return 0;
}
