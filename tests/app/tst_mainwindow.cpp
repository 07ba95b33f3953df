#include "MainWindow.h"

#include <QTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void geometry()
    {
        nbr::MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Nimbrel"));
        QCOMPARE(window.size(), QSize(1280, 820));
        QCOMPARE(window.minimumSize(), QSize(900, 560));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
