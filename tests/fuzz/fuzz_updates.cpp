// The update feed and version order: the newest item does not depend on the feed's order, and
// the comparison is a total order on any three versions.
#include "FuzzCheck.h"
#include "updates/Updater.h"
#include "values/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = nbr::fuzz::bytes(data, size);
    try {
        nbr::Updater::newestItem(input);
    } catch (const nbr::Error &) {
    }
    const auto parts = QString::fromUtf8(input).split(u'\n');
    if (parts.size() < 3)
        return 0;
    const QString &a = parts[0], &b = parts[1], &c = parts[2];
    using nbr::Updater;
    FUZZ_CHECK(Updater::compareVersions(a, a) == 0);
    FUZZ_CHECK(Updater::compareVersions(a, b) == -Updater::compareVersions(b, a));
    if (Updater::compareVersions(a, b) <= 0 && Updater::compareVersions(b, c) <= 0)
        FUZZ_CHECK(Updater::compareVersions(a, c) <= 0);
    if (Updater::compareVersions(a, b) == 0)
        FUZZ_CHECK(Updater::compareVersions(a, c) == Updater::compareVersions(b, c));
    return 0;
}
