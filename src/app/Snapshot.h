#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace nbr {

class AppModel;
class MainWindow;

namespace Snapshot {

// Renders the widget as it would appear on screen and writes it as a PNG. Returns false (with a
// message on stderr) when the file cannot be written.
bool write(QWidget *widget, const QString &path);

// Whether everything the window shows has settled: no discovery running and every card on screen
// has finished its load.
bool isSettled(const MainWindow &window, const AppModel &model);

// What kept the snapshot from showing what was asked, one line each: a selected resource that
// does not exist (with its project's discovery error, if any) and every card that failed to load.
// Empty when everything asked for is on the picture.
QStringList problems(const MainWindow &window, const AppModel &model, const std::optional<QString> &selection);

} // namespace Snapshot
} // namespace nbr
