#pragma once

#include "desktop/Appearance.h"
#include "values/Comparison.h"
#include "values/TimeWindow.h"
#include "values/WindowPreset.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <optional>
#include <variant>

namespace nbr {

class AppModel;

// What --select names, and so what a run shows, pictures or exports. Every kind of target is
// mapped to what it reads in one place (HeadlessRun); a new kind (a project's health, say) is a
// new case here and there.
struct Target {
    enum class Kind {
        // <project>/<kind>/<name>: a resource's panels.
        resource,
        // <project>: the project's overview.
        overview,
        // <project>/health: its service-level objectives and uptime checks.
        health,
        // @all: the overview of every saved project.
        allProjects,
        // @alerts: the open alerts of every saved project.
        alerts,
    };

    Kind kind = Kind::resource;
    // Empty for the pages of every project.
    QString project;
    // What the selection of the window holds for it.
    QString id;

    // A wrong text gives the line to print.
    static std::variant<Target, QString> parse(const QString &text);
};

// The options of one launch, checked before anything of Qt starts (so a wrong one needs no
// display): a wrong one is one line and exit status 2, never a window.
struct CommandLine {
    enum class Mode { window, snapshot, exportData, list, alerts };
    enum class Export { csv, json };

    Mode mode = Mode::window;
    bool help = false;
    bool version = false;

    std::optional<QString> snapshot; // PNG path
    // With --alerts, absent means the aligned text for a terminal.
    std::optional<Export> exportFormat;
    bool listJson = false;
    std::optional<QString> panel;
    // Where --export or --list writes (atomically); standard output when absent.
    std::optional<QString> output;
    std::optional<QString> card; // with --snapshot: that panel's card alone
    bool demo = false;
    bool verbose = false;
    bool quiet = false;
    std::optional<Target> target;
    std::optional<WindowPreset> preset;
    // --range or --last, fixed when the options were read.
    std::optional<TimeWindow> range;
    std::optional<Comparison> compare;
    std::optional<AppearanceChoice> appearance;
    // --tz: the zone of the picture's labels and of a second CSV time column.
    std::optional<QTimeZone> zone;
    std::optional<QString> credentials;
    // The whole run's budget: nothing is sent or waited for past it.
    std::chrono::seconds timeout{600};
    QSize size{1280, 820};

    static constexpr std::chrono::seconds defaultTimeout{600};

    // A picture, an export or a list: no window on screen.
    bool isWindowless() const { return mode != Mode::window; }
    // What the options ask of the model: the range, the comparison, the preset, the resource.
    void applyTo(AppModel &model) const;

    // Reads the arguments (the program's name first); relative ranges are taken from `now`. On a
    // wrong option, the line to print.
    static std::variant<CommandLine, QString> parse(const QStringList &arguments, const QDateTime &now);
    // The --help text (needs the application object for the program's name).
    static QString helpText();
    // The zone --tz names ("local", "UTC" or an IANA ID such as Europe/Paris), or nothing.
    static std::optional<QTimeZone> zoneNamed(const QString &text);
    // One bound of --range: an RFC 3339 time with a zone, a date (00:00 UTC that day), "now" or a
    // time before `now` ("-6h").
    static std::optional<QDateTime> rangeBound(const QString &text, const QDateTime &now);
    // "90s", "15m", "6h", "2d", "1w".
    static std::optional<std::chrono::seconds> duration(const QString &text);
};

} // namespace nbr
