#pragma once

#include "values/RawValue.h"

namespace nbr {

// Who pays for a project's monitoring reads.
enum class ReadBilling {
    // Bill the project; after Google refuses, read unbilled and try the project again a day later.
    automatic,
    // Always bill the project.
    project,
    // Never bill the project: reads count against the sign-in client's own project.
    app,
};

template <> struct RawValues<ReadBilling> {
    static constexpr std::array<const char *, 3> texts{"automatic", "project", "app"};
};

} // namespace nbr
