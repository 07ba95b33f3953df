// The kept session in the cache folder: any bytes decode (perhaps to nothing), and what decodes
// survives an encode and a second decode unchanged.
#include "FuzzCheck.h"
#include "storage/SessionCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nbr::fuzz::ensureApplication();
    const auto decoded = nbr::SessionCache::decode(nbr::fuzz::bytes(data, size));
    const auto again = nbr::SessionCache::decode(decoded.encode());
    FUZZ_CHECK(again == decoded);
    for (auto it = decoded.projects.cbegin(); it != decoded.projects.cend(); ++it) {
        FUZZ_CHECK(!it->account.isEmpty());
        for (const auto &resource : it->resources)
            FUZZ_CHECK(resource.project == it.key());
    }
    return 0;
}
