#include "MainWindow.h"
#include "ModelFixture.h"
#include "views/window/ContentView.h"

#include <QSettings>
#include <QSplitter>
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

    // The window comes back as it was left: size, place, maximised state and sidebar width.
    void stateRoundTrip_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }

    void stateRoundTrip()
    {
        QFETCH(bool, maximised);
        ModelFixture f;
        auto model = f.makeModel();
        QSettings store(f.folder.path(QStringLiteral("window.ini")), QSettings::IniFormat);
        QList<int> sidebarSizes;
        {
            MainWindow window(model.get());
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.setStateStore(&store);
            window.resize(1000, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto *split = window.content()->findChild<QSplitter *>(QStringLiteral("split"));
            split->setSizes({320, 680});
            if (maximised)
                window.showMaximized();
            QCoreApplication::processEvents();
            sidebarSizes = split->sizes();
            window.close();
        }
        MainWindow again(model.get());
        again.setAttribute(Qt::WA_DeleteOnClose, false);
        again.setStateStore(&store);
        QCOMPARE(again.isMaximized() || again.windowState().testFlag(Qt::WindowMaximized), maximised);
        if (!maximised)
            QCOMPARE(again.size(), QSize(1000, 700));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.content()->findChild<QSplitter *>(QStringLiteral("split"))->sizes().constFirst(),
            sidebarSizes.constFirst());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
