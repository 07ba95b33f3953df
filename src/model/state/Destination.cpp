#include "state/Destination.h"

#include "values/Resource.h"

namespace nbr {

const QString Destination::allProjectsText = QStringLiteral("@all");
const QString Destination::alertsText = QStringLiteral("@alerts");
const QString Destination::healthPart = QStringLiteral("health");

namespace {
const QString separator = QStringLiteral(" — ");
const QString appName = QStringLiteral("Nimbrel");
} // namespace

Destination::Destination(Kind kind, QString project, ResourceKind resourceKind, QString name)
    : m_kind(kind)
    , m_project(std::move(project))
    , m_resourceKind(resourceKind)
    , m_name(std::move(name))
{
}

Destination Destination::resource(const QString &project, ResourceKind kind, const QString &name)
{
    return {Kind::resource, project, kind, name};
}

Destination Destination::resource(const Resource &resource)
{
    return {Kind::resource, resource.project, resource.kind, resource.name};
}

Destination Destination::project(const QString &project)
{
    return {Kind::project, project};
}

Destination Destination::health(const QString &project)
{
    return {Kind::health, project};
}

Destination Destination::allProjects()
{
    return {Kind::allProjects, {}};
}

Destination Destination::alerts()
{
    return {Kind::alerts, {}};
}

std::optional<Destination> Destination::parse(QStringView text)
{
    if (text == allProjectsText)
        return allProjects();
    if (text == alertsText)
        return alerts();
    // "@" starts the names of the pages of every project only; no project ID starts with it.
    if (text.isEmpty() || text.startsWith(u'@'))
        return std::nullopt;
    const auto projectEnd = text.indexOf(u'/');
    if (projectEnd < 0)
        return project(text.toString());
    if (projectEnd == 0)
        return std::nullopt;
    const QString projectID = text.left(projectEnd).toString();
    const QStringView rest = text.mid(projectEnd + 1);
    if (rest == healthPart)
        return health(projectID);
    const auto kindEnd = rest.indexOf(u'/');
    if (kindEnd < 0)
        return std::nullopt;
    const auto kind = fromRawValue<ResourceKind>(rest.left(kindEnd));
    const QStringView name = rest.mid(kindEnd + 1);
    if (!kind || name.isEmpty())
        return std::nullopt;
    return resource(projectID, *kind, name.toString());
}

QString Destination::text() const
{
    switch (m_kind) {
    case Kind::resource:
        return m_project + u'/' + rawValue(m_resourceKind) + u'/' + m_name;
    case Kind::project:
        return m_project;
    case Kind::health:
        return m_project + u'/' + healthPart;
    case Kind::allProjects:
        return allProjectsText;
    case Kind::alerts:
        return alertsText;
    }
    return {};
}

std::optional<ResourceKind> Destination::resourceKind() const
{
    if (m_kind == Kind::resource)
        return m_resourceKind;
    return std::nullopt;
}

QString Destination::title() const
{
    switch (m_kind) {
    case Kind::resource:
        return m_name + separator + m_project;
    case Kind::project:
        return m_project;
    case Kind::health:
        return QStringLiteral("Service health") + separator + m_project;
    case Kind::allProjects:
        return QStringLiteral("All projects");
    case Kind::alerts:
        return QStringLiteral("Alerts");
    }
    return {};
}

QString Destination::windowTitle(const std::optional<Destination> &shown)
{
    return shown ? shown->title() + separator + appName : appName;
}

} // namespace nbr
