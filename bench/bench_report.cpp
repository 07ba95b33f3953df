// A report job's picture: the real nimbrel, started as cron starts it (--snapshot of a saved Cloud
// Run service, credentials from a file), against a stand-in Google 150 ms away (every answer,
// token answers included). From process start to exit, the PNG written just before: with the
// session the previous launch kept, beside the figure without one, and beside the start-up
// alone (the same run with Google 0 ms away). Goal: with a kept session, no more than
// 1.2 × (start-up + 5 round trips). Prints min, median and max of the runs.
//
//   bench_report [runs]             measure (default 5 runs of each)
//   bench_report --serve <ms> <dir>  leave a stand-in Google and a home in <dir> running, and print
//                                    the environment and the two commands, to time them from outside
#include "AppHome.h"
#include "FakeGoogle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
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
const QString service = QStringLiteral("shop-prod/cloudRun/checkout");
constexpr int roundTripMs = 150;

QString app()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/nimbrel");
}

// A home with the saved project and a consent file the report reads Google with (no keyring: a
// cron job on a server).
QString prepare(const AppHome &home)
{
    home.leaveSavedState(clientID, account);
    const QString consent = home.path(QStringLiteral("consent.json"));
    QFile file(consent);
    file.open(QIODevice::WriteOnly);
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("authorized_user")},
                          {QStringLiteral("client_id"), clientID}, {QStringLiteral("client_secret"), clientSecret},
                          {QStringLiteral("refresh_token"), refreshToken}})
            .toJson());
    file.close();
    QFile::setPermissions(consent, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return consent;
}

void serve(FakeGoogle &google, int latency)
{
    google.oauth().registerClient(clientID, clientSecret);
    google.oauth().issueRefreshToken(refreshToken, account);
    google.setHandler(AppHome::shopProd);
    google.setLatency(std::chrono::milliseconds(latency));
}

QStringList arguments(const AppHome &home, const QString &consent)
{
    return {QStringLiteral("--snapshot"), home.path(QStringLiteral("out.png")), QStringLiteral("--select"), service,
        QStringLiteral("--credentials"), consent, QStringLiteral("--quiet")};
}

// One run: milliseconds from start to exit.
double runOnce(const AppHome &home, const QString &consent, int latency, bool keptSession)
{
    QFile::remove(home.path(QStringLiteral("cache/Nimbrel/session.json")));
    QFile::remove(home.path(QStringLiteral("out.png")));
    if (keptSession)
        home.keepSession(account);
    FakeGoogle google;
    serve(google, latency);
    QProcess process;
    process.setProcessEnvironment(home.environment(QProcessEnvironment::systemEnvironment(), google.url()));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(app(), arguments(home, consent));
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 5);
    const double took = double(clock.nsecsElapsed()) / 1e6;
    if (process.exitCode() != 0 || !QFile::exists(home.path(QStringLiteral("out.png"))))
        std::fprintf(stderr, "bench_report: the snapshot failed (exit %d)\n", process.exitCode());
    return took;
}

struct Spread {
    double min, median, max;
};

Spread spread(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.constFirst(), values[values.size() / 2], values.constLast()};
}

void print(const char *what, const Spread &figures)
{
    std::printf("  %-44s median %6.0f ms  (min %6.0f, max %6.0f)\n", what, figures.median, figures.min, figures.max);
}

int serveForever(int latency, const QString &folder)
{
    QDir().mkpath(folder);
    // The home lives in a temporary folder of its own; `folder` gets a copy of what to run.
    static AppHome home;
    const QString consent = prepare(home);
    home.keepSession(account);
    FakeGoogle google;
    serve(google, latency);
    const auto env = home.environment(QProcessEnvironment(), google.url());
    std::printf(
        "# a stand-in Google %d ms away at %s; the environment:\n", latency, qPrintable(google.url().toString()));
    for (const auto &name : env.keys())
        std::printf("%s=%s\n", qPrintable(name), qPrintable(env.value(name)));
    const QString command = app() + u' ' + arguments(home, consent).join(u' ');
    std::printf("# with the kept session:\n%s\n# without (an empty cache folder):\nenv XDG_CACHE_HOME=%s %s\n",
        qPrintable(command), qPrintable(folder), qPrintable(command));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const auto options = QCoreApplication::arguments();
    if (options.value(1) == u"--serve")
        return serveForever(options.value(2).toInt(), options.value(3));
    const int runs = std::max(3, options.value(1).toInt());

    const AppHome home;
    const QString consent = prepare(home);
    runOnce(home, consent, 0, true); // warm the file caches
    QList<double> startup, kept, cold;
    for (int run = 0; run < runs; ++run) {
        startup.append(runOnce(home, consent, 0, true));
        kept.append(runOnce(home, consent, roundTripMs, true));
        cold.append(runOnce(home, consent, roundTripMs, false));
    }
    const Spread start = spread(startup);
    const Spread withSession = spread(kept);
    const Spread withoutSession = spread(cold);
    std::printf(
        "A report's picture of %s, process start to exit (PNG written), %d runs each:\n", qPrintable(service), runs);
    print("start-up (Google 0 ms away, kept session)", start);
    print("Google 150 ms away, with a kept session", withSession);
    print("Google 150 ms away, without one", withoutSession);
    const double goal = 1.2 * (start.median + 5 * roundTripMs);
    std::printf("  goal 1.2 x (start-up + 5 x %d ms) = %.0f ms: kept session at %.2f of it; without one %.2f\n",
        roundTripMs, goal, withSession.median / goal, withoutSession.median / goal);
    return 0;
}
