#include "views/accessibility/Accessibility.h"

#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/style/Spinner.h"

#include <QAccessible>
#include <QAccessibleWidget>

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

// A chart: described by the card's summary; its value is what the hover read-out says.
class ChartInterface : public QAccessibleWidget
{
public:
    explicit ChartInterface(MetricChart *chart)
        : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        const auto *chart = static_cast<const MetricChart *>(widget());
        if (kind == QAccessible::Description)
            return chart->summary();
        if (kind == QAccessible::Value)
            return chart->readout();
        return QAccessibleWidget::text(kind);
    }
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
