#pragma once

#include "values/ResourceKind.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace nbr {

using Labels = QMap<QString, QString>;

// One discovered cloud resource. A plain value: copy it freely between threads.
struct Resource {
    ResourceKind kind = ResourceKind::cloudRun;
    QString project;
    // The name shown to the user.
    QString name;
    // What the monitoring filter compares with to select this resource's time series; usually the
    // name, for Cloud SQL the database ID "project:instance".
    QString matchValue;
    // "engine" (database engine) and "demo.incident" (demo data only).
    Labels labels;

    Resource() = default;
    Resource(ResourceKind kind, QString project, QString name, std::optional<QString> matchValue = std::nullopt,
        Labels labels = {});

    // Project ID, "/", the kind's raw value, "/", the name.
    QString id() const;
    // Subtitle under the name: the database engine's display name when known.
    std::optional<QString> detail() const;

    QJsonObject toJson() const;
    // Throws DecodingError.
    static Resource fromJson(const QJsonValue &json);

    friend bool operator==(const Resource &, const Resource &) = default;
};

size_t qHash(const Resource &resource, size_t seed = 0);

} // namespace nbr
