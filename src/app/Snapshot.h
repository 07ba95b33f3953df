#pragma once

#include <QString>

class QWidget;

namespace nbr::Snapshot {

// Renders the widget as it would appear on screen and writes it as a PNG. Returns false (with a
// message on stderr) when the file cannot be written.
bool write(QWidget *widget, const QString &path);

} // namespace nbr::Snapshot
