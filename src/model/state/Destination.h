#pragma once

#include "values/ResourceKind.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace nbr {

struct Resource;

// What the detail pane shows, and the selection text that names it. The text is what the projects'
// model keeps as its selection, what the session keeps for the next launch and what the command
// line's --select takes:
//   "<project>/<kind>/<name>"  a resource's charts (the resource's ID; the name may hold slashes)
//   "<project>"                the project's overview
//   "<project>/health"         the project's service health
//   "@all"                     the overview of every project
//   "@alerts"                  the open alerts of every project
// A plain value; texts that name none of these parse to nothing.
class Destination
{
public:
    enum class Kind { resource, project, health, allProjects, alerts };

    static Destination resource(const QString &project, ResourceKind kind, const QString &name);
    static Destination resource(const Resource &resource);
    static Destination project(const QString &project);
    static Destination health(const QString &project);
    static Destination allProjects();
    static Destination alerts();

    static std::optional<Destination> parse(QStringView text);
    // The selection text; parse(text()) gives this value back.
    QString text() const;

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }
    // The project it belongs to; empty for the pages of every project.
    const QString &project() const { return m_project; }
    // A resource's kind and name; absent and empty for the other pages.
    std::optional<ResourceKind> resourceKind() const;
    const QString &name() const { return m_name; }

    // What it is called in the window's title, before the app's name: "checkout-api — shop-prod",
    // "shop-prod", "Service health — shop-prod", "Alerts", "All projects".
    QString title() const;
    // The window's title while it is shown; "Nimbrel" alone while nothing is.
    static QString windowTitle(const std::optional<Destination> &shown);

    static const QString allProjectsText; // "@all"
    static const QString alertsText; // "@alerts"
    static const QString healthPart; // "health"

    friend bool operator==(const Destination &, const Destination &) = default;

private:
    Destination(Kind kind, QString project, ResourceKind resourceKind = ResourceKind::cloudRun, QString name = {});

    Kind m_kind;
    QString m_project;
    ResourceKind m_resourceKind;
    QString m_name;
};

} // namespace nbr
