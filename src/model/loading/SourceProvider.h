#pragma once

#include "sources/MetricsSource.h"

#include <QObject>

#include <memory>

namespace nbr {

// Which source serves a project's reads right now: the demo, Google with the project's account
// and billing, or a stand-in. Asked once per load or discovery; the answer serves it to the end.
class SourceProvider : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::shared_ptr<MetricsSource> source(const QString &projectID) = 0;
};

} // namespace nbr
