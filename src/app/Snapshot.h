#pragma once

#include "values/WindowPreset.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace nbr {

class AppModel;
class MainWindow;

namespace Snapshot {

struct Options {
    QString path;
    std::optional<QString> select;
    QSize size{1280, 820};
};

// Lays the real main window out without putting it on a screen, waits (on the model's and the
// cards' signals) until everything it shows has settled, writes the PNG and returns the exit
// status: 0 when the picture shows what was asked, 1 (with one line per reason on stderr) when
// not. The picture is written in any case, so a report job can tell.
int run(AppModel &model, const Options &options);

// Renders the widget as it would appear on screen and writes it as a PNG. Returns false (with a
// message on stderr) when the file cannot be written.
bool write(QWidget *widget, const QString &path);

// Whether everything the window shows has settled: no discovery running, no alerts being read and
// every card on screen has finished its load.
bool isSettled(const MainWindow &window, const AppModel &model);

// What kept the snapshot from showing what was asked, one line each: a selected resource that
// does not exist (with its project's discovery error, if any) and every card that failed to load.
// Empty when everything asked for is on the picture.
QStringList problems(const MainWindow &window, const AppModel &model, const std::optional<QString> &selection);

} // namespace Snapshot
} // namespace nbr
