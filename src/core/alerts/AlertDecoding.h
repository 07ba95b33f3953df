#pragma once

#include "alerts/Alert.h"
#include "alerts/AlertPolicy.h"

#include <QJsonObject>
#include <QList>

namespace nbr::AlertDecoding {

// The alerts of the pages of one alerts list, in the order Google sent them. Never fails: an
// entry without a name, or not an object, is left out; a field that is missing, of another type
// or unreadable (a time without a zone) reads as absent. `project` is the workspace's project the
// pages were read from.
QList<Alert> alerts(const QList<QJsonObject> &pages, const QString &project);
Alert alert(const QJsonObject &json, const QString &project);

// The policies of the pages of one alertPolicies list, in the order sent; the same tolerance.
QList<AlertPolicy> policies(const QList<QJsonObject> &pages);
AlertPolicy policy(const QJsonObject &json);

} // namespace nbr::AlertDecoding
