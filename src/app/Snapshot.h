#pragma once

#include "export/RunOutcome.h"
#include "loading/ResourceLoads.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QWidget;

namespace nbr {

class AppModel;
class MainWindow;

namespace Snapshot {

struct Options {
    QString path;
    std::optional<QString> select;
    // The panel whose card is shown alone.
    std::optional<QString> card;
    QSize size{1280, 820};
    std::chrono::milliseconds limit = ResourceLoads::settleLimit;
};

struct Result {
    // An ExitStatus: 0 when the picture shows everything asked; 1, 3 or 4 as for an export; 5
    // when it could not be written.
    int exitCode = 0;
    // One line per reason the picture is not what was asked.
    QStringList problems;
    // Why the file could not be written, if it could not.
    std::optional<QString> writeError;
    qint64 milliseconds = 0;
};

// Lays the real main window out without putting it on a screen, waits (on the model's and the
// cards' signals) until what it shows has settled, and writes the PNG. The picture is written in
// any case, so a report job can tell what went wrong by looking.
Result run(AppModel &model, const Options &options);

// Renders the widget as it would appear on screen and writes it as a PNG, whole or not at all.
// Nothing, or why the file could not be written.
std::optional<QString> write(QWidget *widget, const QString &path);

// Whether what the window shows has settled: the resource shown has finished its loads (the
// discoveries need not have ended: a resource the last session kept is pictured without waiting
// for them); anything else once every discovery has ended; nothing while alerts are being read.
bool isSettled(const MainWindow &window, const AppModel &model);

// What kept the snapshot from showing what was asked, and whether it may pass by trying later.
RunOutcome outcome(
    const MainWindow &window, const AppModel &model, const std::optional<QString> &selection, QStringList *problems);

} // namespace Snapshot
} // namespace nbr
