#include "net/Rfc3339.h"

namespace nbr::Rfc3339 {

namespace {

class Reader
{
public:
    explicit Reader(QStringView text)
        : m_text(text)
    {
    }

    bool digits(int count, int &value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_pos >= m_text.size())
                return false;
            const char16_t c = m_text[m_pos].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
            ++m_pos;
        }
        return true;
    }

    bool literal(char16_t expected)
    {
        if (m_pos < m_text.size() && m_text[m_pos].unicode() == expected) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool oneOf(char16_t a, char16_t b) { return literal(a) || literal(b); }

    // Milliseconds of a fraction after the point; digits beyond the third are read and dropped.
    bool fraction(int &msecs)
    {
        msecs = 0;
        int count = 0;
        while (m_pos < m_text.size()) {
            const char16_t c = m_text[m_pos].unicode();
            if (c < u'0' || c > u'9')
                break;
            if (count < 3)
                msecs = msecs * 10 + (c - u'0');
            ++count;
            ++m_pos;
        }
        for (int i = count; i < 3; ++i)
            msecs *= 10;
        return count > 0;
    }

    bool atEnd() const { return m_pos == m_text.size(); }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::optional<QDateTime> parse(QStringView text)
{
    Reader r(text);
    int year, month, day, hour, minute, second, msecs = 0;
    if (!(r.digits(4, year) && r.literal(u'-') && r.digits(2, month) && r.literal(u'-') && r.digits(2, day)
            && r.oneOf(u'T', u't') && r.digits(2, hour) && r.literal(u':') && r.digits(2, minute) && r.literal(u':')
            && r.digits(2, second)))
        return std::nullopt;
    if (r.literal(u'.') && !r.fraction(msecs))
        return std::nullopt;
    int offsetSeconds = 0;
    if (!r.oneOf(u'Z', u'z')) {
        const bool plus = r.literal(u'+');
        if (!plus && !r.literal(u'-'))
            return std::nullopt;
        int offsetHours, offsetMinutes;
        if (!(r.digits(2, offsetHours) && r.literal(u':') && r.digits(2, offsetMinutes)) || offsetHours > 23
            || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (plus ? 1 : -1);
    }
    if (!r.atEnd())
        return std::nullopt;
    // A leap second (":60") is read as the second before the next minute.
    if (second == 60)
        second = 59;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, msecs))
        return std::nullopt;
    // Straight to epoch milliseconds: building QDate/QTime/QDateTime per point dominated decoding.
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + msecs, Qt::UTC);
}

QString formatSeconds(const QDateTime &instant)
{
    // Dropping the fraction moves toward the past, also before 1970 (-0.5 s is 23:59:59).
    const qint64 msecs = instant.toMSecsSinceEpoch();
    const qint64 seconds = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
    const auto whole = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return whole.toString(Qt::ISODate);
}

} // namespace nbr::Rfc3339
