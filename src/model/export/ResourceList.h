#pragma once

#include "loading/ResourceLoads.h"

#include <QString>
#include <QStringList>

namespace nbr {

class AppModel;

// What can be asked for: the saved projects, the resources of each (by kind, as the last session
// kept them, or freshly discovered) and each resource's panel IDs. What `nimbrel --list` prints.
namespace ResourceList {

enum class Format { text, json };

struct Result {
    // An ExitStatus: 0 every project listed; 4 some could not be; 1 or 3 none could.
    int exitCode = 0;
    QString output;
    // One line per project that could not be listed.
    QStringList problems;
};

// Starts the model and waits, up to `limit`, until each project's resources are known: kept from
// the last session, or discovered now.
Result run(AppModel &model, Format format, std::chrono::milliseconds limit = ResourceLoads::settleLimit);

} // namespace ResourceList
} // namespace nbr
