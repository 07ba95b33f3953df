#include "FakeAlerting.h"

#include "net/Rfc3339.h"

#include <QJsonArray>

#include <algorithm>

namespace nbr::test {

namespace {

struct Clause {
    QString field;
    QString op;
    QString value;
};

// The list filter syntax, as far as alerts are filtered: `field op value` joined by AND. Throws
// the message Google would give for what it cannot parse.
class FilterParser
{
public:
    explicit FilterParser(const QString &text)
        : m_text(text)
    {
    }

    QList<Clause> parse()
    {
        QList<Clause> clauses;
        skipSpaces();
        if (atEnd())
            return clauses;
        while (true) {
            clauses.append(clause());
            skipSpaces();
            if (atEnd())
                return clauses;
            // AND in capitals, with space on both sides; "and" or "&&" is no operator here.
            if (!m_text.mid(m_pos).startsWith(QLatin1String("AND")) || m_pos + 3 >= m_text.size()
                || !m_text[m_pos + 3].isSpace())
                fail(QStringLiteral("expected AND"));
            m_pos += 3;
            skipSpaces();
            if (atEnd())
                fail(QStringLiteral("expected a comparison after AND"));
        }
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw QStringLiteral("Invalid filter: %1 at position %2 of \"%3\".").arg(why).arg(m_pos).arg(m_text);
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipSpaces()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    Clause clause()
    {
        Clause result;
        const auto start = m_pos;
        while (!atEnd() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_' || m_text[m_pos] == u'.'))
            ++m_pos;
        result.field = m_text.mid(start, m_pos - start);
        if (result.field.isEmpty() || !result.field[0].isLetter())
            fail(QStringLiteral("expected a field name"));
        skipSpaces();
        for (const char *op : {">=", "<=", "!=", "=", ">", "<", ":"}) {
            if (m_text.mid(m_pos).startsWith(QLatin1String(op))) {
                result.op = QLatin1String(op);
                m_pos += result.op.size();
                break;
            }
        }
        if (result.op.isEmpty())
            fail(QStringLiteral("expected a comparison operator"));
        skipSpaces();
        result.value = value();
        return result;
    }

    QString value()
    {
        if (atEnd())
            fail(QStringLiteral("expected a value"));
        if (m_text[m_pos] == u'"') {
            QString out;
            ++m_pos;
            while (!atEnd() && m_text[m_pos] != u'"') {
                if (m_text[m_pos] == u'\\') {
                    ++m_pos;
                    if (atEnd())
                        break;
                }
                out += m_text[m_pos++];
            }
            if (atEnd())
                fail(QStringLiteral("unterminated string"));
            ++m_pos;
            return out;
        }
        const auto start = m_pos;
        while (!atEnd() && (m_text[m_pos].isLetterOrNumber() || QStringLiteral("_.:+-").contains(m_text[m_pos])))
            ++m_pos;
        if (m_pos == start)
            fail(QStringLiteral("expected a value"));
        return m_text.mid(start, m_pos - start);
    }

    QString m_text;
    qsizetype m_pos = 0;
};

const QStringList states{QStringLiteral("OPEN"), QStringLiteral("CLOSED"), QStringLiteral("STATE_UNSPECIFIED")};

// Checks the clauses against the fields alerts are filtered by; throws Google's message.
void check(const QList<Clause> &clauses)
{
    for (const auto &clause : clauses) {
        if (clause.field == QLatin1String("state")) {
            if (clause.op != QLatin1String("=") && clause.op != QLatin1String("!="))
                throw QStringLiteral("Invalid filter: state takes = or !=, not %1.").arg(clause.op);
            if (!states.contains(clause.value))
                throw QStringLiteral("Invalid filter: invalid value \"%1\" for enum field state.").arg(clause.value);
        } else if (clause.field == QLatin1String("open_time") || clause.field == QLatin1String("close_time")) {
            if (clause.op == QLatin1String(":"))
                throw QStringLiteral("Invalid filter: %1 cannot be tested with \":\".").arg(clause.field);
            if (!Rfc3339::parse(clause.value))
                throw QStringLiteral("Invalid filter: \"%1\" is not a timestamp.").arg(clause.value);
        } else {
            throw QStringLiteral("Invalid filter: unknown field \"%1\".").arg(clause.field);
        }
    }
}

bool compare(const QDateTime &a, const QString &op, const QDateTime &b)
{
    if (op == QLatin1String("="))
        return a == b;
    if (op == QLatin1String("!="))
        return a != b;
    if (op == QLatin1String(">"))
        return a > b;
    if (op == QLatin1String(">="))
        return a >= b;
    if (op == QLatin1String("<"))
        return a < b;
    return a <= b;
}

bool holds(const QList<Clause> &clauses, const QJsonObject &alert)
{
    for (const auto &clause : clauses) {
        if (clause.field == QLatin1String("state")) {
            const bool equal = alert.value(QLatin1String("state")).toString() == clause.value;
            if (equal != (clause.op == QLatin1String("=")))
                return false;
        } else {
            const auto key = clause.field == QLatin1String("open_time") ? "openTime" : "closeTime";
            const auto at = Rfc3339::parse(alert.value(QLatin1String(key)).toString());
            if (!at || !compare(*at, clause.op, *Rfc3339::parse(clause.value)))
                return false;
        }
    }
    return true;
}

QList<std::pair<QString, bool>> parseOrder(const QString &text)
{
    QList<std::pair<QString, bool>> keys;
    if (text.trimmed().isEmpty())
        return keys;
    for (const auto &part : text.split(u',')) {
        const auto words = part.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words.size() > 2 || (words.size() == 2 && words[1] != QLatin1String("desc"))
            || (words[0] != QLatin1String("openTime") && words[0] != QLatin1String("closeTime")))
            throw QStringLiteral("Invalid order_by: \"%1\".").arg(text);
        keys.append({words[0], words.size() == 2});
    }
    return keys;
}

QString statusWord(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("INVALID_ARGUMENT");
    case 401:
        return QStringLiteral("UNAUTHENTICATED");
    case 403:
        return QStringLiteral("PERMISSION_DENIED");
    case 404:
        return QStringLiteral("NOT_FOUND");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

} // namespace

FakeResponse FakeAlerting::error(int status, const QString &message)
{
    const QJsonObject body{{QStringLiteral("code"), status}, {QStringLiteral("message"), message},
        {QStringLiteral("status"), statusWord(status)}};
    return FakeResponse::json({{QStringLiteral("error"), body}}, status);
}

QJsonObject FakeAlerting::resource(const QString &type, const QJsonObject &labels)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("labels"), labels}};
}

QJsonObject FakeAlerting::policy(const QString &project, const QString &id, const QString &displayName,
    const QString &severity, const QString &documentation, const QList<QJsonObject> &conditions)
{
    QJsonArray list;
    for (const auto &condition : conditions)
        list.append(condition);
    return {{QStringLiteral("name"), QStringLiteral("projects/%1/alertPolicies/%2").arg(project, id)},
        {QStringLiteral("displayName"), displayName}, {QStringLiteral("severity"), severity},
        {QStringLiteral("documentation"),
            QJsonObject{{QStringLiteral("content"), documentation},
                {QStringLiteral("mimeType"), QStringLiteral("text/markdown")}}},
        {QStringLiteral("conditions"), list}, {QStringLiteral("enabled"), true}};
}

QString FakeAlerting::open(const QString &project, const QString &id, const QJsonObject &resource,
    const QString &metricType, const QDateTime &openTime, const QString &policyID, const QString &policyName,
    const QString &severity)
{
    const QString name = QStringLiteral("projects/%1/alerts/%2").arg(project, id);
    put(project,
        {{QStringLiteral("name"), name}, {QStringLiteral("state"), QStringLiteral("OPEN")},
            {QStringLiteral("openTime"), Rfc3339::formatSeconds(openTime)}, {QStringLiteral("resource"), resource},
            {QStringLiteral("metric"), QJsonObject{{QStringLiteral("type"), metricType}}},
            {QStringLiteral("policy"),
                QJsonObject{
                    {QStringLiteral("name"), QStringLiteral("projects/%1/alertPolicies/%2").arg(project, policyID)},
                    {QStringLiteral("displayName"), policyName}, {QStringLiteral("severity"), severity}}}});
    return name;
}

void FakeAlerting::put(const QString &project, const QJsonObject &alert)
{
    auto &list = m_alerts[project];
    const QString name = alert.value(QLatin1String("name")).toString();
    list.removeIf([&](const QJsonObject &old) { return old.value(QLatin1String("name")).toString() == name; });
    list.append(alert);
}

void FakeAlerting::close(const QString &name, const QDateTime &closeTime)
{
    for (auto &list : m_alerts) {
        for (auto &alert : list) {
            if (alert.value(QLatin1String("name")).toString() != name)
                continue;
            alert.insert(QStringLiteral("state"), QStringLiteral("CLOSED"));
            alert.insert(QStringLiteral("closeTime"), Rfc3339::formatSeconds(closeTime));
        }
    }
}

void FakeAlerting::setPolicies(const QString &project, const QList<QJsonObject> &policies)
{
    m_policies.insert(project, policies);
}

void FakeAlerting::refuse(const QString &project, int status, const QString &message, const QString &collection)
{
    m_refusals.insert(project, {status, message, collection});
}

int FakeAlerting::requestCount(const QString &project) const
{
    const QByteArray prefix = "/v3/projects/" + QUrl::toPercentEncoding(project) + '/';
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
        [&](const RecordedRequest &request) { return request.path.startsWith(prefix); }));
}

FakeResponse FakeAlerting::answerOr404(const RecordedRequest &request)
{
    if (auto response = answer(request))
        return *response;
    return error(404, QStringLiteral("No fake answer for ") + QString::fromUtf8(request.path));
}

std::optional<FakeResponse> FakeAlerting::answer(const RecordedRequest &request)
{
    const auto segments = request.path.split('/');
    // "", "v3", "projects", <project>, <collection>
    if (segments.size() != 5 || segments[1] != "v3" || segments[2] != "projects"
        || (segments[4] != "alerts" && segments[4] != "alertPolicies"))
        return std::nullopt;
    m_requests.append(request);
    const QString project = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[3]));
    const QString collection = QString::fromLatin1(segments[4]);
    const bool alerts = collection == QLatin1String("alerts");

    if (request.method != "GET")
        return error(405, QStringLiteral("Method not allowed."));
    if (!request.header("Authorization").startsWith("Bearer ") || request.header("Authorization").size() <= 7)
        return error(401, QStringLiteral("Request is missing required authentication credential."));
    if (const auto refusal = m_refusals.constFind(project);
        refusal != m_refusals.cend() && (refusal->collection.isEmpty() || refusal->collection == collection))
        return error(refusal->status, refusal->message);

    QHash<QString, QString> params;
    for (const auto &item : request.query.split('&')) {
        if (item.isEmpty())
            continue;
        const auto eq = item.indexOf('=');
        QByteArray rawName = eq < 0 ? item : item.left(eq);
        QByteArray rawValue = eq < 0 ? QByteArray() : item.mid(eq + 1);
        // A "+" in a query is a space to Google; the app sends its pluses as %2B.
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(rawName.replace('+', ' ')));
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(rawValue.replace('+', ' ')));
        if (name != QLatin1String("filter") && name != QLatin1String("orderBy") && name != QLatin1String("pageSize")
            && name != QLatin1String("pageToken"))
            return error(400,
                QStringLiteral("Invalid JSON payload received. Unknown name \"%1\": Cannot bind query parameter. "
                               "Field '%1' could not be found in request message.")
                    .arg(name));
        if (params.contains(name))
            return error(400, QStringLiteral("Invalid JSON payload received. Duplicate value for \"%1\".").arg(name));
        params.insert(name, value);
    }

    QList<Clause> clauses;
    QList<std::pair<QString, bool>> order;
    int pageSize = 50;
    try {
        const QString filter = params.value(QStringLiteral("filter"));
        if (alerts) {
            clauses = FilterParser(filter).parse();
            check(clauses);
            order = parseOrder(params.value(QStringLiteral("orderBy")));
        } else if (!filter.trimmed().isEmpty() || !params.value(QStringLiteral("orderBy")).isEmpty()) {
            // The app lists every policy; this fake knows no policy filter.
            throw QStringLiteral("Invalid filter: \"%1\".").arg(filter);
        }
        if (params.contains(QStringLiteral("pageSize"))) {
            bool ok = false;
            const int asked = params.value(QStringLiteral("pageSize")).toInt(&ok);
            if (!ok)
                throw QStringLiteral("Invalid value at 'page_size' (TYPE_INT32), \"%1\"")
                    .arg(params.value(QStringLiteral("pageSize")));
            pageSize = asked <= 0 ? 50 : std::min(asked, 1000);
        }
    } catch (const QString &message) {
        return error(400, message);
    }
    pageSize = std::min(pageSize, m_pageLimit);

    int offset = 0;
    if (params.contains(QStringLiteral("pageToken")) && !params.value(QStringLiteral("pageToken")).isEmpty()) {
        const auto issued = m_tokens.constFind(params.value(QStringLiteral("pageToken")));
        // A token goes with the request it came from, word for word.
        if (issued == m_tokens.cend() || issued->project != project || issued->collection != collection
            || issued->filter != params.value(QStringLiteral("filter"))
            || issued->orderBy != params.value(QStringLiteral("orderBy")) || issued->pageSize != pageSize)
            return error(400, QStringLiteral("The page token is invalid or does not belong to this request."));
        offset = issued->offset;
    }

    QList<QJsonObject> entries;
    if (alerts) {
        for (const auto &alert : m_alerts.value(project)) {
            if (holds(clauses, alert))
                entries.append(alert);
        }
        if (order.isEmpty())
            order = {{QStringLiteral("openTime"), true}};
        std::stable_sort(entries.begin(), entries.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            for (const auto &[key, descending] : order) {
                const QString x = a.value(key).toString();
                const QString y = b.value(key).toString();
                if (x != y)
                    return descending ? x > y : x < y;
            }
            return false;
        });
    } else {
        entries = m_policies.value(project);
    }

    QJsonArray page;
    for (qsizetype i = offset; i < entries.size() && page.size() < pageSize; ++i)
        page.append(entries[i]);
    QJsonObject body;
    // Google leaves an empty list out of the answer.
    if (!page.isEmpty())
        body.insert(alerts ? QStringLiteral("alerts") : QStringLiteral("alertPolicies"), page);
    body.insert(QStringLiteral("totalSize"), int(entries.size()));
    if (offset + page.size() < entries.size()) {
        const QString token = QStringLiteral("tok") + QString::number(++m_tokenCount);
        m_tokens.insert(token,
            {project, collection, params.value(QStringLiteral("filter")), params.value(QStringLiteral("orderBy")),
                pageSize, int(offset + page.size())});
        body.insert(QStringLiteral("nextPageToken"), token);
    }
    return FakeResponse::json(body);
}

} // namespace nbr::test
