#pragma once

#include <QDialog>

namespace nbr {

class PanelLoad;

// "Show query": what a card asked for and got, per series: the filter, aligner, reducer,
// group-by and alignment period, the window in UTC, the pages fetched, the points received and
// the time the fetch took; for the demo, the generator's settings. Selectable and copyable, so
// it can be compared with another tool's query.
class QueryWindow : public QDialog
{
    Q_OBJECT
public:
    QueryWindow(const PanelLoad &load, QWidget *parent = nullptr);

    // The text shown, as plain text.
    static QString describe(const PanelLoad &load);
};

} // namespace nbr
