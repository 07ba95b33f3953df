#pragma once

#include <QTableView>

namespace nbr {

// A table of the service-health page: every row shown at once (the page scrolls, never the
// table), columns as wide as their contents with the last taking the rest, no grid. It asks for
// its height again whenever its rows change.
class HealthTable : public QTableView
{
    Q_OBJECT
public:
    explicit HealthTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The wheel scrolls the page the table sits in.
    void wheelEvent(QWheelEvent *event) override;

private:
    void fit();
};

} // namespace nbr
