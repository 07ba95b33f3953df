#include "views/accessibility/Accessibility.h"

#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/style/Spinner.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace nbr::Accessibility {

namespace {

// A card: a group whose description is its summary, read from the card each time it is asked,
// so a reload on the clock's tick updates it without an announcement.
class CardInterface : public QAccessibleWidget
{
public:
    explicit CardInterface(PanelCard *card)
        : QAccessibleWidget(card, QAccessible::Grouping)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        const auto *card = static_cast<const PanelCard *>(widget());
        if (kind == QAccessible::Description)
            return card->accessibleSummary();
        return QAccessibleWidget::text(kind);
    }
};

// One point of a chart, as the keyboard steps onto it: named by the card's read-out there (its
// instant and value). Screen readers speak the point that takes the focus, so stepping is heard.
class PointInterface : public QAccessibleInterface
{
public:
    PointInterface(MetricChart *chart, int index)
        : m_chart(chart)
        , m_index(index)
    {
    }
    int index() const { return m_index; }
    bool isValid() const override { return m_chart && m_index < m_chart->steppedPoints().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_chart ? m_chart->QWidget::window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_chart.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return m_chart->readoutAt(m_chart->steppedPoints().at(m_index).date);
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const auto geometry = m_chart->geometry();
        const auto &point = m_chart->steppedPoints().at(m_index);
        const QPointF at(geometry.xOf(point.date), geometry.yOf(point.value));
        return QRect(m_chart->mapToGlobal(at.toPoint()) - QPoint(3, 3), QSize(7, 7));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.invalid = !isValid();
        state.focused = isValid() && m_chart->hasFocus() && m_chart->steppedIndex() == m_index;
        return state;
    }

private:
    QPointer<MetricChart> m_chart;
    const int m_index;
};

// A chart: described by the card's summary; its value is what the hover read-out says (and, as a
// number, the value of the point the keyboard is on). Its children are the points the keyboard
// steps through, made when asked and kept for the chart's life.
class ChartInterface : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ChartInterface(MetricChart *chart)
        : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }
    ~ChartInterface() override
    {
        for (const auto id : std::as_const(m_points))
            QAccessible::deleteAccessibleInterface(id);
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return chart()->summary();
        if (kind == QAccessible::Value)
            return chart()->readout();
        return QAccessibleWidget::text(kind);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return int(chart()->steppedPoints().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = m_points.constFind(index); found != m_points.cend())
            return QAccessible::accessibleInterface(*found);
        auto *point = new PointInterface(chart(), index);
        m_points.insert(index, QAccessible::registerAccessibleInterface(point));
        return point;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
        for (auto it = m_points.cbegin(); it != m_points.cend(); ++it) {
            if (it.value() == id)
                return it.key();
        }
        return -1;
    }
    // Finding a point under the pointer would make one for every point: the pointer has its own
    // read-out.
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QVariant currentValue() const override
    {
        const auto index = chart()->steppedIndex();
        return index ? QVariant(chart()->steppedPoints().at(*index).value) : QVariant();
    }
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return chart()->yMax(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    MetricChart *chart() const { return static_cast<MetricChart *>(widget()); }
    mutable QHash<int, QAccessible::Id> m_points;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *card = qobject_cast<PanelCard *>(object))
        return new CardInterface(card);
    if (auto *chart = qobject_cast<MetricChart *>(object))
        return new ChartInterface(chart);
    if (auto *spinner = qobject_cast<Spinner *>(object))
        return new QAccessibleWidget(spinner, QAccessible::Animation);
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace nbr::Accessibility
