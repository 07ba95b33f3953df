// The options as the program reads them, before anything of Qt starts: ranges and their forms,
// which options go together, and the line printed for a wrong one.
#include "CommandLine.h"
#include "values/NearMatches.h"

#include <QTest>

using namespace nbr;

namespace {
// Every parse in these tests gets this fixed instant as its clock, so a relative range has one
// right answer: -6h is 08:30 UTC on the same day, whatever time the test runs.
const QDateTime now(QDate(2026, 12, 17), QTime(14, 30), QTimeZone::utc());

// Puts a program name in front, as in a real argument list, so the rows hold only options. The
// result holds either the parsed line or the message for a wrong option, never both, so tests ask
// which one it is before reading it.
std::variant<CommandLine, QString> parse(const QStringList &options)
{
    return CommandLine::parse(QStringList{"nimbrel"} + options, now);
}

// The text has to carry its zone, as the Z in the rows does: Qt reads an ISO time without one as
// local time, and the expected instant would then shift with the machine.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}
} // namespace

// Qt Test runs each test once per row of the function of the same name ending in _data. A new case
// is therefore usually one more row, and the row's name is what a failure prints.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every form of a range gives the same instants wherever the program runs.
    void ranges_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // The two ends may use different zones: 15:20 at +01:00 is 14:20 UTC, so this range is 15
        // minutes long, not 75.
        QTest::newRow("times with zones") << QStringList{"--range", "2026-12-17T14:05:00Z/2026-12-17T15:20:00+01:00"}
                                          << utc("2026-12-17T14:05:00Z") << utc("2026-12-17T14:20:00Z");
        // The end date also means its first instant, so these two dates span exactly 24 hours and
        // nothing of the 11th is included.
        QTest::newRow("dates are 00:00 UTC") << QStringList{"--range", "2026-12-10/2026-12-11"}
                                             << utc("2026-12-10T00:00:00Z") << utc("2026-12-11T00:00:00Z");
        // An absolute start and a relative end mix freely; with the fixed clock this is 00:00 to
        // 14:30 of one day.
        QTest::newRow("a date and now") << QStringList{"--range", "2026-12-17/now"} << utc("2026-12-17T00:00:00Z")
                                        << now;
        QTest::newRow("relative") << QStringList{"--range", "-6h/now"} << now.addSecs(-6 * 3600) << now;
        // Both ends count back from now, not from each other: 15 December 14:30 to 16 December
        // 14:30.
        QTest::newRow("relative both") << QStringList{"--range", "-2d/-1d"} << now.addDays(-2) << now.addDays(-1);
        QTest::newRow("weeks") << QStringList{"--range", "-1w/now"} << now.addDays(-7) << now;
        QTest::newRow("last") << QStringList{"--last", "6h"} << now.addSecs(-6 * 3600) << now;
        // Here m means minutes: 15 of them are 900 seconds, so the start is 14:15.
        QTest::newRow("last minutes") << QStringList{"--last", "15m"} << now.addSecs(-900) << now;
    }

    void ranges()
    {
        QFETCH(QStringList, options);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // One base command for all rows, so the range is the only thing that differs between them.
        const auto parsed = parse(QStringList{"--demo", "--export", "csv", "--select", "p/cloudRun/s"} + options);
        const auto *wrong = std::get_if<QString>(&parsed);
        // On success the pointer is null, and the description may be evaluated even when the check
        // passes, so the condition has to guard the dereference.
        QVERIFY2(!wrong, wrong ? qPrintable(*wrong) : "");
        const auto &range = std::get<CommandLine>(parsed).range;
        QVERIFY(range);
        QCOMPARE(range->start, start);
        QCOMPARE(range->end, end);
    }

    // A wrong option is one line, and says what would be right.
    void wrongOptions_data()
    {
        // The second column is a fragment the message has to contain, not the whole of it, so
        // several rows give only the part that tells their case from the others.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
        QTest::newRow("missing value") << QStringList{"--snapshot"} << "Missing value after '--snapshot'.";
        // One end without a zone is enough to refuse the range, though the other end has its Z.
        QTest::newRow("time without zone") << QStringList{"--range", "2026-12-17T14:05:00/2026-12-17T15:00:00Z"}
                                           << "--range wants <start>/<end> in RFC 3339";
        // The form is right but February has no 30th: the range is refused, not moved to a day in
        // March.
        QTest::newRow("a date that is not") << QStringList{"--range", "2026-02-30/2026-03-01"} << "--range wants";
        // A start after its end gets the same message as a range that is too short: from now to an
        // hour ago is no minute forward.
        QTest::newRow("reversed") << QStringList{"--range", "now/-1h"} << "a minute or more apart";
        QTest::newRow("too short") << QStringList{"--range", "-30s/now"} << "a minute or more apart";
        QTest::newRow("unknown unit") << QStringList{"--range", "-6y/now"} << "--range wants";
        QTest::newRow("last too short") << QStringList{"--last", "30s"}
                                        << "--last wants a duration of a minute or more";
        QTest::newRow("last without unit") << QStringList{"--last", "6"} << "--last wants";
        QTest::newRow("range and last") << QStringList{"--range", "-6h/now", "--last", "1h"}
                                        << "--range and --last exclude each other";
        QTest::newRow("range and preset") << QStringList{"--last", "1h", "--preset", "day1"} << "exclude each other";
        QTest::newRow("two modes") << QStringList{"--list", "--snapshot", "x.png"}
                                   << "--snapshot, --export, --list and --alerts exclude each other";
        // Selecting a resource is fine for an export, but not for a list.
        QTest::newRow("list of one resource")
            << QStringList{"--list", "--select", "p/cloudRun/s"} << "--select does not go with them";
        QTest::newRow("alerts and a picture") << QStringList{"--alerts", "--snapshot", "x.png"} << "exclude each other";
        QTest::newRow("alerts of one project")
            << QStringList{"--alerts", "--select", "p"} << "--select does not go with them";
        QTest::newRow("panel of an overview") << QStringList{"--export", "csv", "--select", "p", "--panel", "run.cpu"}
                                              << "--panel goes with --export of a resource";
        // A project may be followed by a page, as in shop-prod/health among the targets below; a
        // second part that names no page is refused.
        QTest::newRow("not a page") << QStringList{"--export", "csv", "--select", "p/nothing"} << "--select wants";
        QTest::newRow("json without list") << QStringList{"--json"} << "--json goes with --list";
        QTest::newRow("output of a picture")
            << QStringList{"--snapshot", "x.png", "--output", "y"} << "--output goes with --export, --list or --alerts";
        // Without one of the named modes the program opens its window, and there this option is
        // refused.
        QTest::newRow("credentials in the window") << QStringList{
            "--credentials", "key.json"} << "--credentials goes with --snapshot, --export, --list or --alerts";
        QTest::newRow("credentials for the demo") << QStringList{"--demo", "--list", "--credentials", "key.json"}
                                                  << "--credentials and --demo exclude each other";
        QTest::newRow("timeout in the window") << QStringList{"--timeout", "5"} << "--timeout goes with";
        QTest::newRow("timeout of nothing") << QStringList{"--list", "--timeout", "0"} << "--timeout wants a number";
        // With a list, the message is about the combination, not the zone's name. The next row
        // gives the same name to an export, where the name itself is reported.
        QTest::newRow("unknown zone") << QStringList{"--list", "--tz", "Mars/Olympus"} << "--tz goes with";
        QTest::newRow("unknown zone of an export") << QStringList{"--export", "csv", "--select", "p/cloudRun/s", "--tz",
            "Mars/Olympus"} << "--tz wants local, UTC or a zone such as Europe/Paris (got \"Mars/Olympus\")";
        // Qt can take an offset in this form as a zone ID, so the refusal has to come from the
        // option's own check.
        QTest::newRow("offset is not a zone")
            << QStringList{"--export", "csv", "--select", "p/cloudRun/s", "--tz", "UTC+02:00"} << "--tz wants";
        QTest::newRow("quiet and verbose") << QStringList{"--list", "--quiet", "--verbose"} << "exclude each other";
    }

    void wrongOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, says);
        const auto parsed = parse(options);
        // Checked first because reading the string out of a variant that holds a parsed line would
        // throw.
        QVERIFY(std::holds_alternative<QString>(parsed));
        QVERIFY2(std::get<QString>(parsed).contains(says), qPrintable(std::get<QString>(parsed)));
        // Keeps the promise of a single line: a message with a line break in it fails here even
        // when its words are right.
        QVERIFY(!std::get<QString>(parsed).contains(u'\n'));
    }

    // Asking for help or the version runs nothing else, whatever else is given.
    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("help");
        QTest::newRow("help") << QStringList{"--help"} << true;
        QTest::newRow("short help") << QStringList{"-h"} << true;
        QTest::newRow("help with Qt's options") << QStringList{"--help-all"} << true;
        // The picture option comes first, so help has to win over a mode that has already been
        // named.
        QTest::newRow("help beside a picture") << QStringList{"--snapshot", "x.png", "--help"} << true;
        QTest::newRow("version") << QStringList{"--version"} << false;
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, help);
        const auto parsed = parse(options);
        QVERIFY(std::holds_alternative<CommandLine>(parsed));
        const auto &line = std::get<CommandLine>(parsed);
        QCOMPARE(line.help, help);
        // Every row asks for exactly one of the two, so the version flag is expected to be the
        // opposite of the help flag.
        QCOMPARE(line.version, !help);
        QCOMPARE(line.mode, CommandLine::Mode::window); // nothing of the picture is read
    }

    // Qt's own options are the application object's: passed over, values and all.
    void qtOptionsArePassedOver()
    {
        // The options differ in how they carry a value: -platform takes the next argument,
        // -style=fusion has it attached and -reverse has none. Were "offscreen" not skipped along
        // with its option, it would be left over as an argument of its own.
        const auto parsed = parse({"-platform", "offscreen", "--list", "-style=fusion", "-reverse"});
        const auto *wrong = std::get_if<QString>(&parsed);
        QVERIFY2(!wrong, wrong ? qPrintable(*wrong) : "");
        QCOMPARE(std::get<CommandLine>(parsed).mode, CommandLine::Mode::list);
    }

    // What --select names decides what a run reads; --alerts and --select @alerts are one mode.
    void targets_data()
    {
        // Mode and kind travel as plain numbers, which lets -1 stand for a run without a target.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind"); // -1: no target
        QTest::addColumn<QString>("project");
        using K = Target::Kind;
        using M = CommandLine::Mode;
        // The project is the part before the first slash; a name without a slash, as in the next
        // row, is the project's overview.
        QTest::newRow("resource") << QStringList{"--export", "csv", "--select", "p/cloudRun/s"} << int(M::exportData)
                                  << int(K::resource) << "p";
        QTest::newRow("overview") << QStringList{"--export", "json", "--select", "shop-prod"} << int(M::exportData)
                                  << int(K::overview) << "shop-prod";
        QTest::newRow("health") << QStringList{"--snapshot", "x.png", "--select", "shop-prod/health"}
                                << int(M::snapshot) << int(K::health) << "shop-prod";
        // @all belongs to no single project, so the target exists but its project is empty.
        QTest::newRow("every project") << QStringList{"--export", "csv", "--select", "@all"} << int(M::exportData)
                                       << int(K::allProjects) << "";
        QTest::newRow("alerts as text") << QStringList{"--alerts"} << int(M::alerts) << -1 << "";
        QTest::newRow("alerts as csv") << QStringList{"--alerts", "--export", "csv"} << int(M::alerts) << -1 << "";
        // The third way to the same mode: @alerts switches the export over to alerts and leaves no
        // target behind.
        QTest::newRow("alerts selected") << QStringList{"--export", "json", "--select", "@alerts"} << int(M::alerts)
                                         << -1 << "";
    }

    void targets()
    {
        QFETCH(QStringList, options);
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(QString, project);
        const auto parsed = parse(options);
        const auto *wrong = std::get_if<QString>(&parsed);
        QVERIFY2(!wrong, wrong ? qPrintable(*wrong) : "");
        const auto &line = std::get<CommandLine>(parsed);
        QCOMPARE(int(line.mode), mode);
        // A target must be there exactly when the row names a kind. For alerts the check ends
        // here, and the project column is not compared.
        QCOMPARE(line.target.has_value(), kind >= 0);
        if (line.target) {
            QCOMPARE(int(line.target->kind), kind);
            QCOMPARE(line.target->project, project);
        }
    }

    void zones_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("id");
        QTest::newRow("UTC") << "UTC" << QByteArray("UTC");
        QTest::newRow("Paris") << "Europe/Paris" << QByteArray("Europe/Paris");
        // The expected ID is asked of the system at run time, since it differs from machine to
        // machine.
        QTest::newRow("local") << "local" << QTimeZone::systemTimeZoneId();
    }

    void zones()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, id);
        const auto zone = CommandLine::zoneNamed(text);
        QVERIFY(zone);
        QCOMPARE(zone->id(), id);
    }

    // Near names: a typo, a prefix, another case; nothing for what is merely different.
    void nearMatches_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("found");
        // The wanted name is both misspelt and incomplete: "checkot" lacks a letter of "checkout"
        // and the whole "-api".
        QTest::newRow("a typo") << "checkot" << QStringList{"checkout-api"};
        QTest::newRow("a prefix") << "web" << QStringList{"web-frontend"};
        QTest::newRow("case") << "Orders-DB" << QStringList{"orders-db"};
        QTest::newRow("one letter off") << "orders-dc" << QStringList{"orders-db"};
        QTest::newRow("nothing near") << "nope" << QStringList{};
        // "db" is the end of "orders-db" and still finds nothing: two letters are too few to
        // suggest a name from.
        QTest::newRow("too short to guess") << "db" << QStringList{};
    }

    void nearMatches()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, found);
        // The same four names are offered to every row. No row expects "image-resizer", so
        // matching that grows too loose shows up as an extra entry.
        QCOMPARE(NearMatches::find(wanted, {"checkout-api", "web-frontend", "orders-db", "image-resizer"}), found);
    }
};

// Runs on a core application without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
