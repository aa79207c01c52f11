#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// View-model of the small dialog over the sign-in screen while the sign-in goes on in the
/// user's browser: one line and "Cancelar".
class WebAuthWaitDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shown by SystemBrowserAuthSession")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QString message() { return QStringLiteral("Continúa el acceso en el navegador."); }
    [[nodiscard]] static QString cancelLabel() { return QStringLiteral("Cancelar"); }

    /// "Cancelar": the sign-in ends without a result.
    Q_INVOKABLE void cancel() { Q_EMIT cancelled(); }

Q_SIGNALS:
    void cancelled();
};
