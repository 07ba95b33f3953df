#include "values/ProjectEntry.h"

#include "values/Hashing.h"
#include "values/Json.h"

namespace nbr {

namespace {
bool withinFallback(const ProjectEntry &entry, const QDateTime &now)
{
    if (!entry.billingFellBackAt)
        return false;
    const double elapsed = double(now.toMSecsSinceEpoch() - entry.billingFellBackAt->toMSecsSinceEpoch()) / 1000.0;
    return elapsed < ProjectEntry::fallbackRetry;
}
} // namespace

bool ProjectEntry::billsItself(const QDateTime &now) const
{
    switch (billing()) {
    case ReadBilling::project:
        return true;
    case ReadBilling::app:
        return false;
    case ReadBilling::automatic:
        break;
    }
    return !withinFallback(*this, now);
}

bool ProjectEntry::isFallenBack(const QDateTime &now) const
{
    return billing() == ReadBilling::automatic && withinFallback(*this, now);
}

QJsonObject ProjectEntry::toJson() const
{
    QJsonObject object{{QStringLiteral("projectID"), projectID}};
    Json::insertOptional(object, QStringLiteral("account"), account);
    Json::insertOptional(object, QStringLiteral("readBilling"), readBilling);
    Json::insertOptional(object, QStringLiteral("billingFellBackAt"), billingFellBackAt);
    return object;
}

ProjectEntry ProjectEntry::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"project");
    ProjectEntry entry(Json::requiredString(object, u"projectID"), Json::optionalString(object, u"account"),
        Json::optionalEnum<ReadBilling>(object, u"readBilling"));
    entry.billingFellBackAt = Json::optionalInstant(object, u"billingFellBackAt");
    return entry;
}

size_t qHash(const ProjectEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.projectID, entry.readBilling ? int(*entry.readBilling) : -1);
    seed = qHashOptional(entry.account, seed);
    return qHashOptional(entry.billingFellBackAt, seed);
}

} // namespace nbr
