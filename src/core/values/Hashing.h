#pragma once

#include <QHashFunctions>

#include <optional>

namespace nbr {

// Hashes an optional so that "absent" and "present with a default value" differ.
template <typename T> size_t qHashOptional(const std::optional<T> &value, size_t seed)
{
    using ::qHash;
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace nbr
