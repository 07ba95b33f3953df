#include "values/Json.h"

#include "values/Instant.h"

namespace nbr::Json {

void fail(QStringView key, QStringView expected)
{
    throw DecodingError(QStringLiteral("“%1” must be %2.").arg(key, expected));
}

QJsonObject object(const QJsonValue &value, QStringView what)
{
    if (!value.isObject())
        fail(what, u"an object");
    return value.toObject();
}

QJsonValue required(const QJsonObject &object, QStringView key)
{
    const auto value = object.value(key);
    if (value.isUndefined())
        throw DecodingError(QStringLiteral("The member “%1” is missing.").arg(key));
    return value;
}

std::optional<QJsonValue> optional(const QJsonObject &object, QStringView key)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString string(const QJsonValue &value, QStringView key)
{
    if (!value.isString())
        fail(key, u"a text");
    return value.toString();
}

QString requiredString(const QJsonObject &object, QStringView key)
{
    return string(required(object, key), key);
}

std::optional<QString> optionalString(const QJsonObject &object, QStringView key)
{
    if (auto value = optional(object, key))
        return string(*value, key);
    return std::nullopt;
}

static double number(const QJsonValue &value, QStringView key)
{
    if (!value.isDouble())
        fail(key, u"a number");
    return value.toDouble();
}

double requiredDouble(const QJsonObject &object, QStringView key)
{
    return number(required(object, key), key);
}

std::optional<double> optionalDouble(const QJsonObject &object, QStringView key)
{
    if (auto value = optional(object, key))
        return number(*value, key);
    return std::nullopt;
}

bool requiredBool(const QJsonObject &object, QStringView key)
{
    const auto value = required(object, key);
    if (!value.isBool())
        fail(key, u"true or false");
    return value.toBool();
}

QDateTime instant(const QJsonValue &value, QStringView key)
{
    const auto result = Instant::fromReferenceSeconds(number(value, key));
    if (!result.isValid())
        fail(key, u"an instant within range");
    return result;
}

QDateTime requiredInstant(const QJsonObject &object, QStringView key)
{
    return instant(required(object, key), key);
}

std::optional<QDateTime> optionalInstant(const QJsonObject &object, QStringView key)
{
    if (auto value = optional(object, key))
        return instant(*value, key);
    return std::nullopt;
}

QJsonValue instantValue(const QDateTime &instant)
{
    return Instant::toReferenceSeconds(instant);
}

} // namespace nbr::Json
