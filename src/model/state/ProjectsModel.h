#pragma once

#include "loading/SourceProvider.h"
#include "sources/DemoSource.h"
#include "storage/SessionCache.h"
#include "values/Clock.h"
#include "values/Workspace.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace nbr {

class AccountsModel;

// The projects the user added (the workspace, saved on every change), what discovery found in
// each, which resource is selected, and which source serves each project's reads.
class ProjectsModel : public SourceProvider
{
    Q_OBJECT
public:
    struct Setup {
        Clock clock;
        // Empty: the workspace lives in memory only, never read or written (the headless demo).
        QString workspacePath;
        // Off for headless pictures: the workspace is read, never written (a running instance
        // owns it).
        bool writesWorkspace = true;
        QTimeZone timeZone = QTimeZone::systemTimeZone();
        std::shared_ptr<DemoSource> demo;
        // Whose tokens real projects' reads carry.
        QPointer<AccountsModel> accounts;
        QNetworkAccessManager *network = nullptr;
        QUrl monitoring;
        // Stands in a source of its own for a project (benchmarks, tests); null or an empty
        // answer leaves the choice to the model.
        std::function<std::shared_ptr<MetricsSource>(const ProjectEntry &)> sourceFor;
    };

    static constexpr double discoveryRetrySeconds = 300;

    explicit ProjectsModel(Setup setup, QObject *parent = nullptr);

    const Workspace &workspace() const { return m_workspace; }
    void setWorkspace(Workspace workspace);
    const std::optional<QString> &workspaceWarning() const { return m_workspaceWarning; }
    void setWorkspaceWarning(std::optional<QString> warning);
    bool isSaveBlocked() const { return m_saveBlocked; }
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(std::optional<QString> selection);

    const QHash<QString, QList<Resource>> &resources() const { return m_resources; }
    const QSet<QString> &discovering() const { return m_discovering; }
    const QHash<QString, QString> &discoveryErrors() const { return m_discoveryErrors; }
    void addProject(const QString &text, const std::optional<QString> &account);
    void addDemoProject();
    // Whether the demo project is in the workspace (then nothing offers to add it).
    bool hasDemoProject() const;
    void removeProject(const QString &projectID);
    void discover(const QString &projectID);
    void rediscover(const QString &projectID);
    void setReadBilling(ReadBilling billing, const QString &projectID);
    std::optional<Resource> resource(const QString &id) const;
    // Why `id` names no resource, in one line for a report: "no resource <id>", then its
    // project's discovery error, or that the discovery has not ended, or that the project was
    // never added.
    QString whyNotFound(const QString &id) const;
    // Every saved project not yet being discovered (at start).
    void discoverAll();
    // Projects whose last discovery failed long enough ago are looked for again.
    void retryFailedDiscoveries();
    // What an earlier session found, shown until discovery refreshes it: only for projects read
    // by the same account, and the selection only when it can be shown (see isShowable).
    void showKept(const SessionCache &kept);
    // Whether a selection text names something there is to show now: a resource listed, a page of
    // a project in the workspace, or a page of every project.
    bool isShowable(const QString &selection) const;

    std::shared_ptr<MetricsSource> source(const QString &projectID) override;
    const DemoSource &demo() const { return *m_setup.demo; }

Q_SIGNALS:
    void workspaceChanged();
    void selectionChanged();
    void resourcesChanged();
    void discoveringChanged();
    void discoveryErrorsChanged();
    void workspaceWarningChanged();
    // A discovery's task is over, its outcome applied or dropped for a newer run's.
    void discoveryEnded(const QString &projectID, bool applied);

private:
    void loadWorkspace();
    // Applies an in-place change of the workspace and saves it once.
    void changeWorkspace(const std::function<void(Workspace &)> &change);
    void saveWorkspace();
    qsizetype indexOfProject(const QString &projectID) const;
    QCoro::Task<void> runDiscovery(QString projectID, quint64 run, std::shared_ptr<MetricsSource> source);
    void markBillingFallback(const QString &projectID);
    static QCoro::Task<void> reportFallback(QPointer<ProjectsModel> model, QString projectID);

    Setup m_setup;
    Workspace m_workspace;
    std::optional<QString> m_selection;
    QHash<QString, QList<Resource>> m_resources;
    QSet<QString> m_discovering;
    QHash<QString, QString> m_discoveryErrors;
    std::optional<QString> m_workspaceWarning;
    bool m_saveBlocked = false;
    QHash<QString, QDateTime> m_discoveryStarted;
    // Each discovery's number; only the newest run of a project may write its outcome.
    QHash<QString, quint64> m_discoveryRun;
    quint64 m_discoveryRuns = 0;
};

} // namespace nbr
