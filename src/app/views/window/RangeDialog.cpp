#include "views/window/RangeDialog.h"

#include "state/TimeRangeModel.h"
#include "time/TimeTexts.h"
#include "views/style/Theme.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace nbr {

namespace {
struct Unit {
    const char *name;
    qint64 seconds;
};
constexpr Unit units[] = {{"minutes", 60}, {"hours", 3600}, {"days", 86400}};

// The fixed range's ends are typed to the minute.
QDateTime toMinute(const QDateTime &instant)
{
    return QDateTime::fromSecsSinceEpoch(instant.toSecsSinceEpoch() / 60 * 60, Qt::UTC);
}
} // namespace

RangeDialog::RangeDialog(const TimeRangeModel &time, const TimeDisplay &display, QWidget *parent)
    : QDialog(parent)
    , m_time(&time)
    , m_zone(display.zone())
{
    setObjectName(QStringLiteral("rangeDialog"));
    setWindowTitle(QStringLiteral("Custom Range"));
    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);

    m_lastChoice = new QRadioButton(QStringLiteral("Last"), this);
    m_lastChoice->setObjectName(QStringLiteral("lastChoice"));
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("lastCount"));
    m_count->setRange(1, 999);
    m_count->setAccessibleName(QStringLiteral("How many"));
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("lastUnit"));
    m_unit->setAccessibleName(QStringLiteral("Unit"));
    for (const auto &unit : units)
        m_unit->addItem(QLatin1String(unit.name), unit.seconds);
    grid->addWidget(m_lastChoice, 0, 0);
    grid->addWidget(m_count, 0, 1);
    grid->addWidget(m_unit, 0, 2);

    m_fixedChoice = new QRadioButton(QStringLiteral("From"), this);
    m_fixedChoice->setObjectName(QStringLiteral("fixedChoice"));
    const QString format
        = display.locale.dateFormat(QLocale::ShortFormat) + u' ' + TimeTexts::timeOfDayFormat(display.locale);
    const auto makeEdit = [&](const char *name, const QString &spoken) {
        auto *edit = new QDateTimeEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(spoken);
        edit->setCalendarPopup(true);
        edit->setLocale(display.locale);
        edit->setDisplayFormat(format);
        // Typed in the zone every time on screen is written in.
        edit->setTimeSpec(display.zoneChoice == ZoneChoice::utc ? Qt::UTC : Qt::LocalTime);
        return edit;
    };
    m_from = makeEdit("from", QStringLiteral("From"));
    m_to = makeEdit("to", QStringLiteral("To"));
    auto *toLabel = new QLabel(QStringLiteral("to"), this);
    toLabel->setBuddy(m_to);
    m_zoneName = new QLabel(this);
    m_zoneName->setObjectName(QStringLiteral("zone"));
    Theme::setTextRole(m_zoneName, Theme::TextRole::secondary);
    grid->addWidget(m_fixedChoice, 1, 0);
    grid->addWidget(m_from, 1, 1, 1, 2);
    grid->addWidget(toLabel, 1, 3);
    grid->addWidget(m_to, 1, 4);
    grid->addWidget(m_zoneName, 1, 5);
    column->addLayout(grid);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setFont(Theme::caption(this));
    Theme::setTextRole(m_problem, Theme::TextRole::secondary);
    column->addWidget(m_problem);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Show"));
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("show"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(m_buttons);

    // It opens on what is shown: the length of the sliding window in the largest unit it fills,
    // and the window's ends.
    const TimeWindow shown = time.window();
    qint64 length = time.slidingSeconds();
    int unit = 0;
    for (int i = int(std::size(units)) - 1; i >= 0; --i) {
        if (length % units[i].seconds == 0 && length / units[i].seconds <= m_count->maximum()) {
            unit = i;
            break;
        }
    }
    m_unit->setCurrentIndex(unit);
    m_count->setValue(int(std::max<qint64>(1, length / units[unit].seconds)));
    m_from->setDateTime(toMinute(shown.start));
    m_to->setDateTime(toMinute(shown.end));
    (time.range() ? m_fixedChoice : m_lastChoice)->setChecked(true);

    for (auto *choice : {m_lastChoice, m_fixedChoice})
        connect(choice, &QRadioButton::toggled, this, &RangeDialog::check);
    // Typing in a row chooses it.
    connect(m_count, &QSpinBox::valueChanged, this, [this] { m_lastChoice->setChecked(true); });
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this] { m_lastChoice->setChecked(true); });
    for (auto *edit : {m_from, m_to})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            m_fixedChoice->setChecked(true);
            check();
        });
    check();
}

qint64 RangeDialog::lastSeconds() const
{
    return qint64(m_count->value()) * m_unit->currentData().toLongLong();
}

QString RangeDialog::problem() const
{
    if (m_lastChoice->isChecked())
        return {};
    const QDateTime from = m_from->dateTime().toUTC();
    const QDateTime to = m_to->dateTime().toUTC();
    if (to <= from)
        return QStringLiteral("The end must come after the start.");
    if (from.secsTo(to) < TimeRangeModel::shortestSeconds)
        return QStringLiteral("A range is at least a minute long.");
    // The minute now is being typed in, not later ones.
    if (m_time && to > m_time->currentTime().addSecs(60))
        return QStringLiteral("The range cannot end in the future.");
    return {};
}

void RangeDialog::check()
{
    // Named as it is where the range ends: summer time in July even when typed in December.
    m_zoneName->setText(TimeTexts::zoneName(m_zone, m_to->dateTime()));
    const QString why = problem();
    m_problem->setText(why);
    m_problem->setVisible(!why.isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(why.isEmpty());
}

void RangeDialog::applyTo(TimeRangeModel &time) const
{
    if (!problem().isEmpty())
        return;
    if (m_fixedChoice->isChecked()) {
        time.setRange(TimeWindow{m_from->dateTime().toUTC(), m_to->dateTime().toUTC()});
        return;
    }
    const qint64 seconds = lastSeconds();
    for (const auto preset : allCases<WindowPreset>()) {
        if (std::llround(nbr::seconds(preset)) == seconds) {
            time.setPreset(preset);
            return;
        }
    }
    time.setLastSeconds(seconds);
}

} // namespace nbr
