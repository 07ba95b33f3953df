// End times of points: whatever parses must format and parse back to the same second.
#include "FuzzCheck.h"
#include "net/Rfc3339.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(nbr::fuzz::bytes(data, size));
    const auto parsed = nbr::Rfc3339::parse(text);
    if (!parsed)
        return 0;
    FUZZ_CHECK(parsed->isValid());
    // RFC 3339 has four-digit years: an offset can carry a parsed instant past them (year 9999
    // at -23:59 is year 10000 in UTC), and such an instant has no text to go back to.
    const int year = parsed->toUTC().date().year();
    if (year < 1 || year > 9999)
        return 0;
    const QString formatted = nbr::Rfc3339::formatSeconds(*parsed);
    const auto again = nbr::Rfc3339::parse(formatted);
    FUZZ_CHECK(again.has_value());
    const qint64 msecs = parsed->toMSecsSinceEpoch();
    const qint64 floored = msecs / 1000 * 1000 - (msecs % 1000 < 0 ? 1000 : 0);
    FUZZ_CHECK(again->toMSecsSinceEpoch() == floored);
    FUZZ_CHECK(nbr::Rfc3339::formatSeconds(*again) == formatted);
    return 0;
}
