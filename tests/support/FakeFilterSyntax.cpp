#include "FakeFilterSyntax.h"

#include <QRegularExpression>

namespace nbr::test::FilterSyntax {

namespace {

// A double-quoted filter string at `at`: backslash escapes a quote or a backslash. Moves `at`
// past the closing quote.
std::optional<QString> quotedAt(const QString &text, qsizetype &at)
{
    if (at >= text.size() || text[at] != u'"')
        return std::nullopt;
    QString value;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            if (i + 1 >= text.size() || (text[i + 1] != u'"' && text[i + 1] != u'\\'))
                return std::nullopt;
            value += text[++i];
        } else if (text[i] == u'"') {
            at = i + 1;
            return value;
        } else {
            value += text[i];
        }
    }
    return std::nullopt;
}

void skipSpaces(const QString &text, qsizetype &at)
{
    while (at < text.size() && text[at] == u' ')
        ++at;
}

} // namespace

std::optional<QDateTime> instant(const std::optional<QString> &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(\A\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})\z)"));
    if (!text || !form.match(*text).hasMatch())
        return std::nullopt;
    auto parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

const QSet<QString> &aligners()
{
    static const QSet<QString> names{QStringLiteral("ALIGN_NONE"), QStringLiteral("ALIGN_DELTA"),
        QStringLiteral("ALIGN_RATE"), QStringLiteral("ALIGN_INTERPOLATE"), QStringLiteral("ALIGN_NEXT_OLDER"),
        QStringLiteral("ALIGN_MIN"), QStringLiteral("ALIGN_MAX"), QStringLiteral("ALIGN_MEAN"),
        QStringLiteral("ALIGN_COUNT"), QStringLiteral("ALIGN_SUM"), QStringLiteral("ALIGN_STDDEV"),
        QStringLiteral("ALIGN_COUNT_TRUE"), QStringLiteral("ALIGN_COUNT_FALSE"), QStringLiteral("ALIGN_FRACTION_TRUE"),
        QStringLiteral("ALIGN_PERCENTILE_99"), QStringLiteral("ALIGN_PERCENTILE_95"),
        QStringLiteral("ALIGN_PERCENTILE_50"), QStringLiteral("ALIGN_PERCENTILE_05"),
        QStringLiteral("ALIGN_PERCENT_CHANGE")};
    return names;
}

const QSet<QString> &reducers()
{
    static const QSet<QString> names{QStringLiteral("REDUCE_NONE"), QStringLiteral("REDUCE_MEAN"),
        QStringLiteral("REDUCE_MIN"), QStringLiteral("REDUCE_MAX"), QStringLiteral("REDUCE_SUM"),
        QStringLiteral("REDUCE_STDDEV"), QStringLiteral("REDUCE_COUNT"), QStringLiteral("REDUCE_COUNT_TRUE"),
        QStringLiteral("REDUCE_COUNT_FALSE"), QStringLiteral("REDUCE_FRACTION_TRUE"),
        QStringLiteral("REDUCE_PERCENTILE_99"), QStringLiteral("REDUCE_PERCENTILE_95"),
        QStringLiteral("REDUCE_PERCENTILE_50"), QStringLiteral("REDUCE_PERCENTILE_05")};
    return names;
}

bool booleanOnly(const QString &aligner)
{
    return aligner == u"ALIGN_FRACTION_TRUE" || aligner == u"ALIGN_COUNT_TRUE" || aligner == u"ALIGN_COUNT_FALSE";
}

bool numericOnly(const QString &aligner)
{
    return aligner != u"ALIGN_NONE" && aligner != u"ALIGN_NEXT_OLDER" && !booleanOnly(aligner);
}

std::optional<SelectorCall> selectorCall(const QString &filter)
{
    static const QRegularExpression head(QStringLiteral(R"(\A\s*(select_slo_[a-z_]+)\()"));
    const auto match = head.match(filter);
    if (!match.hasMatch())
        return std::nullopt;
    SelectorCall call{match.captured(1), {}};
    qsizetype at = match.capturedEnd();
    while (true) {
        skipSpaces(filter, at);
        const auto argument = quotedAt(filter, at);
        if (!argument)
            return std::nullopt;
        call.arguments.append(*argument);
        skipSpaces(filter, at);
        if (at < filter.size() && filter[at] == u',') {
            ++at;
            continue;
        }
        if (at < filter.size() && filter[at] == u')') {
            ++at;
            break;
        }
        return std::nullopt;
    }
    skipSpaces(filter, at);
    if (at != filter.size())
        return std::nullopt;
    return call;
}

std::optional<QList<Clause>> metricClauses(const QString &filter)
{
    static const QRegularExpression key(
        QStringLiteral(R"(\A(metric\.type|resource\.type|(?:metric|resource)\.labels?\.[a-z_][a-z0-9_]*)\s*=\s*)"));
    QList<Clause> clauses;
    qsizetype at = 0;
    while (true) {
        skipSpaces(filter, at);
        const auto match = key.match(QStringView(filter).mid(at));
        if (!match.hasMatch())
            return std::nullopt;
        at += match.capturedLength();
        const auto value = quotedAt(filter, at);
        if (!value)
            return std::nullopt;
        QString name = match.captured(1);
        name.replace(QStringLiteral(".label."), QStringLiteral(".labels."));
        clauses.append({name, *value});
        skipSpaces(filter, at);
        if (at == filter.size())
            return clauses;
        if (!QStringView(filter).mid(at).startsWith(u"AND "))
            return std::nullopt;
        at += 4;
    }
}

} // namespace nbr::test::FilterSyntax
