#pragma once

#include "export/RunOutcome.h"
#include "loading/ResourceLoads.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace nbr {

class AppModel;

// The data of a resource's panels, as text to print: what `nimbrel --export` writes.
namespace PanelExport {

enum class Format { csv, json };

struct Options {
    // How long to wait for the resource and its panels.
    std::chrono::milliseconds limit = ResourceLoads::settleLimit;
    // CSV: a column of each instant in this zone beside the UTC one.
    std::optional<QTimeZone> zone;
};

struct Result {
    // An ExitStatus: 0 everything asked for is in the output; 1 or 3 nothing could be read
    // (refused, or worth another try later); 4 some panels are in it and the others are marked.
    int exitCode = 0;
    // Empty when the resource or the panel does not exist.
    QString output;
    // One line each for what is missing, for standard error.
    QStringList problems;
};

// Starts the model, waits until the resource is known (at once when the last session kept it;
// otherwise until its project's discovery ends), loads each panel of the resource (or the one
// named) over the model's window and writes their series. CSV: one table per panel, each after a
// "# <panel id>: <title>" line when there are several; a panel that could not be read is a
// "# <panel id>: not read: <why>" line in its place. JSON: an object with the resource and one
// entry per panel, with an "error" member in place of the series of one that could not be read.
Result run(AppModel &model, const QString &resourceID, const std::optional<QString> &panelID, Format format,
    Options options = {});

} // namespace PanelExport
} // namespace nbr
