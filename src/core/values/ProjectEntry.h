#pragma once

#include "values/ReadBilling.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace nbr {

// One project of the workspace.
struct ProjectEntry {
    // How long reads stay unbilled after Google refused to bill the project.
    static constexpr double fallbackRetry = 86400;

    QString projectID;
    // The signed-in account whose tokens read the project; none for the demo project.
    std::optional<QString> account;
    // None means automatic.
    std::optional<ReadBilling> readBilling;
    // When a billed read was last refused and reading fell back to unbilled reads.
    std::optional<QDateTime> billingFellBackAt;

    ProjectEntry() = default;
    explicit ProjectEntry(QString id, std::optional<QString> signedInAccount = std::nullopt,
        std::optional<ReadBilling> billing = std::nullopt)
        : projectID(std::move(id))
        , account(std::move(signedInAccount))
        , readBilling(billing)
    {
    }

    QString id() const { return projectID; }
    bool isDemo() const { return !account.has_value(); }
    ReadBilling billing() const { return readBilling.value_or(ReadBilling::automatic); }
    // Whether reads of this project name the project as the billed project.
    bool billsItself(const QDateTime &now) const;
    // Whether the project is read unbilled right now because of a recent refusal.
    bool isFallenBack(const QDateTime &now) const;

    QJsonObject toJson() const;
    // Throws DecodingError.
    static ProjectEntry fromJson(const QJsonValue &json);

    friend bool operator==(const ProjectEntry &, const ProjectEntry &) = default;
};

size_t qHash(const ProjectEntry &entry, size_t seed = 0);

} // namespace nbr
