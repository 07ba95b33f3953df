#include "AppLogging.h"
#include "BuildConfig.h"
#include "CommandLine.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "alerts/AlertPolling.h"
#include "desktop/Appearance.h"
#include "desktop/ColorSchemePreference.h"
#include "export/RunOutcome.h"
#include "headless/Console.h"
#include "headless/HeadlessRun.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "storage/SessionCache.h"
#include "updates/Updater.h"
#include "views/alerts/AlertsDesktop.h"
#include "views/dialogs/SettingsView.h"
#include "views/style/Palettes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>

int main(int argc, char *argv[])
{
    nbr::Console::guardStandardStreams();
    nbr::Console::installNoiseFilter();
    // Taken before --tz may move the process's clock.
    const QTimeZone machineZone = QTimeZone::systemTimeZone();

    // The options are checked before anything of Qt starts: a wrong one needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto parsed = nbr::CommandLine::parse(arguments, QDateTime::currentDateTimeUtc());
    if (const auto *wrong = std::get_if<QString>(&parsed)) {
        nbr::Console::error(*wrong);
        return int(nbr::ExitStatus::usage);
    }
    const auto &line = std::get<nbr::CommandLine>(parsed);
    if (line.help || line.version) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Nimbrel"));
        QCoreApplication::setApplicationVersion(QString::fromLatin1(nbr::BuildConfig::version));
        const QString text = line.help ? nbr::CommandLine::helpText()
                                       : QStringLiteral("Nimbrel ") + QCoreApplication::applicationVersion() + u'\n';
        if (const auto failed = nbr::Console::writeOut(text.toUtf8())) {
            nbr::Console::error(QStringLiteral("could not write to standard output: ") + *failed);
            return int(nbr::ExitStatus::unwritten);
        }
        return 0;
    }
    if (line.isWindowless()) {
        // A picture is drawn off screen: it needs no display either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return nbr::HeadlessRun::run(argc, argv, line, machineZone);
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nimbrel"));
    QApplication::setApplicationName(QStringLiteral("Nimbrel"));
    QApplication::setApplicationVersion(QString::fromLatin1(nbr::BuildConfig::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(nbr::BuildConfig::appID));
    if (line.verbose) {
        // Each line names its category, so a report shows where it came from.
        qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{category}: %{message}"));
        QLoggingCategory::setFilterRules(QStringLiteral("nbr.*.debug=true"));
    }

    QNetworkAccessManager network;
    auto env = nbr::AppModel::Environment::standard(&network, [](const QUrl &url) { QDesktopServices::openUrl(url); });
    if (line.demo) {
        // Nothing saved is read: neither the workspace nor, unless the user signs in, the keychain.
        env.workspacePath.clear();
        env.sessionPath.clear();
        env.loadClientAtCreation = false;
    }
    nbr::AppModel model(env);
    if (line.demo)
        model.projects()->addDemoProject();

    // One interactive instance per user; a second launch brings the first one's window forward.
    auto runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    nbr::SingleInstance instance(runtime);
    switch (instance.claim()) {
    case nbr::SingleInstance::Claim::handedOver:
        return 0;
    case nbr::SingleInstance::Claim::alone:
        qCWarning(lcApp) << "another Nimbrel holds the lock but does not answer; starting anyway";
        break;
    case nbr::SingleInstance::Claim::first:
        break;
    }

    QSettings settings;
    nbr::ColorSchemePreference desktopScheme;
    nbr::AppearanceModel appearance(env.settings, &desktopScheme);
    if (line.appearance)
        appearance.setChoice(*line.appearance, false);
    nbr::Palettes::apply(appearance.isDark());
    QObject::connect(&appearance, &nbr::AppearanceModel::darkChanged, &appearance,
        [&appearance] { nbr::Palettes::apply(appearance.isDark()); });
    nbr::Updater updater(&network, QString::fromLatin1(nbr::BuildConfig::version),
        nbr::Updater::feedFromEnvironment(QUrl(QString::fromLatin1(nbr::BuildConfig::feedURL))), &settings);
    // The window opens on the range and resource asked for, if any.
    line.applyTo(model);
    auto *window = new nbr::MainWindow(&model, &updater);
    window->setAppearance(&appearance);
    window->setStateStore(&settings);
    window->setTimeDisplay(nbr::TimeDisplay::fromSettings(settings));
    // Alerts reach the user beyond the window (notifications, the tray) and are read from now on;
    // the alerts already told are kept beside the session, except for the demo, which keeps nothing.
    nbr::AlertsDesktop alertsDesktop(&model,
        {line.demo ? QString() : QFileInfo(nbr::SessionCache::defaultPath()).path(), env.settings, std::nullopt});
    alertsDesktop.setWindow(window);
    alertsDesktop.setTimeDisplay(window->timeDisplay());
    window->setAlertsDesktop(&alertsDesktop);
    model.onCall()->start(nbr::AlertPolling::interval(env.endpoints));
    window->show();
    QObject::connect(&instance, &nbr::SingleInstance::activationRequested, window, [window] {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        qCInfo(lcApp) << "another launch brought this window forward";
    });
    if (updater.automaticChecks() && !updater.feedURL().isEmpty())
        nbr::checkForUpdatesInteractively(&updater, window, true);
    return app.exec();
}
