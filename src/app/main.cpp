#include "BuildConfig.h"
#include "MainWindow.h"
#include "Snapshot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nimbrel"));
    QApplication::setApplicationName(QStringLiteral("Nimbrel"));
    QApplication::setApplicationVersion(QString::fromLatin1(nbr::BuildConfig::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(nbr::BuildConfig::appID));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dashboards for Google Cloud projects"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption snapshot(QStringLiteral("snapshot"),
        QStringLiteral("Render the main window to a PNG file and exit."), QStringLiteral("file"));
    parser.addOption(snapshot);
    parser.process(app);

    nbr::MainWindow window;
    if (parser.isSet(snapshot)) {
        window.show();
        QTimer::singleShot(
            0, &window, [&] { QApplication::exit(nbr::Snapshot::write(&window, parser.value(snapshot)) ? 0 : 1); });
        return app.exec();
    }
    window.show();
    return app.exec();
}
