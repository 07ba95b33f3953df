// Alerts on the charts: each card of a resource with alerts shades every alert's span in its
// severity's colour (an open one reaching to now) with the policy's name, and the read-out names
// the alert at the hovered instant; the shading follows the alerts' reads and the clock's slide.
#include "AlertsAppFixture.h"
#include "LookAt.h"
#include "loading/PanelLoad.h"
#include "sources/DemoSource.h"
#include "templates/Templates.h"
#include "views/alerts/SeverityStyle.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/style/Palettes.h"
#include "views/style/Theme.h"

#include <QLabel>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {

// The card of one panel of a resource, on screen and loading.
std::unique_ptr<PanelCard> cardOf(AppModel *model, const QString &resourceID, const char *panel)
{
    const auto resource = model->projects()->resource(resourceID);
    if (!resource)
        return nullptr;
    auto *load = new PanelLoad(
        model->time(), model->projects(), *resource, *Templates::panel(QString::fromLatin1(panel), *resource));
    auto card = std::make_unique<PanelCard>(model, load);
    load->setParent(card.get());
    card->resize(520, 240);
    card->show();
    card->setOnScreen(true);
    return card;
}

// How far a colour is from another, channel by channel.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

class TestAlertCharts : public QObject
{
    Q_OBJECT

    std::unique_ptr<AlertsAppFixture> rig;

private Q_SLOTS:
    void init() { rig = std::make_unique<AlertsAppFixture>(); }
    void cleanup()
    {
        rig.reset();
        Palettes::apply(false);
    }

    // The demo's checkout-api has an open latency alert: every card of it shades the span in the
    // critical red up to now, on the latency card more strongly; a database without alerts has
    // none.
    void openAlertShadedOnEveryCard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void openAlertShadedOnEveryCard()
    {
        QFETCH(bool, dark);
        Palettes::apply(dark);
        auto *model = rig->demo();
        QVERIFY(model);
        QVERIFY(rig->read());
        const QString checkout = QStringLiteral("demo-shop-prod/cloudRun/checkout-api");
        auto latency = cardOf(model, checkout, "run.latency");
        auto cpu = cardOf(model, checkout, "run.cpu");
        auto quiet = cardOf(model, QStringLiteral("demo-shop-prod/cloudSQL/inventory-db"), "sql.cpu");
        QVERIFY(latency && cpu && quiet);
        QTRY_VERIFY(latency->load()->isSettled() && cpu->load()->isSettled());

        const auto spans = latency->chart()->alertSpans();
        QCOMPARE(spans.size(), 1);
        QCOMPARE(spans[0].label, QStringLiteral("Checkout latency p95 above 800 ms"));
        QVERIFY(spans[0].open);
        QVERIFY(spans[0].onPanel);
        QCOMPARE(spans[0].end, rig->f.now);
        QCOMPARE(cpu->chart()->alertSpans().size(), 1);
        QVERIFY(!cpu->chart()->alertSpans()[0].onPanel);
        QVERIFY(quiet->chart()->alertSpans().isEmpty());

        // Drawn: the band is tinted red against the plot outside it, and its name is written.
        auto *chart = latency->chart();
        const auto bands = chart->alertBands();
        QCOMPARE(bands.size(), 1);
        const QRectF area = bands[0].area;
        QVERIFY(area.width() > 10);
        QCOMPARE(bands[0].label, spans[0].label);
        QVERIFY(area.right() >= chart->geometry().xOf(rig->f.now) - 1);
        const QImage image = chart->grab().toImage();
        const QPoint inside(int(area.center().x()), int(area.bottom() - 3));
        const QPoint outside(int(chart->plotArea().left() + 5), inside.y());
        const QColor tint = image.pixelColor(inside);
        const QColor plain = image.pixelColor(outside);
        const QColor red = SeverityStyle::color(Severity::critical);
        QVERIFY2(distance(tint, plain) > 20, qPrintable(tint.name() + u' ' + plain.name()));
        QVERIFY2(distance(tint, red) < distance(plain, red), qPrintable(tint.name() + u' ' + plain.name()));
        QTest::qWait(30);
        lookAt(latency.get(), dark ? QStringLiteral("card-open-alert-dark") : QStringLiteral("card-open-alert-light"));
    }

    // A band's name reads as small text must (4.5:1) on its tint, for every severity, light and
    // dark, and still carries the severity's hue.
    void bandNamesRead_data()
    {
        QTest::addColumn<int>("severityValue");
        QTest::addColumn<bool>("dark");
        for (const auto severity : {Severity::critical, Severity::error, Severity::warning, Severity::unspecified}) {
            const QString name = displayName(severity);
            QTest::addRow("%s, light", qPrintable(name)) << int(severity) << false;
            QTest::addRow("%s, dark", qPrintable(name)) << int(severity) << true;
        }
    }

    void bandNamesRead()
    {
        QFETCH(int, severityValue);
        QFETCH(bool, dark);
        const auto severity = Severity(severityValue);
        Palettes::apply(dark);
        QWidget widget;
        // The tint of a band on a chart of the alert's own metric, and the fainter one elsewhere.
        for (const double tint : {0.16, 0.10}) {
            const QColor band = Theme::over(SeverityStyle::color(severity), tint, Theme::controlBackground(&widget));
            const QColor text = SeverityStyle::textColor(severity, &widget, band);
            QVERIFY2(Theme::contrast(text, band) >= 4.5,
                qPrintable(text.name() + u" on " + band.name() + u": "
                    + QString::number(Theme::contrast(text, band), 'f', 2)));
            QVERIFY(text != Theme::primaryText(&widget));
        }
    }

    // The closed alert of orders-db last night: shaded between its opening and its close.
    void closedAlertShadedBetweenItsEnds()
    {
        auto *model = rig->demo();
        QVERIFY(model);
        QVERIFY(rig->read());
        model->time()->setPreset(WindowPreset::days7);
        auto card = cardOf(model, QStringLiteral("demo-shop-prod/cloudSQL/orders-db"), "pg.connections");
        QVERIFY(card);
        const auto spans = card->chart()->alertSpans();
        QCOMPARE(spans.size(), 1);
        QCOMPARE(spans[0].label, QStringLiteral("Orders database connections jump"));
        QVERIFY(!spans[0].open);
        QVERIFY(spans[0].onPanel);
        const auto closed = rig->alerts()->closedAlerts();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(spans[0].start, *closed[0].alert.openTime);
        QCOMPARE(spans[0].end, *closed[0].alert.closeTime);
        // A day's range before it holds nothing to shade.
        model->time()->setRange(TimeWindow{spans[0].end.addSecs(3600), spans[0].end.addSecs(86400)});
        QVERIFY(card->chart()->alertSpans().isEmpty());
    }

    void readOutNamesTheAlert()
    {
        auto *model = rig->demo();
        QVERIFY(model);
        QVERIFY(rig->read());
        auto card = cardOf(model, QStringLiteral("demo-shop-prod/cloudRun/checkout-api"), "run.latency");
        QVERIFY(card);
        QTRY_VERIFY(card->load()->isSettled());
        const AlertSpan span = card->chart()->alertSpans().value(0);
        QVERIFY(span.start.isValid());

        card->chart()->setHoverDate(span.start.addSecs(300));
        QCOMPARE(card->presentation().alert, span.label);
        QVERIFY(card->presentation().alertOpen);
        QVERIFY2(
            card->presentation().readout.endsWith(QStringLiteral("; alert ") + span.label + QStringLiteral(", open")),
            qPrintable(card->presentation().readout));
        QCOMPARE(card->chart()->readout(), card->presentation().readout);
        const auto *time = card->findChild<QLabel *>(QStringLiteral("time"));
        // Beside the time, in short: the title row has little room.
        QVERIFY2(time->text().endsWith(QStringLiteral(" \u00B7 Checkout latency p95 above\u2026")),
            qPrintable(time->text()));
        QTest::qWait(30);
        lookAt(card.get(), QStringLiteral("card-hover-alert"));

        // Before the alert opened, nothing is named.
        card->chart()->setHoverDate(span.start.addSecs(-1800));
        QVERIFY(card->presentation().alert.isEmpty());
        QVERIFY(!card->presentation().readout.contains(QStringLiteral("alert")));
        QVERIFY(!time->text().contains(QStringLiteral("Checkout")));
    }

    // The shading follows the alerts' reads (an alert closing ends its span there) and the
    // clock's slide (an open one keeps reaching to now).
    void shadingFollowsReadsAndTheSlide()
    {
        rig->openOnCheckout("a", 1800, "p1", "Checkout is slow");
        auto *model = rig->shop();
        QVERIFY(model);
        auto card = cardOf(model, AlertsAppFixture::checkout, "run.latency");
        QVERIFY(card);
        QVERIFY(card->chart()->alertSpans().isEmpty());
        QVERIFY(rig->read());
        QCOMPARE(card->chart()->alertSpans().size(), 1);
        QCOMPARE(card->chart()->alertSpans()[0].end, rig->f.now);

        rig->f.now = rig->f.now.addSecs(30);
        model->time()->slide();
        QCOMPARE(card->chart()->alertSpans()[0].end, rig->f.now);

        const QDateTime closedAt = rig->f.now.addSecs(-10);
        rig->alerting.close(QStringLiteral("projects/shop-prod/alerts/a"), closedAt);
        QVERIFY(rig->read());
        const auto spans = card->chart()->alertSpans();
        QCOMPARE(spans.size(), 1);
        QVERIFY(!spans[0].open);
        QCOMPARE(spans[0].end.toSecsSinceEpoch(), closedAt.toSecsSinceEpoch());
    }
};

QTEST_MAIN(TestAlertCharts)
#include "tst_alertcharts.moc"
