#pragma once

#include "templates/QueryModel.h"
#include "values/Resource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>

namespace nbr {

class PanelLoad;
class SourceProvider;
class TimeRangeModel;

// The loads of one resource's panels, one per panel, owned together: what the resource view's
// cards show and what a snapshot or an export waits for. Says when the loads that are active
// have all ended, and what kept any of them from showing its data, in one wording.
class ResourceLoads : public QObject
{
    Q_OBJECT
public:
    // How long a picture or an export waits for everything it shows: long enough for a discovery
    // and a page of reads against a slow Google, short enough for a cron job to notice a hang.
    static constexpr std::chrono::milliseconds settleLimit{120'000};

    ResourceLoads(TimeRangeModel *time, SourceProvider *sources, Resource resource, QList<PanelTemplate> panels,
        QObject *parent = nullptr);

    const Resource &resource() const { return m_resource; }
    const QList<PanelLoad *> &loads() const { return m_loads; }
    // The load of the panel with that ID, or null.
    PanelLoad *load(const QString &panelID) const;
    void setAllActive(bool active);

    // Every active load has ended, with data or an error (and at least one is active).
    bool isSettled() const;

    // An active load that shows no data, or only part of it.
    struct Gap {
        const PanelLoad *load = nullptr;
        // Why, as Google or the app said it ("still loading" when it has not ended).
        QString reason;
        // What is missing is only the past window drawn for comparison.
        bool pastOnly = false;
        // Asking again later may fill it (a time-out, a server error, a load not ended yet).
        bool transient = false;
        // "<panel title>: <why>", or "<panel title> (a week ago): <why>".
        QString line() const;
    };
    QList<Gap> gaps() const;
    // One line per gap. Empty when every active load shows its data.
    QStringList problems() const;

Q_SIGNALS:
    // Any load's loading state, series or error changed.
    void changed();

private:
    const Resource m_resource;
    QList<PanelLoad *> m_loads;
};

} // namespace nbr
