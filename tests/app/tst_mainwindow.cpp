#include "ContentView.h"
#include "MainWindow.h"
#include "ModelFixture.h"

#include <QTest>

using namespace nbr;
using namespace nbr::test;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void geometry()
    {
        ModelFixture f;
        auto model = f.makeModel();
        MainWindow window(model.get());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(window.windowTitle(), QStringLiteral("Nimbrel"));
        QCOMPARE(window.size(), QSize(1280, 820));
        QCOMPARE(window.minimumSize(), QSize(900, 560));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
