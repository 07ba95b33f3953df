#include "views/health/HealthTable.h"

#include <QHeaderView>
#include <QWheelEvent>

namespace nbr {

HealthTable::HealthTable(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    // Rows and columns fit their contents only once the view has laid itself out: the table asks
    // for its height again then, or its last rows would be cut off.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
}

void HealthTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &HealthTable::fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &HealthTable::fit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &HealthTable::fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &HealthTable::fit);
    connect(model, &QAbstractItemModel::dataChanged, this, &HealthTable::fit);
    fit();
}

void HealthTable::fit()
{
    if (!model())
        return;
    updateGeometry();
}

QSize HealthTable::sizeHint() const
{
    // isHidden, not isVisible: the header of a table not shown yet still takes its place once it is.
    int height = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    int width = 0;
    if (model()) {
        for (int row = 0; row < model()->rowCount(); ++row)
            height += std::max(rowHeight(row), sizeHintForRow(row));
        for (int column = 0; column < model()->columnCount(); ++column)
            width += std::max(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
    }
    return {width + 2 * frameWidth(), height + 2 * frameWidth()};
}

QSize HealthTable::minimumSizeHint() const
{
    // Never squeezed below its words: the page scrolls sideways instead.
    return sizeHint();
}

void HealthTable::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace nbr
