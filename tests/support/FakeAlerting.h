#pragma once

#include "FakeGoogle.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nbr::test {

// Cloud Monitoring's alerts and alertPolicies lists for the fake Google, as strict as Google:
// only GET with a bearer token; only the query parameters the lists take, each at most once; the
// list filter syntax (comparisons joined by AND; quoted or bare values) on the fields the app
// filters alerts by (state, open_time, close_time), a malformed or unknown one refused with
// Google's 400; orderBy on openTime and closeTime; pageSize coerced as Google does (50 when not
// positive, 1000 at most); page tokens only as issued, for the same request. A project can be
// made to refuse (403 without the permission, 404 where the API is not offered).
//
//   FakeAlerting alerting;
//   google.setHandler([&](const RecordedRequest &r) { return alerting.answerOr404(r); });
class FakeAlerting
{
public:
    // An open alert of `project` in Google's shape; its name is projects/<project>/alerts/<id>.
    QString open(const QString &project, const QString &id, const QJsonObject &resource, const QString &metricType,
        const QDateTime &openTime, const QString &policyID = QStringLiteral("p1"),
        const QString &policyName = QStringLiteral("Latency too high"),
        const QString &severity = QStringLiteral("CRITICAL"));
    // Any alert as Google would send it (the project is the one it is listed in).
    void put(const QString &project, const QJsonObject &alert);
    void close(const QString &name, const QDateTime &closeTime);
    void setPolicies(const QString &project, const QList<QJsonObject> &policies);
    // Every alerting request of the project (or only those of one collection, "alerts" or
    // "alertPolicies") is answered with Google's error.
    void refuse(const QString &project, int status, const QString &message, const QString &collection = {});
    void allow(const QString &project) { m_refusals.remove(project); }
    // Answers at most this many entries a page whatever the request asks (a busy project).
    void setPageLimit(int limit) { m_pageLimit = limit; }

    // The answer to an alerting request; nothing for any other path.
    std::optional<FakeResponse> answer(const RecordedRequest &request);
    FakeResponse answerOr404(const RecordedRequest &request);

    // The alerting requests received (answered or refused), in order.
    const QList<RecordedRequest> &requests() const { return m_requests; }
    int requestCount(const QString &project) const;

    static QJsonObject resource(const QString &type, const QJsonObject &labels);
    static QJsonObject policy(const QString &project, const QString &id, const QString &displayName,
        const QString &severity, const QString &documentation, const QList<QJsonObject> &conditions = {});
    // Google's error body for a status: {"error": {"code", "message", "status"}}.
    static FakeResponse error(int status, const QString &message);

private:
    struct Issued {
        QString project;
        QString collection;
        QString filter;
        QString orderBy;
        int pageSize;
        int offset;
    };
    struct Refusal {
        int status;
        QString message;
        QString collection;
    };

    QHash<QString, QList<QJsonObject>> m_alerts;
    QHash<QString, QList<QJsonObject>> m_policies;
    QHash<QString, Refusal> m_refusals;
    QHash<QString, Issued> m_tokens;
    QList<RecordedRequest> m_requests;
    int m_pageLimit = 1000;
    int m_tokenCount = 0;
};

} // namespace nbr::test
