#include "auth/OAuthClient.h"

#include "values/Json.h"

namespace nbr {

OAuthClient OAuthClient::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"client");
    return {Json::requiredString(object, u"id"), Json::requiredString(object, u"secret")};
}

} // namespace nbr
