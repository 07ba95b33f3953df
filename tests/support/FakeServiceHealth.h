#pragma once

#include "FakeGoogle.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nbr::test {

// Google's service-monitoring and uptime endpoints for the fake server, as strict as Google:
//   GET /v3/projects/{p}/services
//   GET /v3/projects/{p}/services/{s}/serviceLevelObjectives
//   GET /v3/projects/{p}/uptimeCheckConfigs
//   GET /v3/projects/{p}/timeSeries   with an SLO selector or an uptime metric as the filter
// It wants a bearer token, answers in pages (page tokens it issued for the same request only),
// refuses a malformed selector or filter, an aligner that does not fit the value type, a reducer
// without an aligner and an interval that is missing or reversed with Google's 400 error shape,
// answers an unknown service, objective or metric with 404, and a refused project with 403.
// Lists without entries answer {}, as Google does.
class FakeServiceHealth
{
public:
    // The latest value of each SLO selector; absent: Google has no series for it.
    struct Numbers {
        std::optional<double> compliance;
        std::optional<double> budgetFraction;
        std::optional<double> burnRate1h;
        std::optional<double> burnRate6h;
    };
    struct Objective {
        QString id;
        QString displayName;
        double goal = 0.999;
        // One of the two.
        QString rollingPeriod = QStringLiteral("2592000s");
        QString calendarPeriod;
        Numbers numbers;
    };
    struct Service {
        QString id;
        QString displayName;
        QList<Objective> objectives;
    };
    struct Check {
        QString id;
        QString displayName;
        QString host;
        QString path = QStringLiteral("/");
        QStringList regions;
    };
    // One check from one location: the fraction passed in every step, except the newest when
    // `latestPassed` says otherwise; the mean latency in every step.
    struct Cell {
        double passed = 1;
        std::optional<double> latestPassed;
        double latencyMs = 100;
    };

    void addService(const QString &project, Service service);
    void addCheck(const QString &project, Check check);
    void setCell(const QString &project, const QString &checkID, const QString &location, Cell cell);
    // Every request below the project answers 403 with this message, as Google does for a project
    // the account may not read.
    void refuse(const QString &project, const QString &message);
    // Entries (or time series) per page; Google's own pages are larger.
    void setPageSize(int size) { m_pageSize = size; }

    // The answer to a request of these endpoints, or nothing for any other path.
    std::optional<FakeResponse> answer(const RecordedRequest &request);
    // A handler for FakeGoogle: these endpoints, else Google's 404.
    FakeGoogle::Handler handler();

    // Google's JSON error: {"error": {"code", "message", "status"}}.
    static FakeResponse error(int code, const QString &status, const QString &message);

    int issuedTokens() const { return int(m_tokens.size()); }

private:
    struct Issued {
        QString request;
        qsizetype offset = 0;
    };
    struct Project {
        QList<Service> services;
        QList<Check> checks;
        QMap<std::pair<QString, QString>, Cell> cells;
        std::optional<QString> refusal;
    };
    using Items = QList<std::pair<QString, QString>>;

    FakeResponse page(const QString &key, const QJsonArray &entries, const QString &requestKey, qsizetype offset,
        const QJsonObject &extra = {});
    FakeResponse timeSeries(const QString &projectID, const Project &project, const Items &items,
        const QString &requestKey, qsizetype offset);

    QHash<QString, Project> m_projects;
    QHash<QString, Issued> m_tokens;
    int m_pageSize = 1000;
};

} // namespace nbr::test
