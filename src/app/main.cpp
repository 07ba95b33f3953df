#include "BuildConfig.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "Snapshot.h"
#include "state/AppModel.h"
#include "updates/Updater.h"
#include "views/SettingsView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char *argv[])
{
    // What needs no window (help, version, a snapshot) also works where there is no display.
    bool windowless = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        windowless = windowless || argument == "-h" || argument == "--help" || argument == "--help-all"
            || argument == "-v" || argument == "--version" || argument.startsWith("--snapshot");
    }
    if (windowless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
        QStringLiteral("Render the main window to a PNG file once loaded, and exit."), QStringLiteral("file"));
    const QCommandLineOption demo(QStringLiteral("demo"),
        QStringLiteral("Show only the demo project; the saved workspace is neither read nor written."));
    const QCommandLineOption select(QStringLiteral("select"),
        QStringLiteral("Show a resource, <project>/<kind>/<name>, e.g. demo-shop-prod/cloudRun/checkout-api."),
        QStringLiteral("resource"));
    const QCommandLineOption preset(QStringLiteral("preset"),
        QStringLiteral("Time range: hour1, hours6, day1, days7, days30."), QStringLiteral("name"));
    const QCommandLineOption size(
        QStringLiteral("size"), QStringLiteral("Window size for the snapshot, e.g. 1280x820."), QStringLiteral("WxH"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
        QStringLiteral("Write what the app does (each request to Google, sign-in, discovery) to standard error. "
                       "Never tokens or secrets."));
    parser.addOptions({snapshot, demo, select, preset, size, verbose});
    parser.process(app);
    if (parser.isSet(verbose)) {
        // Each line names its category, so a report shows where it came from.
        qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{category}: %{message}"));
        QLoggingCategory::setFilterRules(QStringLiteral("nbr.*.debug=true"));
    }

    // Options are checked before anything else starts: a wrong one gets one line and a non-zero
    // exit, never a window.
    const auto fail = [](const QString &line) {
        std::fprintf(stderr, "nimbrel: %s\n", qPrintable(line));
        return 2;
    };
    if (parser.isSet(select)) {
        const auto pieces = parser.value(select).split(u'/');
        if (pieces.size() != 3 || pieces[0].isEmpty() || pieces[2].isEmpty()
            || !nbr::fromRawValue<nbr::ResourceKind>(pieces[1])) {
            QStringList kinds;
            for (const auto kind : nbr::allCases<nbr::ResourceKind>())
                kinds.append(nbr::rawValue(kind));
            return fail(QStringLiteral("--select wants <project>/<kind>/<name>, the kind one of ")
                + kinds.join(QStringLiteral(", ")) + QStringLiteral(" (got \"") + parser.value(select)
                + QStringLiteral("\")"));
        }
    }
    std::optional<nbr::WindowPreset> chosenPreset;
    if (parser.isSet(preset)) {
        chosenPreset = nbr::fromRawValue<nbr::WindowPreset>(parser.value(preset));
        if (!chosenPreset)
            return fail(QStringLiteral("unknown preset ") + parser.value(preset)
                + QStringLiteral(" (hour1, hours6, day1, days7, days30)"));
    }
    QSize snapshotSize{1280, 820};
    if (parser.isSet(size)) {
        const auto parts = parser.value(size).split(u'x');
        bool wide = false, high = false;
        snapshotSize = QSize(parts.value(0).toInt(&wide), parts.value(1).toInt(&high));
        if (parts.size() != 2 || !wide || !high || snapshotSize.width() < 900 || snapshotSize.height() < 560
            || snapshotSize.width() > 16384 || snapshotSize.height() > 16384)
            return fail(QStringLiteral("--size wants WxH of at least 900x560 (got \"") + parser.value(size)
                + QStringLiteral("\")"));
    }
    if (!parser.isSet(snapshot) && parser.isSet(size))
        return fail(QStringLiteral("--size goes with --snapshot"));
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument ") + parser.positionalArguments().constFirst());

    QNetworkAccessManager network;
    auto env = nbr::AppModel::Environment::standard(&network, [](const QUrl &url) { QDesktopServices::openUrl(url); });
    // A picture taken beside a running instance must not overwrite what that one saves.
    if (parser.isSet(snapshot))
        env.writesWorkspace = false;
    if (parser.isSet(demo)) {
        // Nothing saved is read: neither the workspace nor, unless the user signs in, the keychain.
        env.workspacePath.clear();
        env.sessionPath.clear();
        env.loadClientAtCreation = false;
    }
    nbr::AppModel model(env);
    if (parser.isSet(demo))
        model.addDemoProject();

    if (parser.isSet(snapshot)) {
        nbr::Snapshot::Options options;
        options.path = parser.value(snapshot);
        if (parser.isSet(select))
            options.select = parser.value(select);
        options.preset = chosenPreset;
        options.size = snapshotSize;
        return nbr::Snapshot::run(model, options);
    }

    // One interactive instance per user; a second launch brings the first one's window forward.
    auto runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    nbr::SingleInstance instance(runtime);
    switch (instance.claim()) {
    case nbr::SingleInstance::Claim::handedOver:
        return 0;
    case nbr::SingleInstance::Claim::alone:
        std::fprintf(stderr, "nimbrel: another Nimbrel holds the lock but does not answer; starting anyway\n");
        break;
    case nbr::SingleInstance::Claim::first:
        break;
    }

    QSettings settings;
    nbr::Updater updater(&network, QString::fromLatin1(nbr::BuildConfig::version),
        nbr::Updater::feedFromEnvironment(QUrl(QString::fromLatin1(nbr::BuildConfig::feedURL))), &settings);
    // The window opens on the range and resource asked for, if any.
    if (chosenPreset)
        model.setPreset(*chosenPreset);
    if (parser.isSet(select))
        model.setSelection(parser.value(select));
    auto *window = new nbr::MainWindow(&model, &updater);
    window->setStateStore(&settings);
    window->show();
    QObject::connect(&instance, &nbr::SingleInstance::activationRequested, window, [window] {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        std::fprintf(stderr, "nimbrel: another launch brought this window forward\n");
    });
    if (updater.automaticChecks() && !updater.feedURL().isEmpty())
        nbr::checkForUpdatesInteractively(&updater, window, true);
    return app.exec();
}
