#pragma once

#include "loading/ResourceLoads.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace nbr {

class AppModel;

// The data of a resource's panels, as text to print: what `nimbrel --export` writes.
namespace PanelExport {

enum class Format { csv, json };

struct Result {
    // 0: everything asked for is in the output; 1: not (the problems say why).
    int exitCode = 0;
    QString output;
    QStringList problems;
};

// Starts the model, waits for the resource's project to be discovered, loads each panel of the
// resource (or the one named) over the model's window and writes their series. CSV: one table
// per panel, each after a "# <panel id>: <title>" line when there are several; JSON: an object
// with the resource, the window and one entry per panel. Gives up waiting after `limit`.
Result run(AppModel &model, const QString &resourceID, const std::optional<QString> &panelID, Format format,
    std::chrono::milliseconds limit = ResourceLoads::settleLimit);

} // namespace PanelExport
} // namespace nbr
