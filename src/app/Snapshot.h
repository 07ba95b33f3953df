#pragma once

#include <QString>

class QWidget;

namespace nbr {

class MainWindow;

namespace Snapshot {

// Renders the widget as it would appear on screen and writes it as a PNG. Returns false (with a
// message on stderr) when the file cannot be written.
bool write(QWidget *widget, const QString &path);

// Whether everything the window shows has settled: no discovery running and every card on screen
// has finished its load.
bool isSettled(const MainWindow &window);

} // namespace Snapshot
} // namespace nbr
