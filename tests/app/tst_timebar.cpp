// The toolbar's time controls as a user drives them: the custom range typed in the chosen zone,
// the time menu's marks and keys, the steps, the comparison note, the age and the pause.

#include "LookAt.h"
#include "MainWindow.h"
#include "ModelFixture.h"
#include "loading/PanelLoad.h"
#include "state/TimeRangeModel.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"
#include "views/style/Palettes.h"
#include "views/window/ContentView.h"
#include "views/window/RangeDialog.h"
#include "views/window/TimeActions.h"
#include "views/window/TimeBar.h"
#include "views/window/TimeControl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <ctime>

using namespace nbr;
using namespace nbr::test;

Q_DECLARE_METATYPE(nbr::ZoneChoice)
Q_DECLARE_METATYPE(nbr::TimeWindow)
Q_DECLARE_METATYPE(std::optional<nbr::WindowPreset>)

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale british(QLocale::English, QLocale::UnitedKingdom);

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return {QDate(year, month, day), QTime(hour, minute), Qt::UTC};
}

// Puts a date and time in the field as its digits, which the field reads in its own zone, as it
// reads what a person types.
void type(QDateTimeEdit *edit, QDate date, QTime time)
{
    edit->setDate(date);
    edit->setTime(time);
}

} // namespace

namespace nbr {
// Failures name the instants, to the second, in UTC.
char *toString(const TimeWindow &window)
{
    return QTest::toString(
        window.start.toUTC().toString(Qt::ISODate) + QStringLiteral(" – ") + window.end.toUTC().toString(Qt::ISODate));
}
} // namespace nbr

class TestTimeBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

    std::unique_ptr<TimeBar> shownBar(AppModel *model, const TimeDisplay &display)
    {
        auto bar = std::make_unique<TimeBar>(model->time());
        bar->setTimeDisplay(display);
        bar->show();
        if (!QTest::qWaitForWindowExposed(bar.get()))
            return nullptr;
        return bar;
    }

    // Opens "Custom Range…" from the time menu's action and returns the dialog it shows.
    static RangeDialog *openDialog(QWidget *owner, TimeActions *actions)
    {
        // A dialog closed before is gone once its deletion has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto before = owner->findChildren<RangeDialog *>();
        actions->custom()->trigger();
        RangeDialog *opened = nullptr;
        for (auto *dialog : owner->findChildren<RangeDialog *>()) {
            if (!before.contains(dialog))
                opened = dialog;
        }
        if (opened && !QTest::qWaitForWindowExposed(opened))
            return nullptr;
        return opened;
    }

    static RangeDialog *openDialog(TimeBar *bar) { return openDialog(bar, bar->timeActions()); }

    static std::unique_ptr<MainWindow> shownWindow(AppModel *model)
    {
        auto window = std::make_unique<MainWindow>(model);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without a zone off UTC, a field read in the wrong zone would pass unnoticed.
        QCOMPARE(QTimeZone::systemTimeZone().offsetFromUtc(utc(2026, 2, 10, 12, 0)), 3600);
        QCOMPARE(QTimeZone::systemTimeZone().offsetFromUtc(utc(2026, 7, 1, 12, 0)), 7200);
    }

    void init()
    {
        f = std::make_unique<ModelFixture>();
        f->now = utc(2026, 12, 1, 10, 0).addSecs(17); // the clock is rarely on a whole minute
    }

    void cleanup() { f.reset(); }

    // A range typed in the zone the window speaks: its wall-clock digits are that zone's, so the
    // model gets the instants they name there, summer time and its change included.
    void customRangeInTheChosenZone_data()
    {
        QTest::addColumn<ZoneChoice>("zone");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("fromWall");
        QTest::addColumn<QDateTime>("toWall");
        QTest::addColumn<TimeWindow>("expected");
        QTest::addColumn<QString>("zoneName");

        const auto wall = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
        };
        QTest::newRow("Paris in winter") << ZoneChoice::local << english << wall(2, 10, 9, 0) << wall(2, 10, 17, 30)
                                         << TimeWindow{utc(2026, 2, 10, 8, 0), utc(2026, 2, 10, 16, 30)} << "CET";
        QTest::newRow("Paris in summer, 24-hour clock")
            << ZoneChoice::local << british << wall(7, 1, 9, 15) << wall(7, 1, 22, 45)
            << TimeWindow{utc(2026, 7, 1, 7, 15), utc(2026, 7, 1, 20, 45)} << "CEST";
        QTest::newRow("Paris over the spring change")
            << ZoneChoice::local << british << wall(3, 29, 1, 30) << wall(3, 29, 3, 30)
            << TimeWindow{utc(2026, 3, 29, 0, 30), utc(2026, 3, 29, 1, 30)} << "CEST";
        QTest::newRow("Paris over midnight, afternoon hours")
            << ZoneChoice::local << english << wall(11, 30, 23, 10) << wall(12, 1, 10, 0)
            << TimeWindow{utc(2026, 11, 30, 22, 10), utc(2026, 12, 1, 9, 0)} << "CET";
        QTest::newRow("UTC") << ZoneChoice::utc << english << wall(2, 10, 9, 0) << wall(2, 10, 17, 30)
                             << TimeWindow{utc(2026, 2, 10, 9, 0), utc(2026, 2, 10, 17, 30)} << "UTC";
        QTest::newRow("UTC, the minute now") << ZoneChoice::utc << british << wall(12, 1, 9, 0) << wall(12, 1, 10, 0)
                                             << TimeWindow{utc(2026, 12, 1, 9, 0), utc(2026, 12, 1, 10, 0)} << "UTC";
    }

    void customRangeInTheChosenZone()
    {
        QFETCH(ZoneChoice, zone);
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, fromWall);
        QFETCH(QDateTime, toWall);
        QFETCH(TimeWindow, expected);
        QFETCH(QString, zoneName);
        auto model = f->makeModel();
        const TimeDisplay display{locale, zone};
        auto bar = shownBar(model.get(), display);
        QVERIFY(bar);
        auto *dialog = openDialog(bar.get());
        QVERIFY(dialog);
        auto *from = dialog->findChild<QDateTimeEdit *>(QStringLiteral("from"));
        auto *to = dialog->findChild<QDateTimeEdit *>(QStringLiteral("to"));

        const QString format = from->displayFormat();
        type(from, fromWall.date(), fromWall.time());
        type(to, toWall.date(), toWall.time());
        // What is on screen is what was typed.
        QCOMPARE(from->text(), locale.toString(fromWall, format));
        QCOMPARE(to->text(), locale.toString(toWall, format));
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("fixedChoice"))->isChecked());
        QCOMPARE(dialog->problem(), QString());
        // The zone is named beside the fields as it is where the range ends.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("zone"))->text(), zoneName);

        auto *show = dialog->findChild<QPushButton *>(QStringLiteral("show"));
        QVERIFY(show->isEnabled());
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(model->time()->range(), expected);
        QCOMPARE(model->time()->window(), expected);
        QCOMPARE(bar->control()->text(), TimeControl::rangeTitle(expected, display));
        QVERIFY(bar->timeActions()->custom()->isChecked());
        for (auto *preset : bar->timeActions()->presets())
            QVERIFY(!preset->isChecked());

        // Opened again, the dialog shows that range in the same zone's digits.
        auto *again = openDialog(bar.get());
        QVERIFY(again);
        QVERIFY(again->findChild<QRadioButton *>(QStringLiteral("fixedChoice"))->isChecked());
        QCOMPARE(again->findChild<QDateTimeEdit *>(QStringLiteral("from"))->text(), locale.toString(fromWall, format));
        QCOMPARE(again->findChild<QDateTimeEdit *>(QStringLiteral("to"))->text(), locale.toString(toWall, format));
        again->reject();
        QCOMPARE(model->time()->range(), expected);
    }

    // A range the model cannot show is refused in the dialog, which says why, whether "Show" is
    // clicked or Return is pressed; setting it right lets it through.
    void customRangeRefused_data()
    {
        QTest::addColumn<ZoneChoice>("zone");
        QTest::addColumn<QDateTime>("fromWall");
        QTest::addColumn<QDateTime>("toWall");
        QTest::addColumn<QString>("why");

        const auto wall = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
        };
        const QString order = QStringLiteral("The end must come after the start.");
        const QString future = QStringLiteral("The range cannot end in the future.");
        QTest::newRow("reversed") << ZoneChoice::local << wall(11, 20, 14, 0) << wall(11, 20, 13, 0) << order;
        QTest::newRow("reversed by a day") << ZoneChoice::utc << wall(11, 21, 9, 0) << wall(11, 20, 9, 0) << order;
        QTest::newRow("no length") << ZoneChoice::local << wall(11, 20, 14, 0) << wall(11, 20, 14, 0) << order;
        // The clock reads 10:00 UTC, 11:00 in Paris: an end at 11:30 there is still to come.
        QTest::newRow("ends ahead of the clock in Paris")
            << ZoneChoice::local << wall(12, 1, 10, 0) << wall(12, 1, 11, 30) << future;
        QTest::newRow("ends ahead of the clock in UTC")
            << ZoneChoice::utc << wall(12, 1, 9, 0) << wall(12, 1, 10, 30) << future;
    }

    void customRangeRefused()
    {
        QFETCH(ZoneChoice, zone);
        QFETCH(QDateTime, fromWall);
        QFETCH(QDateTime, toWall);
        QFETCH(QString, why);
        auto model = f->makeModel();
        auto bar = shownBar(model.get(), TimeDisplay{british, zone});
        QVERIFY(bar);
        auto *dialog = openDialog(bar.get());
        QVERIFY(dialog);
        auto *from = dialog->findChild<QDateTimeEdit *>(QStringLiteral("from"));
        auto *to = dialog->findChild<QDateTimeEdit *>(QStringLiteral("to"));
        type(from, fromWall.date(), fromWall.time());
        type(to, toWall.date(), toWall.time());
        QCOMPARE(to->text(), british.toString(toWall, to->displayFormat()));

        auto *show = dialog->findChild<QPushButton *>(QStringLiteral("show"));
        auto *problem = dialog->findChild<QLabel *>(QStringLiteral("problem"));
        QVERIFY(!show->isEnabled());
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), why);
        const TimeWindow before = model->time()->window();
        QTest::mouseClick(show, Qt::LeftButton);
        QTest::keyClick(to, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(model->time()->range(), std::nullopt);
        QCOMPARE(model->time()->window(), before);

        // An hour earlier start and an end an hour before the clock: shown.
        type(from, QDate(2026, 12, 1), QTime(zone == ZoneChoice::utc ? 8 : 9, 0));
        type(to, QDate(2026, 12, 1), QTime(zone == ZoneChoice::utc ? 9 : 10, 0));
        QVERIFY(show->isEnabled());
        QVERIFY(!problem->isVisible());
        QTest::keyClick(to, Qt::Key_Return);
        QCOMPARE(model->time()->range(), (TimeWindow{utc(2026, 12, 1, 8, 0), utc(2026, 12, 1, 9, 0)}));
    }

    // The dialog may stay open while the clock runs: what is past by the time the range is typed
    // is not refused as the future, and what lies ahead then still is.
    void customRangeWhileTheClockRuns()
    {
        auto model = f->makeModel();
        auto bar = shownBar(model.get(), TimeDisplay{british, ZoneChoice::utc});
        QVERIFY(bar);
        auto *dialog = openDialog(bar.get());
        QVERIFY(dialog);
        f->now = f->now.addSecs(2 * 3600);
        auto *from = dialog->findChild<QDateTimeEdit *>(QStringLiteral("from"));
        auto *to = dialog->findChild<QDateTimeEdit *>(QStringLiteral("to"));
        auto *show = dialog->findChild<QPushButton *>(QStringLiteral("show"));
        type(from, QDate(2026, 12, 1), QTime(11, 0));
        type(to, QDate(2026, 12, 1), QTime(13, 0));
        QCOMPARE(dialog->problem(), QStringLiteral("The range cannot end in the future."));
        QVERIFY(!show->isEnabled());
        type(to, QDate(2026, 12, 1), QTime(11, 45));
        QCOMPARE(dialog->problem(), QString());
        QVERIFY(show->isEnabled());
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(model->time()->range(), (TimeWindow{utc(2026, 12, 1, 11, 0), utc(2026, 12, 1, 11, 45)}));
    }

    // "Last N minutes/hours/days" slides like a preset, and is one when its length is one.
    void lastLength_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<std::optional<WindowPreset>>("preset");
        QTest::addColumn<QString>("title");

        const std::optional<WindowPreset> own;
        QTest::newRow("1 minute") << 1 << "minutes" << qint64(60) << own << "Last minute";
        QTest::newRow("90 minutes") << 90 << "minutes" << qint64(5400) << own << "Last 90 minutes";
        QTest::newRow("120 minutes") << 120 << "minutes" << qint64(7200) << own << "Last 2 hours";
        QTest::newRow("60 minutes is the hour")
            << 60 << "minutes" << qint64(3600) << std::optional(WindowPreset::hour1) << "Last hour";
        QTest::newRow("12 hours") << 12 << "hours" << qint64(43200) << own << "Last 12 hours";
        QTest::newRow("48 hours") << 48 << "hours" << qint64(172800) << own << "Last 2 days";
        QTest::newRow("24 hours is the day")
            << 24 << "hours" << qint64(86400) << std::optional(WindowPreset::day1) << "Last 24 hours";
        QTest::newRow("3 days") << 3 << "days" << qint64(259200) << own << "Last 3 days";
        QTest::newRow("1 day is the day")
            << 1 << "days" << qint64(86400) << std::optional(WindowPreset::day1) << "Last 24 hours";
        QTest::newRow("30 days") << 30 << "days" << qint64(2592000) << std::optional(WindowPreset::days30)
                                 << "Last 30 days";
    }

    void lastLength()
    {
        QFETCH(int, count);
        QFETCH(QString, unit);
        QFETCH(qint64, seconds);
        QFETCH(std::optional<WindowPreset>, preset);
        QFETCH(QString, title);
        auto model = f->makeModel();
        auto *time = model->time();
        // Shown before: a fixed range, an hour's preset and an old clock, all of which it leaves.
        time->setPreset(WindowPreset::hour1);
        time->setRange(TimeWindow{utc(2026, 11, 2, 8, 0), utc(2026, 11, 2, 9, 0)});
        auto bar = shownBar(model.get(), TimeDisplay{english, ZoneChoice::local});
        QVERIFY(bar);
        f->now = f->now.addSecs(95);
        auto *dialog = openDialog(bar.get());
        QVERIFY(dialog);
        auto *countField = dialog->findChild<QSpinBox *>(QStringLiteral("lastCount"));
        auto *unitField = dialog->findChild<QComboBox *>(QStringLiteral("lastUnit"));
        unitField->setCurrentIndex(unitField->findText(unit));
        QVERIFY(unitField->currentText() == unit);
        countField->setFocus();
        countField->selectAll();
        QTest::keyClicks(countField, QString::number(count));
        QCOMPARE(countField->value(), count);
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("lastChoice"))->isChecked());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("show")), Qt::LeftButton);

        QCOMPARE(time->range(), std::nullopt);
        QCOMPARE(time->slidingSeconds(), seconds);
        QCOMPARE(time->lastSeconds().has_value(), !preset.has_value());
        if (preset)
            QCOMPARE(time->preset(), *preset);
        QCOMPARE(time->window(), (TimeWindow{f->now.addSecs(-seconds), f->now}));
        QCOMPARE(bar->control()->text(), title);
        const auto &presets = bar->timeActions()->presets();
        for (int i = 0; i < presets.size(); ++i)
            QCOMPARE(presets[i]->isChecked(), preset && static_cast<int>(*preset) == i);
        QCOMPARE(bar->timeActions()->custom()->isChecked(), !preset);

        // It slides with the clock as a preset does.
        f->now = f->now.addSecs(30);
        model->tick();
        QCOMPARE(time->window(), (TimeWindow{f->now.addSecs(-seconds), f->now}));

        // Opened again, the dialog offers the length in the largest unit it fills.
        auto *again = openDialog(bar.get());
        QVERIFY(again);
        QVERIFY(again->findChild<QRadioButton *>(QStringLiteral("lastChoice"))->isChecked());
        const qint64 shown = again->findChild<QSpinBox *>(QStringLiteral("lastCount"))->value()
            * again->findChild<QComboBox *>(QStringLiteral("lastUnit"))->currentData().toLongLong();
        QCOMPARE(shown, seconds);
        again->reject();
    }

    // The time menu marks the preset shown and shows its key; the keys work on the window.
    void presetsMarkedWithTheirKeys()
    {
        auto model = f->makeModel();
        auto window = shownWindow(model.get());
        QVERIFY(window);
        auto *control = window->findChild<TimeControl *>(QStringLiteral("timeControl"));
        auto *menu = control->menu();
        const auto presets = allCases<WindowPreset>();
        const auto &actions = control->timeActions()->presets();
        QCOMPARE(actions.size(), qsizetype(presets.size()));
        const auto checked = [&] {
            QStringList names;
            for (auto *action : actions) {
                if (action->isChecked())
                    names.append(action->objectName());
            }
            return names;
        };
        QCOMPARE(checked(), QStringList{QStringLiteral("hours6")});
        for (int i = 0; i < int(presets.size()); ++i) {
            auto *action = actions[i];
            QVERIFY(menu->actions().contains(action));
            QCOMPARE(action->text(), title(presets[i]));
            QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+%1").arg(i + 1));
        }
        // From the last preset down, so every key changes what is shown.
        for (int i = int(presets.size()) - 1; i >= 0; --i) {
            f->now = f->now.addSecs(40);
            QTest::keyClick(window.get(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
            QCOMPARE(model->time()->preset(), presets[i]);
            QCOMPARE(model->time()->now(), f->now);
            QCOMPARE(checked(), QStringList{rawValue(presets[i])});
            QCOMPARE(control->text(), title(presets[i]));
        }
        // The current preset's key again moves the clock and keeps its mark.
        f->now = f->now.addSecs(40);
        QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(model->time()->now(), f->now);
        QCOMPARE(checked(), QStringList{QStringLiteral("hour1")});

        // A range of one's own marks "Custom Range…" and no preset; a preset's key leaves it.
        model->time()->setRange(TimeWindow{f->now.addSecs(-7200), f->now.addSecs(-3600)});
        QCOMPARE(checked(), QStringList());
        QVERIFY(control->timeActions()->custom()->isChecked());
        QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(model->time()->range(), std::nullopt);
        QCOMPARE(checked(), QStringList{QStringLiteral("hour1")});
        QVERIFY(!control->timeActions()->custom()->isChecked());
    }

    // Alt+Left and Alt+Right move the window by its own length; forward never goes past the
    // clock, and from there follows it again.
    void stepsByTheWindowsLength()
    {
        auto model = f->makeModel();
        auto *time = model->time();
        auto window = shownWindow(model.get());
        QVERIFY(window);
        auto *forward = window->findChild<QAction *>(QStringLiteral("stepForward"));
        auto *back = window->findChild<QAction *>(QStringLiteral("stepBack"));
        QCOMPARE(back->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(forward->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
        const QDateTime start = time->now();
        const qint64 six = 6 * 3600;
        QVERIFY(!forward->isEnabled());

        QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(time->window(), (TimeWindow{start.addSecs(-2 * six), start.addSecs(-six)}));
        QVERIFY(forward->isEnabled());
        QVERIFY(window->findChild<QToolButton *>(QStringLiteral("leaveRangeButton"))->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(time->window(), (TimeWindow{start.addSecs(-3 * six), start.addSecs(-2 * six)}));
        QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(time->window(), (TimeWindow{start.addSecs(-2 * six), start.addSecs(-six)}));

        // The clock moved meanwhile: forward from the last step back ends now, sliding again.
        f->now = f->now.addSecs(20 * 60);
        QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(time->range(), std::nullopt);
        QCOMPARE(time->window(), (TimeWindow{f->now.addSecs(-six), f->now}));
        QVERIFY(!forward->isEnabled());
        QCOMPARE(
            window->findChild<TimeControl *>(QStringLiteral("timeControl"))->text(), QStringLiteral("Last 6 hours"));
        QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(time->window(), (TimeWindow{f->now.addSecs(-six), f->now}));

        // A range of its own length stops at the clock, not a step beyond it.
        const TimeWindow own{f->now.addSecs(-65 * 60), f->now.addSecs(-20 * 60)};
        time->setRange(own);
        QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(time->range(), (TimeWindow{f->now.addSecs(-45 * 60), f->now}));
        QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(time->range(), (TimeWindow{f->now.addSecs(-90 * 60), f->now.addSecs(-45 * 60)}));
    }

    // Escape on a chart stepped through with the keys first leaves the chart's instant, as it
    // does without a range; only the next one leaves the range.
    void escapeOnAChartLeavesItsInstantFirst()
    {
        auto model = f->makeModel();
        model->projects()->addDemoProject();
        QVERIFY(QTest::qWaitFor([&] { return model->projects()->discovering().isEmpty(); }, 5000));
        auto window = shownWindow(model.get());
        QVERIFY(window);
        auto *view = window->content()->resourceView();
        QVERIFY(view);
        QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
        const auto stepped = model->time()->range();
        QVERIFY(stepped);
        auto *card = view->cards().constFirst();
        QTRY_VERIFY(card->load()->isSettled());
        auto *chart = card->chart();
        chart->setFocus();
        QTest::keyClick(chart, Qt::Key_End);
        QVERIFY(chart->hoverDate());
        QTest::keyClick(chart, Qt::Key_Escape);
        QCOMPARE(chart->hoverDate(), std::nullopt);
        QCOMPARE(model->time()->range(), stepped);
        QTest::keyClick(chart, Qt::Key_Escape);
        QCOMPARE(model->time()->range(), std::nullopt);
    }

    // Ctrl+Shift+C, as the menu says, turns the comparison on and off; the toolbar says which
    // past is drawn only while one is.
    void comparisonToggledAndSaid()
    {
        auto model = f->makeModel();
        auto *time = model->time();
        auto window = shownWindow(model.get());
        QVERIFY(window);
        auto *compare = window->findChild<QAction *>(QStringLiteral("toggleComparison"));
        auto *note = window->findChild<QToolButton *>(QStringLiteral("comparisonNote"));
        QCOMPARE(compare->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Shift+C"));
        QVERIFY(window->findChild<TimeControl *>()->menu()->actions().contains(compare));
        QCOMPARE(time->comparison(), Comparison::none);
        QVERIFY(!note->isVisible());

        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(time->comparison(), Comparison::weekBefore);
        QVERIFY(compare->isChecked());
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Compared with the week before"));
        QVERIFY(note->toolTip().contains(compare->shortcut().toString(QKeySequence::NativeText)));
        QVERIFY(window->findChild<QAction *>(QStringLiteral("weekBefore"))->isChecked());

        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(time->comparison(), Comparison::none);
        QVERIFY(!compare->isChecked());
        QVERIFY(!note->isVisible());

        // The past chosen last comes back with the key; the note, clicked, takes it away.
        window->findChild<QAction *>(QStringLiteral("dayBefore"))->trigger();
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Compared with the day before"));
        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!note->isVisible());
        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(time->comparison(), Comparison::dayBefore);
        QCOMPARE(note->text(), QStringLiteral("Compared with the day before"));
        QTest::mouseClick(note, Qt::LeftButton);
        QCOMPARE(time->comparison(), Comparison::none);
        QVERIFY(!note->isVisible());
        QVERIFY(!compare->isChecked());
    }

    void updatedText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 s") << qint64(0) << "Updated just now";
        QTest::newRow("4 s") << qint64(4) << "Updated just now";
        QTest::newRow("5 s") << qint64(5) << "Updated 5 s ago";
        QTest::newRow("12 s") << qint64(12) << "Updated 12 s ago";
        QTest::newRow("59 s") << qint64(59) << "Updated 59 s ago";
        QTest::newRow("60 s") << qint64(60) << "Updated 1 min ago";
        QTest::newRow("119 s") << qint64(119) << "Updated 1 min ago";
        QTest::newRow("120 s") << qint64(120) << "Updated 2 min ago";
        QTest::newRow("3599 s") << qint64(3599) << "Updated 59 min ago";
        QTest::newRow("3600 s") << qint64(3600) << "Updated 1 h ago";
        QTest::newRow("7199 s") << qint64(7199) << "Updated 1 h ago";
        QTest::newRow("a day and a half") << qint64(129600) << "Updated 36 h ago";
    }

    void updatedText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(TimeBar::updatedText(seconds), text);
    }

    // The age is told as the clock runs; the pause stops the slide on the clock's turns and the
    // resume brings the window up to the clock at once.
    void ageAndPause()
    {
        auto model = f->makeModel();
        auto *time = model->time();
        auto bar = shownBar(model.get(), TimeDisplay{english, ZoneChoice::local});
        QVERIFY(bar);
        auto *updated = bar->findChild<QLabel *>(QStringLiteral("updated"));
        auto *pause = bar->findChild<QToolButton *>(QStringLiteral("pauseButton"));
        auto *pauseAction = bar->timeActions()->pause();
        QCOMPARE(updated->text(), QStringLiteral("Updated just now"));
        QCOMPARE(pause->text(), QStringLiteral("Pause"));

        f->now = f->now.addSecs(12);
        QTRY_COMPARE(updated->text(), QStringLiteral("Updated 12 s ago"));
        f->now = f->now.addSecs(18);
        model->tick();
        QCOMPARE(time->now(), f->now);
        QCOMPARE(updated->text(), QStringLiteral("Updated just now"));

        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(time->isPaused());
        QVERIFY(pauseAction->isChecked());
        QCOMPARE(pause->text(), QStringLiteral("Resume"));
        QCOMPARE(updated->text(), QStringLiteral("Paused"));
        const QDateTime held = time->now();
        for (int turn = 0; turn < 3; ++turn) {
            f->now = f->now.addSecs(30);
            model->tick();
        }
        QCOMPARE(time->now(), held);
        QCOMPARE(time->window().end, held);
        QTest::qWait(1100); // a second of the age's own clock
        QCOMPARE(updated->text(), QStringLiteral("Paused"));

        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(!time->isPaused());
        QVERIFY(!pauseAction->isChecked());
        QCOMPARE(time->now(), f->now);
        QCOMPARE(pause->text(), QStringLiteral("Pause"));
        QCOMPARE(updated->text(), QStringLiteral("Updated just now"));
        f->now = f->now.addSecs(75);
        QTRY_COMPARE(updated->text(), QStringLiteral("Updated 1 min ago"));
        model->tick();
        QCOMPARE(time->now(), f->now);

        // The menu's entry pauses too.
        pauseAction->trigger();
        QVERIFY(time->isPaused());
        QCOMPARE(pause->text(), QStringLiteral("Resume"));
        pauseAction->trigger();
        QVERIFY(!time->isPaused());

        // A fixed range does not slide: no age and no pause.
        time->stepBack();
        QVERIFY(!updated->isVisible());
        QVERIFY(!pause->isVisible());
        time->setRange(std::nullopt);
        QVERIFY(updated->isVisible());
        QVERIFY(pause->isVisible());
    }

    // The dialog, the open time menu and the toolbar as a person sees them, light and dark;
    // pictures only with NBR_LOOK_DIR.
    void pictures()
    {
        auto model = f->makeModel();
        auto window = shownWindow(model.get());
        QVERIFY(window);
        window->setTimeDisplay(TimeDisplay{english, ZoneChoice::local});
        auto *bar = window->findChild<TimeBar *>();
        model->time()->setComparison(Comparison::dayBefore);
        model->time()->setPaused(true);
        for (const bool dark : {false, true}) {
            Palettes::apply(dark);
            const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
            QTest::qWait(20);
            lookAt(bar, QStringLiteral("timebar") + suffix);

            auto *dialog = openDialog(window.get(), bar->timeActions());
            QVERIFY(dialog);
            lookAt(dialog, QStringLiteral("range-dialog") + suffix);
            // The widest digits the fields take: two-digit months and days, a two-digit hour.
            auto *from = dialog->findChild<QDateTimeEdit *>(QStringLiteral("from"));
            auto *to = dialog->findChild<QDateTimeEdit *>(QStringLiteral("to"));
            type(from, QDate(2026, 11, 28), QTime(10, 58));
            type(to, QDate(2026, 11, 30), QTime(22, 59));
            QVERIFY(dialog->problem().isEmpty());
            QTest::qWait(20);
            lookAt(dialog, QStringLiteral("range-dialog-widest") + suffix);
            to->setDateTime(from->dateTime().addSecs(-3600));
            QVERIFY(!dialog->problem().isEmpty());
            QTest::qWait(20);
            lookAt(dialog, QStringLiteral("range-dialog-refused") + suffix);
            dialog->reject();
            QTRY_VERIFY(!window->findChild<RangeDialog *>());

            auto *menu = bar->control()->menu();
            menu->popup(bar->control()->mapToGlobal(QPoint(0, bar->control()->height())));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            lookAt(menu, QStringLiteral("time-menu") + suffix);
            menu->hide();
        }
        Palettes::apply(false);
    }
};

int main(int argc, char *argv[])
{
    // Every local time here is Paris's, whatever zone the machine is in: an hour or two off UTC,
    // with summer time, so a field read in the wrong zone shows.
    qputenv("TZ", "Europe/Paris");
    tzset();
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestTimeBar test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timebar.moc"
