#include "loading/ResourceLoads.h"

#include "loading/PanelLoad.h"

namespace nbr {

ResourceLoads::ResourceLoads(
    TimeRangeModel *time, SourceProvider *sources, Resource resource, QList<PanelTemplate> panels, QObject *parent)
    : QObject(parent)
    , m_resource(std::move(resource))
{
    for (auto &panel : panels) {
        auto *load = new PanelLoad(time, sources, m_resource, std::move(panel), this);
        connect(load, &PanelLoad::changed, this, &ResourceLoads::changed);
        m_loads.append(load);
    }
}

PanelLoad *ResourceLoads::load(const QString &panelID) const
{
    for (auto *load : m_loads) {
        if (load->panel().id == panelID)
            return load;
    }
    return nullptr;
}

void ResourceLoads::setAllActive(bool active)
{
    for (auto *load : std::as_const(m_loads))
        load->setActive(active);
}

bool ResourceLoads::isSettled() const
{
    int active = 0;
    for (const auto *load : m_loads) {
        if (!load->isActive())
            continue;
        ++active;
        if (!load->isSettled())
            return false;
    }
    return active > 0;
}

QString ResourceLoads::Gap::line() const
{
    QString title = load->panel().title;
    if (pastOnly && load->lastFetch())
        title += QStringLiteral(" (") + nbr::title(load->lastFetch()->comparison).toLower() + u')';
    return title + QStringLiteral(": ") + reason;
}

QList<ResourceLoads::Gap> ResourceLoads::gaps() const
{
    QList<Gap> found;
    for (const auto *load : m_loads) {
        if (!load->isActive())
            continue;
        if (!load->isSettled())
            found.append({load, QStringLiteral("still loading"), false, true});
        else if (load->error())
            found.append({load, *load->error(), false, load->isErrorTransient()});
        else if (load->pastError() && load->lastFetch())
            found.append({load, *load->pastError(), true, load->isPastErrorTransient()});
    }
    return found;
}

QStringList ResourceLoads::problems() const
{
    QStringList found;
    for (const auto &gap : gaps())
        found.append(gap.line());
    return found;
}

} // namespace nbr
