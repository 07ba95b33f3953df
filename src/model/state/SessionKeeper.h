#pragma once

#include <QObject>
#include <QPointer>

class QTimer;

namespace nbr {

class ProjectsModel;
class TimeRangeModel;

// Keeps what this session knows for the next launch, in the cache folder (each project's
// discovered resources with the account that found them, the selection and the preset), and
// shows what the last session kept when it is made, so charts appear before discovery ends.
class SessionKeeper : public QObject
{
    Q_OBJECT
public:
    // Reads `path` at once; with `writes` off (a headless run beside a running instance) it never
    // writes it and takes only the resources and the selection from it, not the time range, which
    // such a run is told. An empty path keeps nothing.
    SessionKeeper(QString path, bool writes, ProjectsModel *projects, TimeRangeModel *time, QObject *parent = nullptr);
    // A change still waiting to be written is written now.
    ~SessionKeeper() override;

    void save();

private:
    void restore();

    QString m_path;
    bool m_writes;
    QPointer<ProjectsModel> m_projects;
    QPointer<TimeRangeModel> m_time;
    QTimer *m_pending = nullptr;
};

} // namespace nbr
