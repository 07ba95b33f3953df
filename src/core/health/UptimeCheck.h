#pragma once

#include <QString>
#include <QStringList>

namespace nbr {

// One uptime check configuration: what is checked, and from which regions.
struct UptimeCheck {
    // "projects/{project}/uptimeCheckConfigs/{id}"; the id is what its metrics call check_id.
    QString name;
    // What the user called it; the id when Google has no display name.
    QString displayName;
    // What it checks, in words: "https://shop.example.com/healthz", "tcp shop.example.com:443",
    // "gce_instance 1234", "group web-servers"; empty when Google did not say.
    QString resource;
    // The selected regions as Google names them ("USA", "EUROPE", "USA_IOWA", …); empty: every region.
    QStringList regions;

    QString id() const;
    // Whether the selected regions include a checker location (as metrics name it: "usa-iowa",
    // "eur-belgium", "apac-singapore", "sa-brazil-sao_paulo"). A region this app does not know
    // counts as including every location, so a missing answer is shown rather than hidden.
    bool checksFrom(const QString &location) const;

    friend bool operator==(const UptimeCheck &, const UptimeCheck &) = default;
};

// A checker location as people say it: "Iowa", "Belgium", "Singapore", "São Paulo"; an unknown
// location as it stands.
QString regionTitle(const QString &location);

} // namespace nbr
