#pragma once

#include <QVariant>

namespace nbr {

class OverviewTable;
struct OverviewRow;

// What each cell of the overview's table shows for each role, worked out from a row and the
// table's settings: texts, tooltips, what screen readers say, raw values, sort keys and lines.
namespace OverviewRowData {
QVariant resource(const OverviewTable &table, const OverviewRow &row, int column, int role);
QVariant group(const OverviewTable &table, const OverviewRow &row, int column, int role);
QVariant header(const OverviewTable &table, int section, Qt::Orientation orientation, int role);
} // namespace OverviewRowData

} // namespace nbr
