#include "views/style/Palettes.h"
#include "views/style/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

using namespace nbr;

class TestStyle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A box or a choice must be seen on either palette, checked or not: its edge stands off the
    // window by 3:1, as a control's edge should.
    void indicatorsCanBeSeen_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("checked");
        for (const bool dark : {false, true}) {
            const char *appearance = dark ? "dark" : "light";
            QTest::addRow("%s check box", appearance) << dark << false << false;
            QTest::addRow("%s radio button", appearance) << dark << true << false;
            QTest::addRow("%s checked check box", appearance) << dark << false << true;
            QTest::addRow("%s selected radio button", appearance) << dark << true << true;
        }
    }

    void indicatorsCanBeSeen()
    {
        QFETCH(bool, dark);
        QFETCH(bool, radio);
        QFETCH(bool, checked);
        Palettes::apply(dark);
        std::unique_ptr<QAbstractButton> button;
        if (radio)
            button = std::make_unique<QRadioButton>(QStringLiteral("Local time"));
        else
            button = std::make_unique<QCheckBox>(QStringLiteral("Show the tray icon"));
        button->setChecked(checked);
        button->resize(button->sizeHint());
        QStyleOptionButton option;
        option.initFrom(button.get());
        const QRect indicator = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button.get());
        QVERIFY(!indicator.isEmpty());
        // The edge alone, where it passes the indicator's left side halfway down: a check mark or
        // a dot drawn in the text's colour must not stand in for it.
        const QImage image = button->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QColor window = QApplication::palette().color(QPalette::Window);
        double best = 1;
        for (int y = int((indicator.top() + indicator.height() / 3) * ratio);
             y <= int((indicator.bottom() - indicator.height() / 3) * ratio); ++y) {
            for (int x = int(indicator.left() * ratio); x <= int((indicator.left() + 1) * ratio); ++x)
                best = std::max(best, Theme::contrast(image.pixelColor(x, y), window));
        }
        QVERIFY2(best >= 3.0, qPrintable(QStringLiteral("at most %1:1").arg(best, 0, 'f', 2)));
        Palettes::apply(false);
    }
};

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
