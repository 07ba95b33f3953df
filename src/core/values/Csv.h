#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace nbr {

// CSV as every export writes it (RFC 4180): fields quoted only where they must be, CRLF line
// ends. Scripts read these files, so the bytes never change with the export that writes them.
namespace Csv {

// The text as one field: quoted, its quotes doubled, when it holds a comma, a quote or a line
// break; else as it is.
QString field(const QString &text);
// The cells as one line, each a field, with its CRLF.
QString row(const QStringList &cells);
// The shortest text that reads back as the same double; empty for no value.
QString number(const std::optional<double> &value);

} // namespace Csv
} // namespace nbr
