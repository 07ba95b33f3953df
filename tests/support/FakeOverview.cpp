#include "FakeOverview.h"

#include "net/Rfc3339.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace nbr::test {

namespace {

const QSet<QString> knownParameters{QStringLiteral("filter"), QStringLiteral("interval.startTime"),
    QStringLiteral("interval.endTime"), QStringLiteral("view"), QStringLiteral("aggregation.alignmentPeriod"),
    QStringLiteral("aggregation.perSeriesAligner"), QStringLiteral("aggregation.crossSeriesReducer"),
    QStringLiteral("aggregation.groupByFields"), QStringLiteral("secondaryAggregation.alignmentPeriod"),
    QStringLiteral("secondaryAggregation.perSeriesAligner"), QStringLiteral("secondaryAggregation.crossSeriesReducer"),
    QStringLiteral("secondaryAggregation.groupByFields"), QStringLiteral("orderBy"), QStringLiteral("pageSize"),
    QStringLiteral("pageToken"),
    // What every Google API takes besides its own.
    QStringLiteral("alt"), QStringLiteral("fields"), QStringLiteral("prettyPrint"), QStringLiteral("quotaUser"),
    QStringLiteral("$.xgafv")};

const QSet<QString> aligners{QStringLiteral("ALIGN_NONE"), QStringLiteral("ALIGN_DELTA"), QStringLiteral("ALIGN_RATE"),
    QStringLiteral("ALIGN_INTERPOLATE"), QStringLiteral("ALIGN_NEXT_OLDER"), QStringLiteral("ALIGN_MIN"),
    QStringLiteral("ALIGN_MAX"), QStringLiteral("ALIGN_MEAN"), QStringLiteral("ALIGN_COUNT"),
    QStringLiteral("ALIGN_SUM"), QStringLiteral("ALIGN_STDDEV"), QStringLiteral("ALIGN_COUNT_TRUE"),
    QStringLiteral("ALIGN_COUNT_FALSE"), QStringLiteral("ALIGN_FRACTION_TRUE"), QStringLiteral("ALIGN_PERCENTILE_99"),
    QStringLiteral("ALIGN_PERCENTILE_95"), QStringLiteral("ALIGN_PERCENTILE_50"), QStringLiteral("ALIGN_PERCENTILE_05"),
    QStringLiteral("ALIGN_PERCENT_CHANGE")};

const QSet<QString> reducers{QStringLiteral("REDUCE_NONE"), QStringLiteral("REDUCE_MEAN"), QStringLiteral("REDUCE_MIN"),
    QStringLiteral("REDUCE_MAX"), QStringLiteral("REDUCE_SUM"), QStringLiteral("REDUCE_STDDEV"),
    QStringLiteral("REDUCE_COUNT"), QStringLiteral("REDUCE_COUNT_TRUE"), QStringLiteral("REDUCE_COUNT_FALSE"),
    QStringLiteral("REDUCE_FRACTION_TRUE"), QStringLiteral("REDUCE_PERCENTILE_99"),
    QStringLiteral("REDUCE_PERCENTILE_95"), QStringLiteral("REDUCE_PERCENTILE_50"),
    QStringLiteral("REDUCE_PERCENTILE_05")};

// A label path: "resource.label.zone" or "resource.labels.zone" (and the same under metric).
struct LabelPath {
    QString section; // "resource" or "metric"
    QString name;
};

std::optional<LabelPath> labelPath(const QString &field)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A(resource|metric)\\.labels?\\.([A-Za-z_][A-Za-z0-9_]*)\\z"));
    const auto match = pattern.match(field);
    if (!match.hasMatch())
        return std::nullopt;
    return LabelPath{match.captured(1), match.captured(2)};
}

// One comparison of a filter: field, operator, and either a quoted text, a bare number or a
// function of one quoted text (starts_with, ends_with, has_substring).
struct Clause {
    QString field;
    QString op;
    QString value;
    QString function;
};

// Reads a filter the way Cloud Monitoring does, as far as this app can write one: comparisons
// joined with AND. Anything else is a syntax error, with Google's kind of message.
class FilterReader
{
public:
    explicit FilterReader(QString text)
        : m_text(std::move(text))
    {
    }

    std::optional<QList<Clause>> read(QString &error)
    {
        QList<Clause> clauses;
        skipSpaces();
        while (true) {
            Clause clause;
            if (!readField(clause.field) || !readOperator(clause.op) || !readOperand(clause)) {
                error = QStringLiteral("Field filter had an invalid value of \"%1\": Syntax error at position %2.")
                            .arg(m_text)
                            .arg(m_at);
                return std::nullopt;
            }
            clauses.append(clause);
            skipSpaces();
            if (m_at >= m_text.size())
                return clauses;
            if (!m_text.mid(m_at).startsWith(QStringLiteral("AND ")) || m_text[m_at - 1] != u' ') {
                error = QStringLiteral("Field filter had an invalid value of \"%1\": Syntax error at position %2.")
                            .arg(m_text)
                            .arg(m_at);
                return std::nullopt;
            }
            m_at += 4;
            skipSpaces();
        }
    }

private:
    void skipSpaces()
    {
        while (m_at < m_text.size() && m_text[m_at] == u' ')
            ++m_at;
    }

    bool readField(QString &field)
    {
        const qsizetype start = m_at;
        while (
            m_at < m_text.size() && (m_text[m_at].isLetterOrNumber() || m_text[m_at] == u'_' || m_text[m_at] == u'.'))
            ++m_at;
        field = m_text.mid(start, m_at - start);
        skipSpaces();
        return !field.isEmpty() && !field.startsWith(u'.') && !field.endsWith(u'.')
            && !field.contains(QStringLiteral(".."));
    }

    bool readOperator(QString &op)
    {
        for (const char *candidate : {"!=", ">=", "<=", "=", ">", "<", ":"}) {
            const auto text = QString::fromLatin1(candidate);
            if (m_text.mid(m_at).startsWith(text)) {
                op = text;
                m_at += text.size();
                skipSpaces();
                return true;
            }
        }
        return false;
    }

    bool readQuoted(QString &value)
    {
        if (m_at >= m_text.size() || m_text[m_at] != u'"')
            return false;
        ++m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (c == u'"')
                return true;
            if (c == u'\\') {
                if (m_at >= m_text.size())
                    return false;
                value += m_text[m_at++];
                continue;
            }
            value += c;
        }
        return false; // unterminated
    }

    bool readOperand(Clause &clause)
    {
        if (m_at < m_text.size() && m_text[m_at] == u'"')
            return readQuoted(clause.value);
        const qsizetype start = m_at;
        while (
            m_at < m_text.size() && (m_text[m_at].isLetterOrNumber() || m_text[m_at] == u'_' || m_text[m_at] == u'-'))
            ++m_at;
        const QString word = m_text.mid(start, m_at - start);
        if (word.isEmpty())
            return false;
        if (m_at < m_text.size() && m_text[m_at] == u'(') {
            if (word != u"starts_with" && word != u"ends_with" && word != u"has_substring")
                return false;
            ++m_at;
            if (!readQuoted(clause.value) || m_at >= m_text.size() || m_text[m_at] != u')')
                return false;
            ++m_at;
            clause.function = word;
            return true;
        }
        // A bare operand is a number; a bare word is not a value.
        static const QRegularExpression number(QStringLiteral("\\A-?[0-9]+(\\.[0-9]+)?\\z"));
        if (!number.match(word).hasMatch())
            return false;
        clause.value = word;
        return true;
    }

    QString m_text;
    qsizetype m_at = 0;
};

bool valueMatches(const Clause &clause, const QString &actual)
{
    bool equal = actual == clause.value;
    if (clause.function == u"starts_with")
        equal = actual.startsWith(clause.value);
    else if (clause.function == u"ends_with")
        equal = actual.endsWith(clause.value);
    else if (clause.function == u"has_substring")
        equal = actual.contains(clause.value);
    return clause.op == u"!=" ? !equal : equal;
}

bool selects(const QList<Clause> &clauses, const FakeSeries &series)
{
    for (const auto &clause : clauses) {
        QString actual;
        if (clause.field == u"metric.type") {
            actual = series.metricType;
        } else if (clause.field == u"resource.type") {
            actual = series.resourceType;
        } else if (const auto path = labelPath(clause.field)) {
            const auto &labels = path->section == u"resource" ? series.resourceLabels : series.metricLabels;
            if (!labels.contains(path->name))
                return clause.op == u"!=";
            actual = labels.value(path->name);
        }
        if (!valueMatches(clause, actual))
            return false;
    }
    return true;
}

double reduce(const QString &reducer, QList<double> values)
{
    std::sort(values.begin(), values.end());
    const auto percentile = [&](double p) {
        const auto rank = qsizetype(std::ceil(p / 100 * double(values.size())));
        return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
    };
    double sum = 0;
    for (double v : values)
        sum += v;
    if (reducer == u"REDUCE_SUM")
        return sum;
    if (reducer == u"REDUCE_MAX")
        return values.constLast();
    if (reducer == u"REDUCE_MIN")
        return values.constFirst();
    if (reducer == u"REDUCE_COUNT")
        return double(values.size());
    if (reducer == u"REDUCE_PERCENTILE_50")
        return percentile(50);
    if (reducer == u"REDUCE_PERCENTILE_95")
        return percentile(95);
    if (reducer == u"REDUCE_PERCENTILE_99")
        return percentile(99);
    if (reducer == u"REDUCE_PERCENTILE_05")
        return percentile(5);
    return sum / double(values.size());
}

QJsonObject labelsObject(const QMap<QString, QString> &labels)
{
    QJsonObject object;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject toJson(const FakeSeries &series, bool withPoints)
{
    QJsonObject resource{{QStringLiteral("type"), series.resourceType}};
    if (!series.resourceLabels.isEmpty())
        resource.insert(QStringLiteral("labels"), labelsObject(series.resourceLabels));
    QJsonObject metric{{QStringLiteral("type"), series.metricType}};
    if (!series.metricLabels.isEmpty())
        metric.insert(QStringLiteral("labels"), labelsObject(series.metricLabels));
    QJsonObject object{{QStringLiteral("metric"), metric}, {QStringLiteral("resource"), resource},
        {QStringLiteral("metricKind"), QStringLiteral("GAUGE")},
        {QStringLiteral("valueType"), QStringLiteral("DOUBLE")}};
    if (!withPoints)
        return object;
    QJsonArray points;
    for (auto point = series.points.crbegin(); point != series.points.crend(); ++point) {
        const QString at = Rfc3339::formatSeconds(point->first);
        points.append(QJsonObject{{QStringLiteral("interval"),
                                      QJsonObject{{QStringLiteral("startTime"), at}, {QStringLiteral("endTime"), at}}},
            {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), point->second}}}});
    }
    object.insert(QStringLiteral("points"), points);
    return object;
}

} // namespace

void FakeOverview::add(const QString &project, FakeSeries series)
{
    std::sort(series.points.begin(), series.points.end());
    m_series[project].append(std::move(series));
}

FakeResponse FakeOverview::invalidArgument(const QString &message)
{
    const QJsonObject error{{QStringLiteral("code"), 400}, {QStringLiteral("message"), message},
        {QStringLiteral("status"), QStringLiteral("INVALID_ARGUMENT")}};
    return FakeResponse::json({{QStringLiteral("error"), error}}, 400);
}

FakeResponse FakeOverview::answer(const RecordedRequest &request)
{
    static const QRegularExpression listPath(QStringLiteral("\\A/v3/projects/([^/]+)/timeSeries\\z"));
    const auto pathMatch = listPath.match(QString::fromLatin1(request.path));
    if (request.method != "GET" || !pathMatch.hasMatch())
        return FakeResponse::googleError(404, QStringLiteral("The requested URL was not found on this server."));
    const QString project = QString::fromUtf8(QByteArray::fromPercentEncoding(pathMatch.captured(1).toLatin1()));

    // The parameters as Google binds them: each known, only groupByFields repeated.
    QMultiMap<QString, QString> items;
    QStringList order;
    for (const auto &item : request.query.split('&')) {
        if (item.isEmpty())
            continue;
        const auto eq = item.indexOf('=');
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(item.left(eq)));
        const QString value = eq < 0 ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(eq + 1)));
        if (!knownParameters.contains(name))
            return invalidArgument(QStringLiteral("Invalid JSON payload received. Unknown name \"%1\": Cannot bind "
                                                  "query parameter. Field '%1' could not be found in request message.")
                                       .arg(name));
        if (items.contains(name) && !name.endsWith(u".groupByFields"))
            return invalidArgument(
                QStringLiteral("Invalid JSON payload received. Repeated value for \"%1\".").arg(name));
        items.insert(name, value);
        if (name != u"pageToken")
            order.append(name + u'=' + value);
    }
    const QString requestKey = project + u'?' + order.join(u'&');

    int offset = 0;
    if (items.contains(QStringLiteral("pageToken"))) {
        const QString token = items.value(QStringLiteral("pageToken"));
        const auto continuation = m_tokens.constFind(token);
        if (continuation == m_tokens.cend() || continuation->request != requestKey)
            return invalidArgument(
                QStringLiteral("Field pageToken had an invalid value of \"%1\": not a token of this request.")
                    .arg(token));
        offset = continuation->offset;
    }

    const QString filterText = items.value(QStringLiteral("filter"));
    if (filterText.isEmpty())
        return invalidArgument(QStringLiteral("Field filter had an invalid value of \"\": a filter is required."));
    QString syntaxError;
    const auto clauses = FilterReader(filterText).read(syntaxError);
    if (!clauses)
        return invalidArgument(syntaxError);
    int metricTypes = 0;
    for (const auto &clause : *clauses) {
        const bool typeField = clause.field == u"metric.type" || clause.field == u"resource.type";
        if (!typeField && !labelPath(clause.field) && clause.field != u"project")
            return invalidArgument(QStringLiteral("Field filter had an invalid value of \"%1\": unknown field \"%2\".")
                                       .arg(filterText, clause.field));
        if (clause.op != u"=" && clause.op != u"!=")
            return invalidArgument(QStringLiteral("Field filter had an invalid value of \"%1\": the operator \"%2\" "
                                                  "cannot compare \"%3\".")
                                       .arg(filterText, clause.op, clause.field));
        if (clause.field == u"metric.type" && clause.op == u"=" && clause.function.isEmpty())
            ++metricTypes;
    }
    if (metricTypes != 1)
        return invalidArgument(QStringLiteral("Field filter had an invalid value of \"%1\": the filter must name "
                                              "exactly one metric type.")
                                   .arg(filterText));

    const auto end = Rfc3339::parse(items.value(QStringLiteral("interval.endTime")));
    if (!end)
        return invalidArgument(QStringLiteral("Field interval.endTime had an invalid value of \"%1\".")
                                   .arg(items.value(QStringLiteral("interval.endTime"))));
    std::optional<QDateTime> start = *end;
    if (items.contains(QStringLiteral("interval.startTime")))
        start = Rfc3339::parse(items.value(QStringLiteral("interval.startTime")));
    if (!start || *start > *end)
        return invalidArgument(QStringLiteral("Field interval.startTime had an invalid value of \"%1\".")
                                   .arg(items.value(QStringLiteral("interval.startTime"))));

    const QString view = items.value(QStringLiteral("view"), QStringLiteral("FULL"));
    if (view != u"FULL" && view != u"HEADERS")
        return invalidArgument(QStringLiteral("Field view had an invalid value of \"%1\".").arg(view));

    const QString aligner = items.value(QStringLiteral("aggregation.perSeriesAligner"));
    const QString reducer = items.value(QStringLiteral("aggregation.crossSeriesReducer"));
    const QString period = items.value(QStringLiteral("aggregation.alignmentPeriod"));
    if (!aligner.isEmpty() && !aligners.contains(aligner))
        return invalidArgument(
            QStringLiteral("Field aggregation.perSeriesAligner had an invalid value of \"%1\".").arg(aligner));
    if (!reducer.isEmpty() && !reducers.contains(reducer))
        return invalidArgument(
            QStringLiteral("Field aggregation.crossSeriesReducer had an invalid value of \"%1\".").arg(reducer));
    if (!period.isEmpty()) {
        static const QRegularExpression duration(QStringLiteral("\\A([0-9]+)(\\.[0-9]{1,9})?s\\z"));
        const auto match = duration.match(period);
        if (!match.hasMatch())
            return invalidArgument(
                QStringLiteral("Field aggregation.alignmentPeriod had an invalid value of \"%1\".").arg(period));
        if (match.captured(1).toLongLong() < 60)
            return invalidArgument(QStringLiteral("The alignment period must be at least 60 seconds."));
    }
    const bool aligns = !aligner.isEmpty() && aligner != u"ALIGN_NONE";
    if (aligns && period.isEmpty())
        return invalidArgument(QStringLiteral("The alignment period is required when an aligner is given."));
    const bool reduces = !reducer.isEmpty() && reducer != u"REDUCE_NONE";
    if (reduces && (!aligns || period.isEmpty()))
        return invalidArgument(
            QStringLiteral("A cross-series reducer needs a per-series aligner and an alignment period."));

    QList<LabelPath> groupBy;
    for (const auto &field : items.values(QStringLiteral("aggregation.groupByFields"))) {
        const auto path = labelPath(field);
        if (!path && field != u"resource.type" && field != u"metric.type")
            return invalidArgument(
                QStringLiteral("Field aggregation.groupByFields had an invalid value of \"%1\".").arg(field));
        if (path)
            groupBy.append(*path);
    }

    int pageSize = m_pageSize;
    if (items.contains(QStringLiteral("pageSize"))) {
        bool ok = false;
        const int asked = items.value(QStringLiteral("pageSize")).toInt(&ok);
        if (!ok || asked <= 0)
            return invalidArgument(QStringLiteral("Field pageSize had an invalid value."));
        pageSize = std::min(pageSize, asked);
    }

    // Select, cut to the interval, and reduce per group.
    QList<FakeSeries> selected;
    for (const auto &series : m_series.value(project)) {
        if (!selects(*clauses, series))
            continue;
        FakeSeries inside = series;
        inside.points.clear();
        for (const auto &point : series.points) {
            if (point.first >= *start && point.first <= *end)
                inside.points.append(point);
        }
        if (!inside.points.isEmpty())
            selected.append(std::move(inside));
    }
    QList<FakeSeries> answered;
    if (!reduces) {
        answered = selected;
    } else {
        std::map<QStringList, FakeSeries> groups;
        std::map<QStringList, std::map<QDateTime, QList<double>>> values;
        for (const auto &series : selected) {
            FakeSeries key{series.metricType, series.resourceType, {}, {}, {}};
            QStringList groupKey{series.resourceType};
            for (const auto &path : groupBy) {
                const auto &labels = path.section == u"resource" ? series.resourceLabels : series.metricLabels;
                auto &into = path.section == u"resource" ? key.resourceLabels : key.metricLabels;
                into.insert(path.name, labels.value(path.name));
                groupKey.append(labels.value(path.name));
            }
            groups.emplace(groupKey, key);
            for (const auto &[at, value] : series.points)
                values[groupKey][at].append(value);
        }
        for (auto &[groupKey, group] : groups) {
            for (const auto &[at, list] : values[groupKey])
                group.points.append({at, reduce(reducer, list)});
            answered.append(group);
        }
    }

    QJsonArray page;
    for (int i = offset; i < answered.size() && i < offset + pageSize; ++i)
        page.append(toJson(answered[i], view == u"FULL"));
    QJsonObject body;
    if (!page.isEmpty())
        body.insert(QStringLiteral("timeSeries"), page);
    if (offset + pageSize < answered.size()) {
        const QString token = QStringLiteral("page-%1").arg(++m_issued);
        m_tokens.insert(token, {requestKey, offset + pageSize});
        body.insert(QStringLiteral("nextPageToken"), token);
    }
    return FakeResponse::json(body);
}

} // namespace nbr::test
