#pragma once

#include "desktop/Appearance.h"
#include "values/Comparison.h"
#include "values/TimeWindow.h"
#include "values/WindowPreset.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class QCoreApplication;

namespace nbr {

class AppModel;

// The options of one launch, checked before anything starts: a wrong one is one line and exit
// status 2, never a window.
struct CommandLine {
    enum class Export { csv, json };

    std::optional<QString> snapshot; // PNG path
    std::optional<Export> exportFormat;
    std::optional<QString> panel;
    std::optional<QString> card; // with --snapshot: that panel's card alone
    bool demo = false;
    bool verbose = false;
    std::optional<QString> select;
    std::optional<WindowPreset> preset;
    std::optional<TimeWindow> range;
    std::optional<Comparison> compare;
    std::optional<AppearanceChoice> appearance;
    QSize size{1280, 820};

    // Whether these options need no window on screen (a picture, an export).
    bool isWindowless() const { return snapshot || exportFormat; }
    // What the options ask of the model: the range, the comparison, the preset, the resource.
    void applyTo(AppModel &model) const;

    // Parses the application's arguments; --help and --version print and exit here. On a wrong
    // option, the line to print.
    static std::variant<CommandLine, QString> parse(const QCoreApplication &app);
    // Whether the raw arguments ask for something windowless (read before the application
    // exists, to pick the platform).
    static bool asksNoWindow(int argc, char **argv);
};

} // namespace nbr
