#include "views/overview/OverviewHealthLines.h"

#include "overview/OverviewHealthTable.h"
#include "views/overview/OverviewHealthDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>

namespace nbr {

OverviewHealthLines::OverviewHealthLines(const ServiceHealthModel *health, QWidget *parent)
    : QTableView(parent)
    , m_lines(new OverviewHealthTable(health, this))
    , m_delegate(new OverviewHealthDelegate(this))
{
    setObjectName(QStringLiteral("overviewHealth"));
    setAccessibleName(QStringLiteral("Service health"));
    setModel(m_lines);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_delegate->rowHeight());
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);

    connect(this, &QAbstractItemView::clicked, this, &OverviewHealthLines::open);
    connect(this, &QAbstractItemView::activated, this, &OverviewHealthLines::open);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_lines, signal, this, &OverviewHealthLines::fit);
    connect(m_lines, &QAbstractItemModel::dataChanged, this, &OverviewHealthLines::fit);
    connect(m_lines, &QAbstractItemModel::layoutChanged, this, &OverviewHealthLines::fit);
    fit();
}

void OverviewHealthLines::open(const QModelIndex &index)
{
    const QString selection = index.data(OverviewHealthTable::SelectionRole).toString();
    if (!selection.isEmpty())
        Q_EMIT openRequested(selection);
}

void OverviewHealthLines::fit()
{
    const int rows = m_lines->rowCount();
    const int wanted = rows * m_delegate->rowHeight() + 2 * frameWidth();
    if ((rows > 0) == isHidden() || wanted != height()) {
        setVisible(rows > 0);
        setFixedHeight(wanted);
        // Laid out now, not at the next turn of the event loop: a picture is taken as soon as the
        // page says it has settled, which may be the very moment the first line came.
        if (auto *around = parentWidget() ? parentWidget()->layout() : nullptr)
            around->activate();
    }
    const QStyleOptionViewItem option;
    const auto widest = [&](int column) {
        int width = 0;
        for (int row = 0; row < rows; ++row)
            width = std::max(width, m_delegate->sizeHint(option, m_lines->index(row, column)).width());
        return width;
    };
    const int name = widest(OverviewHealthTable::NameColumn);
    const int room = viewport()->width() - name;
    setColumnWidth(OverviewHealthTable::NameColumn, name);
    setColumnWidth(OverviewHealthTable::ObjectivesColumn,
        std::max(0, std::min(widest(OverviewHealthTable::ObjectivesColumn), room / 2)));
}

void OverviewHealthLines::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fit();
}

void OverviewHealthLines::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange) {
        m_delegate->clearCaches();
        verticalHeader()->setDefaultSectionSize(m_delegate->rowHeight());
        fit();
    }
    QTableView::changeEvent(event);
}

} // namespace nbr
