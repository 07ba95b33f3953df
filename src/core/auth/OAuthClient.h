#pragma once

#include <QJsonObject>
#include <QString>

namespace nbr {

// The Google OAuth client (desktop-application type) through which users sign in.
struct OAuthClient {
    QString id;
    QString secret;

    bool isComplete() const { return !id.isEmpty() && !secret.isEmpty(); }

    QJsonObject toJson() const { return {{QStringLiteral("id"), id}, {QStringLiteral("secret"), secret}}; }
    static OAuthClient fromJson(const QJsonValue &json);

    friend bool operator==(const OAuthClient &, const OAuthClient &) = default;
};

inline size_t qHash(const OAuthClient &client, size_t seed = 0)
{
    return qHashMulti(seed, client.id, client.secret);
}

} // namespace nbr
