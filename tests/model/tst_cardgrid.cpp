// Where a resource's cards go for the room the page gives them: columns from the width, heights
// that fill the height between a floor and the card's own width.
#include "cards/CardGrid.h"

#include <QTest>

using namespace nbr;

class TestCardGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        QTest::addColumn<int>("cardHeight");
        // The areas are what the page of a 6-card resource has beside a 250-wide sidebar, below
        // the header, in windows of the sizes named.
        QTest::newRow("900x560: one column, scrolls") << QSize(605, 394) << 6 << 1 << 605 << 200;
        QTest::newRow("1280x820: two columns, three rows fill") << QSize(990, 654) << 6 << 2 << 488 << 208;
        QTest::newRow("1920x1200: three columns fill") << QSize(1630, 1030) << 6 << 3 << 534 << 508;
        QTest::newRow("3840x2160: three columns at most") << QSize(3550, 1990) << 6 << 3 << 1174 << 988;
        QTest::newRow("tall window: no taller than wide") << QSize(1630, 2400) << 6 << 3 << 534 << 534;
        QTest::newRow("short window: never below the floor") << QSize(1630, 300) << 6 << 3 << 534 << 200;
        QTest::newRow("two minimum columns exactly") << QSize(774, 600) << 4 << 2 << 380 << 293;
        QTest::newRow("a pixel short of two columns") << QSize(773, 600) << 4 << 1 << 773 << 200;
        QTest::newRow("narrower than one column") << QSize(300, 600) << 2 << 1 << 300 << 293;
        QTest::newRow("two cards, wide: no empty column") << QSize(1630, 1030) << 2 << 2 << 808 << 808;
        QTest::newRow("one card fills the width") << QSize(1630, 1030) << 1 << 1 << 1630 << 1030;
        QTest::newRow("seven cards: a short last row") << QSize(1630, 1030) << 7 << 3 << 534 << 334;
        QTest::newRow("no cards") << QSize(1630, 1030) << 0 << 1 << 1630 << 0;
    }

    // The grid's columns and heights, and cells that tile the width without overlapping.
    void layout()
    {
        QFETCH(QSize, area);
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        QFETCH(int, cardHeight);
        const auto grid = CardGrid::layout(area, count);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.cardWidth, cardWidth);
        QCOMPARE(grid.cardHeight, cardHeight);
        QCOMPARE(grid.rows, (count + columns - 1) / columns);
        QCOMPARE(grid.height(), grid.rows == 0 ? 0 : grid.rows * cardHeight + (grid.rows - 1) * 14);
        for (int i = 0; i < count; ++i) {
            const QRect cell = grid.cell(i);
            QCOMPARE(cell.size(), QSize(cardWidth, cardHeight));
            QVERIFY(cell.left() >= 0 && cell.right() < std::max(area.width(), cardWidth));
            QVERIFY(cell.bottom() < grid.height());
            if (i % columns != 0) // 14 apart from its left neighbour, on the same row
                QCOMPARE(cell.left() - grid.cell(i - 1).right() - 1, 14);
            else if (i > 0)
                QCOMPARE(cell.top() - grid.cell(i - 1).bottom() - 1, 14);
        }
        // When everything fits, the grid is exactly as high as the area it fills.
        if (count > 0 && cardHeight > 200 && cardHeight < cardWidth)
            QVERIFY(area.height() - grid.height() < grid.rows);
    }

    // Other limits are honoured as given.
    void limits()
    {
        CardGrid::Limits limits;
        limits.minimumColumnWidth = 300;
        limits.maximumColumns = 4;
        limits.spacing = 10;
        limits.minimumCardHeight = 150;
        const auto grid = CardGrid::layout(QSize(1300, 330), 8, limits);
        QCOMPARE(grid.columns, 4);
        QCOMPARE(grid.cardWidth, 317);
        QCOMPARE(grid.cardHeight, 160);
        QCOMPARE(grid.cell(5), QRect(327, 170, 317, 160));
    }
};

QTEST_GUILESS_MAIN(TestCardGrid)
#include "tst_cardgrid.moc"
