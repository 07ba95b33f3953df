#include "CommandLine.h"

#include "net/Rfc3339.h"
#include "state/AppModel.h"
#include "state/Destination.h"
#include "values/ResourceKind.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <variant>

namespace nbr {

namespace {
QString choices(const auto &cases)
{
    QStringList names;
    for (const auto one : cases)
        names.append(rawValue(one));
    return names.join(QStringLiteral(", "));
}

QString quoted(const QString &text)
{
    return QStringLiteral(" (got \"") + text + QStringLiteral("\")");
}

// Every option, in the order --help lists them.
struct Options {
    QCommandLineOption snapshot{QStringLiteral("snapshot"),
        QStringLiteral("Render the main window to a PNG file once loaded, and exit. Without --select it pictures "
                       "the resource the window showed last."),
        QStringLiteral("file")};
    QCommandLineOption exportData{QStringLiteral("export"),
        QStringLiteral("Print what --select names as csv or json, and exit: a resource's panels (or the one --panel "
                       "names), a project's overview rows, its service health, or with --alerts the open alerts."),
        QStringLiteral("format")};
    QCommandLineOption alerts{QStringLiteral("alerts"),
        QStringLiteral("Print the open alerts of every saved project (or the demo's), newest first, and exit; "
                       "--export csv or json for a script. Exit 1 when a project's alerts are not readable with "
                       "its account, 3 when Google failed or did not answer (what was read is printed).")};
    QCommandLineOption list{QStringLiteral("list"),
        QStringLiteral("Print the saved projects, their resources (as the last session kept them, or discovered "
                       "now) and each resource's panel IDs, and exit.")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("With --list: print JSON instead of text.")};
    QCommandLineOption panel{QStringLiteral("panel"),
        QStringLiteral("With --export: only this panel, e.g. run.latency."), QStringLiteral("panel-id")};
    QCommandLineOption output{QStringLiteral("output"),
        QStringLiteral("With --export or --list: write to this file instead of standard output. It is replaced "
                       "whole or not at all."),
        QStringLiteral("file")};
    QCommandLineOption demo{
        QStringLiteral("demo"), QStringLiteral("Show only the demo project; nothing saved is read or written.")};
    QCommandLineOption select{QStringLiteral("select"),
        QStringLiteral("Show a resource, <project>/<kind>/<name>, e.g. demo-shop-prod/cloudRun/checkout-api; or a "
                       "page: <project> (its overview), <project>/health, @all (every project's overview) or "
                       "@alerts."),
        QStringLiteral("selection")};
    QCommandLineOption preset{QStringLiteral("preset"),
        QStringLiteral("Time range ending now: ") + choices(allCases<WindowPreset>())
            + QStringLiteral(" (default hours6; a picture or an export never takes the window's)."),
        QStringLiteral("name")};
    QCommandLineOption range{QStringLiteral("range"),
        QStringLiteral("A fixed time range instead of a preset: <start>/<end>, each an RFC 3339 time with a zone "
                       "(2026-12-17T14:05:00Z), a date alone (2026-12-17: 00:00 UTC that day), now, or a time "
                       "before now (-6h; m, h, d or w)."),
        QStringLiteral("start/end")};
    QCommandLineOption last{QStringLiteral("last"),
        QStringLiteral("The range that ends now and lasts this long, e.g. 6h (the same as --range -6h/now)."),
        QStringLiteral("duration")};
    QCommandLineOption compare{QStringLiteral("compare"),
        QStringLiteral("Draw a past window over the charts: ") + choices(allCases<Comparison>())
            + QStringLiteral(" (default none)."),
        QStringLiteral("when")};
    QCommandLineOption timeZone{QStringLiteral("tz"),
        QStringLiteral("With --snapshot or --export: local, UTC or a zone such as Europe/Paris for the picture's "
                       "time labels, and a CSV column of each time in that zone beside the UTC one."),
        QStringLiteral("zone")};
    QCommandLineOption size{QStringLiteral("size"),
        QStringLiteral("Window size for the snapshot, at least 900x560, e.g. 1280x820."), QStringLiteral("WxH")};
    QCommandLineOption card{QStringLiteral("card"),
        QStringLiteral("With --snapshot of a resource: show this panel's card alone, e.g. run.latency."),
        QStringLiteral("panel-id")};
    QCommandLineOption appearance{QStringLiteral("appearance"),
        QStringLiteral("Light or dark: ") + choices(allCases<AppearanceChoice>())
            + QStringLiteral(". Pictures are light unless asked; the window follows the settings."),
        QStringLiteral("name")};
    QCommandLineOption credentials{QStringLiteral("credentials"),
        QStringLiteral("With --snapshot, --export or --list: read Google with the credentials in this file (an "
                       "authorized-user file or a service-account key) instead of the keychain; the window never "
                       "does. Default: $GOOGLE_APPLICATION_CREDENTIALS when set."),
        QStringLiteral("file")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
        QStringLiteral("With --snapshot, --export or --list: give up after this many seconds (default 600); each "
                       "request to Google still ends 60 s after it is sent."),
        QStringLiteral("seconds")};
    QCommandLineOption quiet{
        QStringLiteral("quiet"), QStringLiteral("Print nothing on standard error but what went wrong.")};
    QCommandLineOption verbose{QStringLiteral("verbose"),
        QStringLiteral("Write what the app does (each request to Google, sign-in, discovery) to standard error. "
                       "Never tokens or secrets.")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({snapshot, exportData, alerts, list, json, panel, output, demo, select, preset, range, last,
            compare, timeZone, size, card, appearance, credentials, timeout, quiet, verbose});
    }
};

const char *const epilogue = R"(
Standard output carries only data (an export, a list); what went wrong is on standard error, one
line each. A run without a window reads nothing the window remembered (its time range, its
comparison) and writes nothing: not the workspace, the settings, the keychain or the kept session.

Exit status:
  0  everything asked for was read
  1  a resource or panel not found, or not readable with this account (401, 403, 404, not signed in,
     credentials refused or unreadable, a keyring locked or out of reach)
  2  a wrong option or value
  3  Google did not answer in time, asked to wait (429) or failed (5xx), or could not be reached,
     after the retries
  4  some panels read, some not: the output holds what was read and marks each missing panel
  5  the output could not be written (a full disk, a closed standard output); nothing half-written
     is left
)";

// Qt's own options, which the application object takes out of the arguments when it is made
// (after these are read): passed over here, as before.
QStringList withoutQtOptions(const QStringList &arguments)
{
    static const QStringList valued
        = QStringLiteral("platform platformpluginpath platformtheme plugin qwindowgeometry qwindowtitle qwindowicon "
                         "style stylesheet session display geometry title name")
              .split(u' ');
    static const QStringList flags = QStringLiteral("reverse widgetcount nograb dograb").split(u' ');
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString name = QString(argument).remove(QRegularExpression(QStringLiteral("^--?"))).section(u'=', 0, 0);
        if (i > 0 && argument.startsWith(u'-') && valued.contains(name)) {
            if (!argument.contains(u'='))
                ++i;
            continue;
        }
        if (i > 0 && argument.startsWith(u'-') && flags.contains(name))
            continue;
        kept.append(argument);
    }
    return kept;
}

std::optional<QSize> sizeNamed(const QString &text)
{
    const auto parts = text.split(u'x');
    bool wide = false, high = false;
    const QSize size(parts.value(0).toInt(&wide), parts.value(1).toInt(&high));
    if (parts.size() != 2 || !wide || !high || size.width() < 900 || size.height() < 560 || size.width() > 16384
        || size.height() > 16384)
        return std::nullopt;
    return size;
}
} // namespace

std::variant<Target, QString> Target::parse(const QString &text)
{
    const auto destination = Destination::parse(text);
    if (!destination)
        return QStringLiteral("--select wants <project>/<kind>/<name> (the kind one of ")
            + choices(allCases<ResourceKind>()) + QStringLiteral("), <project>, <project>/health, ")
            + Destination::allProjectsText + QStringLiteral(" or ") + Destination::alertsText + quoted(text);
    Target target;
    switch (destination->kind()) {
    case Destination::Kind::resource:
        target.kind = Kind::resource;
        break;
    case Destination::Kind::project:
        target.kind = Kind::overview;
        break;
    case Destination::Kind::health:
        target.kind = Kind::health;
        break;
    case Destination::Kind::allProjects:
        target.kind = Kind::allProjects;
        break;
    case Destination::Kind::alerts:
        target.kind = Kind::alerts;
        break;
    }
    target.project = destination->project();
    target.id = destination->text();
    return target;
}

std::optional<std::chrono::seconds> CommandLine::duration(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,7})([smhdw])$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    static const QHash<QChar, qint64> unit{{u's', 1}, {u'm', 60}, {u'h', 3600}, {u'd', 86400}, {u'w', 7 * 86400}};
    return std::chrono::seconds(match.captured(1).toLongLong() * unit.value(match.captured(2).at(0)));
}

std::optional<QDateTime> CommandLine::rangeBound(const QString &text, const QDateTime &now)
{
    if (text == u"now")
        return now;
    if (text.startsWith(u'-')) {
        const auto before = duration(text.mid(1));
        return before ? std::optional(now.addSecs(-before->count())) : std::nullopt;
    }
    // A date alone is the start of that day in UTC, wherever the report runs.
    static const QRegularExpression dateOnly(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (dateOnly.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional(QDateTime(date, QTime(0, 0), QTimeZone::utc())) : std::nullopt;
    }
    // A time needs its zone: without one it means nothing definite.
    const auto instant = Rfc3339::parse(text);
    return instant ? std::optional(instant->toUTC()) : std::nullopt;
}

std::optional<QTimeZone> CommandLine::zoneNamed(const QString &text)
{
    if (text == u"local")
        return QTimeZone::systemTimeZone();
    if (text == u"UTC")
        return QTimeZone::utc();
    const QByteArray id = text.toUtf8();
    // Only the zones of the system's time-zone database: the process's clock is set to them.
    if (id.isEmpty() || !id.contains('/') || !QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    return QTimeZone(id);
}

QString CommandLine::helpText()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dashboards for Google Cloud projects"));
    parser.addHelpOption();
    parser.addVersionOption();
    const Options options;
    options.addTo(parser);
    return parser.helpText() + QString::fromUtf8(epilogue);
}

std::variant<CommandLine, QString> CommandLine::parse(const QStringList &arguments, const QDateTime &now)
{
    QCommandLineParser parser;
    const auto help = parser.addHelpOption();
    const auto version = parser.addVersionOption();
    const Options o;
    o.addTo(parser);
    if (!parser.parse(withoutQtOptions(arguments)))
        return parser.errorText();

    CommandLine line;
    // --help-all, which the parser adds by itself, asks for the same text.
    line.help = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    line.version = parser.isSet(version);
    if (line.help || line.version)
        return line;
    line.demo = parser.isSet(o.demo);
    line.verbose = parser.isSet(o.verbose);
    line.quiet = parser.isSet(o.quiet);
    if (line.quiet && line.verbose)
        return QStringLiteral("--quiet and --verbose exclude each other");

    const int modes = int(parser.isSet(o.snapshot)) + int(parser.isSet(o.exportData) && !parser.isSet(o.alerts))
        + int(parser.isSet(o.list)) + int(parser.isSet(o.alerts));
    if (modes > 1)
        return QStringLiteral("--snapshot, --export, --list and --alerts exclude each other (--alerts takes --export's "
                              "format)");
    if (parser.isSet(o.snapshot)) {
        line.mode = Mode::snapshot;
        line.snapshot = parser.value(o.snapshot);
        if (line.snapshot->isEmpty())
            return QStringLiteral("--snapshot wants a file name");
    }
    if (parser.isSet(o.exportData)) {
        line.mode = Mode::exportData;
        const auto format = parser.value(o.exportData);
        if (format != u"csv" && format != u"json")
            return QStringLiteral("--export wants csv or json") + quoted(format);
        line.exportFormat = format == u"csv" ? Export::csv : Export::json;
    }
    if (parser.isSet(o.list))
        line.mode = Mode::list;
    if (parser.isSet(o.alerts))
        line.mode = Mode::alerts;
    const bool headless = line.isWindowless();
    const auto onlyHeadless = [&](const QCommandLineOption &option) -> std::optional<QString> {
        if (parser.isSet(option) && !headless)
            return QStringLiteral("--") + option.names().constFirst()
                + QStringLiteral(" goes with --snapshot, --export, --list or --alerts");
        return std::nullopt;
    };
    for (const auto *option : {&o.credentials, &o.timeout, &o.quiet}) {
        if (auto wrong = onlyHeadless(*option))
            return *wrong;
    }

    if (parser.isSet(o.select)) {
        if (line.mode == Mode::list || line.mode == Mode::alerts)
            return QStringLiteral("--list and --alerts read every saved project; --select does not go with them");
        const auto target = Target::parse(parser.value(o.select));
        if (const auto *wrong = std::get_if<QString>(&target))
            return *wrong;
        line.target = std::get<Target>(target);
    }
    if (line.mode == Mode::exportData && !line.target)
        return QStringLiteral("--export needs --select <project>/<kind>/<name>, <project>, <project>/health, @all or "
                              "@alerts");
    // --select @alerts --export is --alerts --export by another name.
    if (line.mode == Mode::exportData && line.target->kind == Target::Kind::alerts) {
        line.mode = Mode::alerts;
        line.target.reset();
    }
    if (parser.isSet(o.json)) {
        if (line.mode != Mode::list)
            return QStringLiteral("--json goes with --list");
        line.listJson = true;
    }
    if (parser.isSet(o.panel)) {
        if (line.mode != Mode::exportData || line.target->kind != Target::Kind::resource)
            return QStringLiteral("--panel goes with --export of a resource");
        line.panel = parser.value(o.panel);
    }
    if (parser.isSet(o.output)) {
        if (line.mode != Mode::exportData && line.mode != Mode::list && line.mode != Mode::alerts)
            return QStringLiteral("--output goes with --export, --list or --alerts (--snapshot names its own file)");
        line.output = parser.value(o.output);
        if (line.output->isEmpty())
            return QStringLiteral("--output wants a file name");
    }

    if (parser.isSet(o.preset)) {
        line.preset = fromRawValue<WindowPreset>(parser.value(o.preset));
        if (!line.preset)
            return QStringLiteral("unknown preset ") + parser.value(o.preset) + QStringLiteral(" (")
                + choices(allCases<WindowPreset>()) + u')';
    }
    if (parser.isSet(o.range) && parser.isSet(o.last))
        return QStringLiteral("--range and --last exclude each other");
    if (parser.isSet(o.range)) {
        const auto text = parser.value(o.range);
        const auto ends = text.split(u'/');
        const auto start = rangeBound(ends.value(0), now);
        const auto end = rangeBound(ends.value(1), now);
        if (ends.size() != 2 || !start || !end || start->secsTo(*end) < 60)
            return QStringLiteral("--range wants <start>/<end> in RFC 3339 with a zone, dates (00:00 UTC), now or "
                                  "-<n>m/h/d/w, a minute or more apart")
                + quoted(text);
        line.range = TimeWindow{*start, *end};
    }
    if (parser.isSet(o.last)) {
        const auto length = duration(parser.value(o.last));
        if (!length || *length < std::chrono::minutes(1))
            return QStringLiteral("--last wants a duration of a minute or more, e.g. 15m, 6h, 2d or 1w")
                + quoted(parser.value(o.last));
        line.range = TimeWindow{now.addSecs(-length->count()), now};
    }
    if (line.range && line.preset)
        return QStringLiteral("--range (or --last) and --preset exclude each other");
    if (parser.isSet(o.compare)) {
        line.compare = fromRawValue<Comparison>(parser.value(o.compare));
        if (!line.compare)
            return QStringLiteral("unknown comparison ") + parser.value(o.compare) + QStringLiteral(" (")
                + choices(allCases<Comparison>()) + u')';
    }
    if (parser.isSet(o.timeZone)) {
        if (line.mode != Mode::snapshot && line.mode != Mode::exportData)
            return QStringLiteral("--tz goes with --snapshot or --export");
        line.zone = zoneNamed(parser.value(o.timeZone));
        if (!line.zone)
            return QStringLiteral("--tz wants local, UTC or a zone such as Europe/Paris")
                + quoted(parser.value(o.timeZone));
    }
    if (parser.isSet(o.size)) {
        if (line.mode != Mode::snapshot)
            return QStringLiteral("--size goes with --snapshot");
        const auto size = sizeNamed(parser.value(o.size));
        if (!size)
            return QStringLiteral("--size wants WxH of at least 900x560") + quoted(parser.value(o.size));
        line.size = *size;
    }
    if (parser.isSet(o.card)) {
        if (line.mode != Mode::snapshot || !line.target || line.target->kind != Target::Kind::resource)
            return QStringLiteral("--card goes with --snapshot and --select of a resource");
        line.card = parser.value(o.card);
    }
    if (parser.isSet(o.appearance)) {
        line.appearance = fromRawValue<AppearanceChoice>(parser.value(o.appearance));
        if (!line.appearance)
            return QStringLiteral("unknown appearance ") + parser.value(o.appearance) + QStringLiteral(" (")
                + choices(allCases<AppearanceChoice>()) + u')';
    }
    if (parser.isSet(o.credentials)) {
        if (line.demo)
            return QStringLiteral("--credentials and --demo exclude each other: the demo reads no account");
        line.credentials = parser.value(o.credentials);
        if (line.credentials->isEmpty())
            return QStringLiteral("--credentials wants a file name");
    }
    if (parser.isSet(o.timeout)) {
        bool number = false;
        const int seconds = parser.value(o.timeout).toInt(&number);
        if (!number || seconds < 1 || seconds > 86400)
            return QStringLiteral("--timeout wants a number of seconds from 1 to 86400")
                + quoted(parser.value(o.timeout));
        line.timeout = std::chrono::seconds(seconds);
    }
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument ") + parser.positionalArguments().constFirst();
    return line;
}

void CommandLine::applyTo(AppModel &model) const
{
    // Asked for on the command line: this launch only.
    if (compare)
        model.time()->setComparison(*compare, false);
    if (preset)
        model.time()->setPreset(*preset);
    if (range)
        model.time()->setRange(*range);
    if (target)
        model.projects()->setSelection(target->id);
}

} // namespace nbr
