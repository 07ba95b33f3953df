#include "headless/HeadlessRun.h"

#include "BuildConfig.h"
#include "CommandLine.h"
#include "Snapshot.h"
#include "alerts/AlertsExport.h"
#include "alerts/AlertsModel.h"
#include "auth/CredentialsFile.h"
#include "auth/FileCredentials.h"
#include "export/OverviewExport.h"
#include "export/PanelExport.h"
#include "export/ResourceList.h"
#include "headless/Console.h"
#include "health/HealthExport.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "views/style/Palettes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>

#include <csignal>
#include <ctime>
#include <memory>

namespace nbr::HeadlessRun {

namespace {
constexpr int retries = 3;

// What a run prints or writes, and what it makes of it.
struct Report {
    int exitCode = 0;
    QString output;
    QStringList problems;
};

// How long the run waits for its answers: a little past the budget its requests are cut to, so
// that each of them ends first and says why.
std::chrono::milliseconds waitLimit(const CommandLine &line)
{
    return line.timeout + std::chrono::seconds(1);
}

// The one place that maps what --select names to what an export reads.
Report exportTarget(AppModel &model, const CommandLine &line)
{
    const bool csv = *line.exportFormat == CommandLine::Export::csv;
    const auto format = csv ? PanelExport::Format::csv : PanelExport::Format::json;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(waitLimit(line));
    const auto &target = *line.target;
    switch (target.kind) {
    case Target::Kind::resource: {
        const auto result = PanelExport::run(model, target.id, line.panel, format, {waitLimit(line), line.zone});
        return {result.exitCode, result.output, result.problems};
    }
    case Target::Kind::overview:
    case Target::Kind::allProjects: {
        QStringList projects{target.project};
        if (target.kind == Target::Kind::allProjects) {
            projects.clear();
            for (const auto &entry : model.projects()->workspace().projects)
                projects.append(entry.projectID);
        }
        const auto result = OverviewExport::run(model, projects, format, limit);
        return {result.exitCode, result.output, result.problems};
    }
    case Target::Kind::health: {
        const auto result = HealthExport::run(
            model, target.project, csv ? HealthExport::Format::csv : HealthExport::Format::json, int(limit.count()));
        return {result.exitCode, result.output, result.problems};
    }
    case Target::Kind::alerts:
        break; // read as --alerts, before a target is asked for
    }
    return {int(ExitStatus::usage), {}, {QStringLiteral("nothing to export")}};
}

// The open alerts of every saved project (or the demo's), as a script polls them.
Report printAlerts(AppModel &model, const CommandLine &line)
{
    auto format = AlertsExport::Format::text;
    if (line.exportFormat)
        format
            = *line.exportFormat == CommandLine::Export::csv ? AlertsExport::Format::csv : AlertsExport::Format::json;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(waitLimit(line));
    const auto result = AlertsExport::run(*model.onCall()->alerts(), format, int(limit.count()));
    return {result.exitCode, result.output, result.problems};
}

// The one place that maps what --select names to what a picture shows: the selection text of
// a resource or a page.
std::optional<QString> pictured(const CommandLine &line)
{
    if (!line.target)
        return std::nullopt;
    return line.target->id;
}

// The process's clock set to the zone --tz names, so that every time label drawn follows it.
void useZone(const std::optional<QTimeZone> &zone, const QTimeZone &machineZone)
{
    if (!zone || *zone == machineZone)
        return;
    qputenv("TZ", zone->id());
    ::tzset();
}

// Credentials from a file, when the run asks for them (or the environment names some);
// otherwise nothing, and the keychain serves as in the window.
std::shared_ptr<FileCredentials> readCredentials(
    const CommandLine &line, QNetworkAccessManager *network, const GoogleEndpoints &endpoints, int *failure)
{
    QString path = line.credentials.value_or(QString());
    QString from = QStringLiteral("--credentials");
    if (path.isEmpty() && !line.demo) {
        path = qEnvironmentVariable("GOOGLE_APPLICATION_CREDENTIALS");
        from = QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS");
    }
    if (path.isEmpty())
        return nullptr;
    try {
        auto file = CredentialsFile::read(path);
        // A warning, not a refusal: the report still runs, and its owner learns to tighten it.
        if (file.readableByOthers)
            Console::error(QStringLiteral("warning: other users of this machine can read the credentials in ") + path
                + QStringLiteral("; make it readable by its owner only (chmod 600)"));
        auto credentials = std::make_shared<FileCredentials>(std::move(file), network, endpoints);
        Console::info(
            QStringLiteral("reading Google as ") + credentials->identity() + QStringLiteral(" (") + from + u')');
        return credentials;
    } catch (const Error &error) {
        Console::error(error.description());
        *failure = int(ExitStatus::refused);
        return nullptr;
    }
}

int finish(const Report &report, const CommandLine &line)
{
    for (const auto &problem : report.problems)
        Console::error(problem);
    if (report.output.isEmpty())
        return report.exitCode;
    const QByteArray data = report.output.toUtf8();
    const auto failed = line.output ? Console::writeFile(*line.output, data) : Console::writeOut(data);
    if (failed) {
        Console::error(QStringLiteral("could not write ")
            + (line.output ? *line.output : QStringLiteral("to standard output")) + QStringLiteral(": ") + *failed);
        return int(ExitStatus::unwritten);
    }
    return report.exitCode;
}
} // namespace

int run(int &argc, char **argv, const CommandLine &line, const QTimeZone &machineZone)
{
    Console::setQuiet(line.quiet);
    // A reader that went away is a write that failed, reported as such, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    useZone(line.zone, machineZone);
    // Only a picture needs the widgets (drawn off screen); an export or a list needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (line.mode == CommandLine::Mode::snapshot)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Nimbrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Nimbrel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    // The report says what went wrong in its own lines; the model's warnings would repeat them.
    if (line.verbose) {
        qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{category}: %{message}"));
        QLoggingCategory::setFilterRules(QStringLiteral("nbr.*.debug=true"));
    } else {
        QLoggingCategory::setFilterRules(QStringLiteral("nbr.*.info=false\nnbr.*.warning=false"));
    }

    QNetworkAccessManager network;
    auto env = AppModel::Environment::standard(&network, {});
    env.headless = true;
    env.retries.retries = retries;
    env.retries.ends = QDeadlineTimer(line.timeout);
    env.timeZone = machineZone;
    if (line.demo) {
        // Nothing saved is read: not the workspace, the kept session, the settings or the keychain.
        env.workspacePath.clear();
        env.sessionPath.clear();
        env.settings.reset();
        env.loadClientAtCreation = false;
    }
    int failure = 0;
    env.credentials = readCredentials(line, &network, env.endpoints, &failure);
    if (failure)
        return failure;
    AppModel model(env);
    if (line.demo)
        model.projects()->addDemoProject();
    // With credentials of its own, a report needs no saved project: the one it names is read for
    // this run (and not saved).
    if (env.credentials && line.target && !line.target->project.isEmpty())
        model.projects()->addProject(line.target->project, env.credentials->identity());
    QObject::connect(model.projects(), &ProjectsModel::billingFellBack, &model, [](const QString &project) {
        Console::info(QStringLiteral("Google refused to bill the reads of ") + project
            + QStringLiteral(" to it; this run reads it billed to the app's own project (nothing is saved)"));
    });
    line.applyTo(model);

    switch (line.mode) {
    case CommandLine::Mode::list: {
        const auto result = ResourceList::run(
            model, line.listJson ? ResourceList::Format::json : ResourceList::Format::text, waitLimit(line));
        if (model.projects()->workspace().projects.isEmpty())
            Console::info(QStringLiteral("no saved projects"));
        return finish({result.exitCode, result.output, result.problems}, line);
    }
    case CommandLine::Mode::exportData:
        return finish(exportTarget(model, line), line);
    case CommandLine::Mode::alerts:
        return finish(printAlerts(model, line), line);
    case CommandLine::Mode::snapshot: {
        // A picture depends on its arguments only: light unless asked, whatever the desktop says.
        Palettes::apply(line.appearance.value_or(AppearanceChoice::light) == AppearanceChoice::dark);
        Snapshot::Options options;
        options.path = *line.snapshot;
        options.select = pictured(line);
        options.card = line.card;
        options.size = line.size;
        options.limit = waitLimit(line);
        const auto result = Snapshot::run(model, options);
        for (const auto &problem : result.problems)
            Console::error(problem);
        if (result.writeError) {
            Console::error(QStringLiteral("could not write the snapshot to ") + options.path + QStringLiteral(": ")
                + *result.writeError);
        } else {
            Console::info(QStringLiteral("snapshot: ") + options.path + QStringLiteral(" after ")
                + QString::number(result.milliseconds) + QStringLiteral(" ms"));
        }
        return result.exitCode;
    }
    case CommandLine::Mode::window:
        break;
    }
    return int(ExitStatus::usage);
}

} // namespace nbr::HeadlessRun
