#pragma once

#include "sources/MetricsSource.h"

#include <QDateTime>
#include <QJsonObject>

namespace nbr {

class DemoSource;

// The demo's answers to list requests, in the shape Google sends, so one decoder serves both.
// Each collection the app reads has its generator here; any other answers one empty page, as
// Google does for a project that has none of that collection.
namespace DemoLists {
QList<QJsonObject> answer(
    const DemoSource &demo, const QString &project, const ListRequest &request, const QDateTime &now);
} // namespace DemoLists

} // namespace nbr
