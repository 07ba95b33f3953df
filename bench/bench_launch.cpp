// Launch to loaded charts of a saved Cloud Run service against a stand-in Google 0, 50 and
// 150 ms away (every answer, token answers included, that much late): the real nimbrel, started
// as a report job starts it (--snapshot), with and without the session the previous launch
// kept. "Loaded" is when the last of the cards' reads is answered. Prints medians of 5 runs.
// Needs a Secret Service: run it as scripts/with-keyring build/default/bench/bench_launch.
#include "AppHome.h"
#include "AwaitTask.h"
#include "BuildConfig.h"
#include "FakeGoogle.h"
#include "auth/Keychain.h"
#include "state/AppModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace nbr;
using namespace nbr::test;

namespace {

const QString account = QStringLiteral("ops@example.com");
const QString clientID = QStringLiteral("bench.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-bench");
const QString refreshToken = QStringLiteral("1//bench-refresh");

// One launch: milliseconds from start to the last card read answered, and to exit.
std::pair<double, double> launchOnce(const AppHome &home, std::chrono::milliseconds latency, bool keptSession)
{
    QFile::remove(home.path(QStringLiteral("cache/Nimbrel/session.json")));
    if (keptSession)
        home.keepSession(account);
    FakeGoogle google;
    google.oauth().registerClient(clientID, clientSecret);
    google.oauth().issueRefreshToken(refreshToken, account);
    google.setHandler(AppHome::shopProd);
    google.setLatency(latency);
    QElapsedTimer clock;
    double lastCardRead = 0;
    QObject::connect(&google, &FakeGoogle::requestReceived, &google, [&](const RecordedRequest &request) {
        if (request.queryValue("view") == u"FULL")
            lastCardRead = double(clock.nsecsElapsed()) / 1e6 + double(latency.count());
    });

    QProcess app;
    app.setProcessEnvironment(home.environment(QProcessEnvironment::systemEnvironment(), google.url()));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clock.start();
    app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/nimbrel"),
        {QStringLiteral("--snapshot"), home.path(QStringLiteral("out.png")), QStringLiteral("--select"),
            QStringLiteral("shop-prod/cloudRun/checkout")});
    QElapsedTimer waited;
    waited.start();
    while (app.state() != QProcess::NotRunning && waited.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 20);
    const double exited = double(clock.nsecsElapsed()) / 1e6;
    if (app.exitCode() != 0)
        std::fprintf(stderr, "bench_launch: the snapshot failed (exit %d)\n", app.exitCode());
    return {lastCardRead, exited};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const AppHome home;
    home.leaveSavedState(clientID, account);
    const Keychain keychain(QString::fromLatin1(BuildConfig::appID) + QStringLiteral(".google"));
    awaitTask(keychain.set(clientSecret, AccountsModel::clientSecretAccount));
    awaitTask(keychain.set(refreshToken, account));

    for (const int ms : {0, 50, 150}) {
        QList<double> loadedCold, loadedKept, exitCold, exitKept;
        for (int run = 0; run < 5; ++run) {
            const auto [coldLoaded, coldExit] = launchOnce(home, std::chrono::milliseconds(ms), false);
            const auto [keptLoaded, keptExit] = launchOnce(home, std::chrono::milliseconds(ms), true);
            loadedCold.append(coldLoaded);
            loadedKept.append(keptLoaded);
            exitCold.append(coldExit);
            exitKept.append(keptExit);
        }
        std::printf("Google %3d ms away: launch to loaded charts %5.0f ms without a kept session, %5.0f ms with one "
                    "(ratio %.2f); to exit %5.0f / %5.0f ms\n",
            ms, median(loadedCold), median(loadedKept), median(loadedKept) / median(loadedCold), median(exitCold),
            median(exitKept));
    }
    awaitTask(keychain.remove(AccountsModel::clientSecretAccount));
    awaitTask(keychain.remove(account));
    return 0;
}
