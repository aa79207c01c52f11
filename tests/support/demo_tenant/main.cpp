// The fake CRM of the tests as a standalone local tenant, for trying the app by hand
// (scripts/run --demo starts it). It prints the address and the users to type in the app.

#include "demo_tenant.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

using namespace test_support;

namespace {

constexpr quint16 defaultPort = 8443;

// Pads the address to 28 columns so the passwords line up; a longer address is not cut but pushes
// its password to the right. An account without a code gets no ending about it.
QString accountLine(const DemoAccount &account)
{
    QString line = QStringLiteral("    %1  password %2").arg(account.email, -28).arg(account.password);
    if (!account.code.isEmpty())
        line += QStringLiteral(", then the code %1").arg(account.code);
    return line;
}

// Closes the quotes around each inner single quote, escapes it and opens them again: it's becomes
// 'it'\''s'. The argument is taken by value because replace() edits it in place.
QString shellQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

void printInstructions(const FakeCrm &crm, const DemoTenant &tenant, const QString &offlineFile)
{
    QTextStream out(stdout);
    out << "Vantelia demo tenant: " << crm.baseUrl() << "\n\n"
        << "In the app's destination settings (\"Destinos CRM\") tap \"Añadir URL manual\", give it any\n"
        << "name, choose the access below and type " << crm.baseUrl() << " as \"Tenant o URL\".\n\n";
    // One pass per audience groups the accounts under their heading, whatever order accounts()
    // gives them in.
    for (const QString &audience : {QStringLiteral("staff"), QStringLiteral("portal")}) {
        out << (audience == QLatin1String("staff") ? "  Access \"Equipo\" (staff):\n"
                                                   : "  Access \"Cliente\" (client portal):\n");
        for (const DemoAccount &account : tenant.accounts()) {
            if (account.audience == audience)
                out << accountLine(account) << '\n';
        }
    }
    out << "\nPasswords and the code are new at every start; Google sign-in is not set up here.\n"
        << "Changes are kept until the tenant stops.\n";
    if (!offlineFile.isEmpty()) {
        // The path is made absolute so that the touch and rm lines work from whatever directory
        // they are typed in.
        const QString quoted = shellQuoted(QFileInfo(offlineFile).absoluteFilePath());
        out << "\nTo try the app without a connection:  touch " << quoted << '\n'
            << "and to bring the connection back:     rm " << quoted << '\n';
        if (QFileInfo::exists(offlineFile))
            out << "That file exists now: the tenant starts without a connection.\n";
        out << '\n';
    }
    out << "Stop it with Ctrl+C (scripts/run --demo stops it when the app ends)." << Qt::endl;
}

} // namespace

// Returns 2 for an unusable port and 1 when listening fails; otherwise the result of the event
// loop, which has to run for requests to be served.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs the fake CRM of the tests as a local demo tenant."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port on 127.0.0.1, 0 for any free one (default %1).").arg(defaultPort),
        QStringLiteral("port"), QString::number(defaultPort));
    const QCommandLineOption sessionsOption(
        QStringLiteral("sessions"),
        QStringLiteral("File that keeps the signed-in sessions (hashes of their tokens) across restarts."),
        QStringLiteral("file"));
    const QCommandLineOption offlineOption(
        QStringLiteral("offline-file"),
        QStringLiteral("While this file exists the tenant hangs up on every request (no connection)."),
        QStringLiteral("file"));
    parser.addOptions({portOption, sessionsOption, offlineOption});
    // Ends the process by itself after --help or on an unknown option, so the code below sees only
    // a command line that parsed.
    parser.process(app);

    QTextStream err(stderr);
    bool valid = false;
    const uint port = parser.value(portOption).toUInt(&valid);
    // The range is checked before the cast to quint16, which would otherwise wrap: 70000 would
    // turn into port 4464.
    if (!valid || port > 65535) {
        err << "vantelia_demo_tenant: not a port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    QString listenError;
    // Passing listenError keeps the constructor from ending the process, so the failure can be
    // reported here with an exit code.
    FakeCrm crm(quint16(port), &listenError);
    if (!listenError.isEmpty()) {
        err << "vantelia_demo_tenant: cannot listen on 127.0.0.1:" << port << ": " << listenError << Qt::endl;
        return 1;
    }
    const QString offlineFile = parser.value(offlineOption);
    // Declared after crm, which it is given, so it is destroyed first.
    DemoTenant tenant(crm, parser.value(sessionsOption), offlineFile);
    // Comes after listening because baseUrl() reads the bound port, which with --port 0 is known
    // only then.
    printInstructions(crm, tenant, offlineFile);
    return app.exec();
}
