#pragma once

#include <QTableView>

#include <optional>

namespace nbr {

class OverviewHealthDelegate;
class OverviewHealthTable;
class ServiceHealthModel;

// The overview's service-health lines as a table of their own above the resources: one line per
// project shown whose objectives or uptime checks say something, as tall as its lines and hidden
// without any. Selecting a line (a click, or Return on the current one) asks for that project's
// service-health page. It only observes the health model.
class OverviewHealthLines : public QTableView
{
    Q_OBJECT
public:
    OverviewHealthLines(const ServiceHealthModel *health, QWidget *parent = nullptr);

    OverviewHealthTable *lines() const { return m_lines; }
    OverviewHealthDelegate *delegate() const { return m_delegate; }

Q_SIGNALS:
    // The selection text of the page a line opens: "<project>/health".
    void openRequested(const QString &selection);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void open(const QModelIndex &index);
    // As tall as the lines, hidden without any; the name and the objectives as wide as their
    // words (the objectives at most half of what the names leave), the checks the rest.
    void fit();

    OverviewHealthTable *m_lines;
    OverviewHealthDelegate *m_delegate;
};

} // namespace nbr
