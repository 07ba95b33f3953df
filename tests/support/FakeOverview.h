#pragma once

#include "FakeGoogle.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>

namespace nbr::test {

// One stored time series of the fake's project data, already aligned.
struct FakeSeries {
    QString metricType;
    QString resourceType;
    QMap<QString, QString> resourceLabels;
    QMap<QString, QString> metricLabels;
    QList<std::pair<QDateTime, double>> points;
};

// Cloud Monitoring's time-series list (GET /v3/projects/{project}/timeSeries) for the fake
// Google, as strict as Google about what it is asked: a filter of known fields, operators and
// quoting, exactly one metric type; an end time; a reducer only with an aligner and an alignment
// period of at least 60 s; group-by fields that name a label; no parameter it does not know;
// page tokens only as it issued them, for the very request they continue. Refusals come in
// Google's error shape (400, INVALID_ARGUMENT). What it answers: the stored series the filter
// selects with their points inside the interval, reduced per group of the group-by labels,
// newest point first, so many series to a page, each further page behind a token.
//
//     FakeOverview data;
//     google.setHandler(data.handler());
class FakeOverview
{
public:
    void add(const QString &project, FakeSeries series);
    // Time series per page (Google picks its own page size; a request's pageSize lowers it).
    void setPageSize(int series) { m_pageSize = series; }

    FakeResponse answer(const RecordedRequest &request);
    FakeGoogle::Handler handler()
    {
        return [this](const RecordedRequest &request) { return answer(request); };
    }

    // The message of Google's refusal of a filter, as a test may look for it.
    static FakeResponse invalidArgument(const QString &message);

private:
    struct Continuation {
        QString request; // everything but the page token
        int offset = 0;
    };

    QHash<QString, QList<FakeSeries>> m_series;
    QHash<QString, Continuation> m_tokens;
    int m_pageSize = 1000;
    int m_issued = 0;
};

} // namespace nbr::test
