#include "CommandLine.h"

#include "state/AppModel.h"
#include "values/ResourceKind.h"

#include <QCommandLineParser>
#include <QDateTime>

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
} // namespace

bool CommandLine::asksNoWindow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v"
            || argument == "--version" || argument.startsWith("--snapshot") || argument.startsWith("--export"))
            return true;
    }
    return false;
}

std::variant<CommandLine, QString> CommandLine::parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dashboards for Google Cloud projects"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption snapshot(QStringLiteral("snapshot"),
        QStringLiteral("Render the main window to a PNG file once loaded, and exit."), QStringLiteral("file"));
    const QCommandLineOption exportData(QStringLiteral("export"),
        QStringLiteral("Print the selected resource's panels (or the one --panel names) as csv or json, and exit."),
        QStringLiteral("format"));
    const QCommandLineOption panel(QStringLiteral("panel"),
        QStringLiteral("With --export: only this panel, e.g. run.latency."), QStringLiteral("panel-id"));
    const QCommandLineOption demo(QStringLiteral("demo"),
        QStringLiteral("Show only the demo project; the saved workspace is neither read nor written."));
    const QCommandLineOption select(QStringLiteral("select"),
        QStringLiteral("Show a resource, <project>/<kind>/<name>, e.g. demo-shop-prod/cloudRun/checkout-api."),
        QStringLiteral("resource"));
    const QCommandLineOption preset(QStringLiteral("preset"),
        QStringLiteral("Time range: ") + choices(allCases<WindowPreset>()) + u'.', QStringLiteral("name"));
    const QCommandLineOption range(QStringLiteral("range"),
        QStringLiteral("A fixed time range instead of a preset: <start>/<end> in RFC 3339, e.g. "
                       "2026-12-17T14:05:00Z/2026-12-17T14:20:00Z."),
        QStringLiteral("start/end"));
    const QCommandLineOption compare(QStringLiteral("compare"),
        QStringLiteral("Draw a past window over the charts: ") + choices(allCases<Comparison>()) + u'.',
        QStringLiteral("when"));
    const QCommandLineOption size(QStringLiteral("size"),
        QStringLiteral("Window size for the snapshot, at least 900x560, e.g. 1280x820."), QStringLiteral("WxH"));
    const QCommandLineOption card(QStringLiteral("card"),
        QStringLiteral("With --snapshot: show this panel's card alone, e.g. run.latency."), QStringLiteral("panel-id"));
    const QCommandLineOption appearance(QStringLiteral("appearance"),
        QStringLiteral("Light or dark: ") + choices(allCases<AppearanceChoice>())
            + QStringLiteral(". Pictures are light unless asked; the window follows the settings."),
        QStringLiteral("name"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
        QStringLiteral("Write what the app does (each request to Google, sign-in, discovery) to standard error. "
                       "Never tokens or secrets."));
    parser.addOptions(
        {snapshot, exportData, panel, card, demo, select, preset, range, compare, size, appearance, verbose});
    parser.process(app);

    CommandLine line;
    line.demo = parser.isSet(demo);
    line.verbose = parser.isSet(verbose);
    if (parser.isSet(snapshot))
        line.snapshot = parser.value(snapshot);
    if (parser.isSet(select)) {
        const auto pieces = parser.value(select).split(u'/');
        if (pieces.size() != 3 || pieces[0].isEmpty() || pieces[2].isEmpty() || !fromRawValue<ResourceKind>(pieces[1]))
            return QStringLiteral("--select wants <project>/<kind>/<name>, the kind one of ")
                + choices(allCases<ResourceKind>()) + QStringLiteral(" (got \"") + parser.value(select)
                + QStringLiteral("\")");
        line.select = parser.value(select);
    }
    if (parser.isSet(preset)) {
        line.preset = fromRawValue<WindowPreset>(parser.value(preset));
        if (!line.preset)
            return QStringLiteral("unknown preset ") + parser.value(preset) + QStringLiteral(" (")
                + choices(allCases<WindowPreset>()) + u')';
    }
    if (parser.isSet(range)) {
        const auto ends = parser.value(range).split(u'/');
        const auto start = QDateTime::fromString(ends.value(0), Qt::ISODate);
        const auto end = QDateTime::fromString(ends.value(1), Qt::ISODate);
        // A zone is required: a time without one means nothing definite.
        const auto zoned = [](const QString &text) {
            return text.endsWith(u'Z') || text.right(6).startsWith(u'+') || text.right(6).startsWith(u'-');
        };
        if (ends.size() != 2 || !start.isValid() || !end.isValid() || !zoned(ends[0]) || !zoned(ends[1])
            || start.secsTo(end) < 60)
            return QStringLiteral("--range wants <start>/<end> in RFC 3339, a minute or more apart (got \"")
                + parser.value(range) + QStringLiteral("\")");
        if (line.preset)
            return QStringLiteral("--range and --preset exclude each other");
        line.range = TimeWindow{start.toUTC(), end.toUTC()};
    }
    if (parser.isSet(compare)) {
        line.compare = fromRawValue<Comparison>(parser.value(compare));
        if (!line.compare)
            return QStringLiteral("unknown comparison ") + parser.value(compare) + QStringLiteral(" (")
                + choices(allCases<Comparison>()) + u')';
    }
    if (parser.isSet(appearance)) {
        line.appearance = fromRawValue<AppearanceChoice>(parser.value(appearance));
        if (!line.appearance)
            return QStringLiteral("unknown appearance ") + parser.value(appearance) + QStringLiteral(" (")
                + choices(allCases<AppearanceChoice>()) + u')';
    }
    if (parser.isSet(exportData)) {
        const auto format = parser.value(exportData);
        if (format != u"csv" && format != u"json")
            return QStringLiteral("--export wants csv or json (got \"") + format + QStringLiteral("\")");
        line.exportFormat = format == u"csv" ? Export::csv : Export::json;
        if (!line.select)
            return QStringLiteral("--export needs --select <project>/<kind>/<name>");
        if (line.snapshot)
            return QStringLiteral("--export and --snapshot exclude each other");
    }
    if (parser.isSet(panel)) {
        if (!line.exportFormat)
            return QStringLiteral("--panel goes with --export");
        line.panel = parser.value(panel);
    }
    if (parser.isSet(card)) {
        if (!line.snapshot || !line.select)
            return QStringLiteral("--card goes with --snapshot and --select");
        line.card = parser.value(card);
    }
    if (parser.isSet(size)) {
        const auto parts = parser.value(size).split(u'x');
        bool wide = false, high = false;
        line.size = QSize(parts.value(0).toInt(&wide), parts.value(1).toInt(&high));
        if (parts.size() != 2 || !wide || !high || line.size.width() < 900 || line.size.height() < 560
            || line.size.width() > 16384 || line.size.height() > 16384)
            return QStringLiteral("--size wants WxH of at least 900x560 (got \"") + parser.value(size)
                + QStringLiteral("\")");
        if (!line.snapshot)
            return QStringLiteral("--size goes with --snapshot");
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
    if (select)
        model.projects()->setSelection(*select);
}

} // namespace nbr
