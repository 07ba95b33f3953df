#pragma once

#include "values/Resource.h"

#include <QUrl>

namespace nbr {

// The Google Cloud console page of a resource, where its address can be formed from what
// discovery knows (a Cloud SQL instance, a bucket, a consumed API); otherwise the console's list
// of that kind in the project, and the project's monitoring page for anything else.
QUrl consoleURL(const Resource &resource);

} // namespace nbr
