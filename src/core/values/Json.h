#pragma once

#include "values/Error.h"
#include "values/RawValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <type_traits>

namespace nbr::Json {

// Readers for the keyed JSON coding of the model types. Optional members read as absent when
// missing or null; any other mismatch throws DecodingError naming the member.

QJsonObject object(const QJsonValue &value, QStringView what);
QJsonValue required(const QJsonObject &object, QStringView key);
// Absent when the member is missing or null.
std::optional<QJsonValue> optional(const QJsonObject &object, QStringView key);

QString requiredString(const QJsonObject &object, QStringView key);
std::optional<QString> optionalString(const QJsonObject &object, QStringView key);
double requiredDouble(const QJsonObject &object, QStringView key);
std::optional<double> optionalDouble(const QJsonObject &object, QStringView key);
bool requiredBool(const QJsonObject &object, QStringView key);
QDateTime requiredInstant(const QJsonObject &object, QStringView key);
std::optional<QDateTime> optionalInstant(const QJsonObject &object, QStringView key);

QString string(const QJsonValue &value, QStringView key);
QDateTime instant(const QJsonValue &value, QStringView key);
[[noreturn]] void fail(QStringView key, QStringView expected);

template <typename E> E enumValue(const QJsonValue &value, QStringView key)
{
    const auto text = string(value, key);
    if (auto parsed = fromRawValue<E>(text))
        return *parsed;
    throw DecodingError(QStringLiteral("“%1” is not a known value of “%2”.").arg(text, key));
}

template <typename E> E requiredEnum(const QJsonObject &object, QStringView key)
{
    return enumValue<E>(required(object, key), key);
}

template <typename E> std::optional<E> optionalEnum(const QJsonObject &object, QStringView key)
{
    if (auto value = optional(object, key))
        return enumValue<E>(*value, key);
    return std::nullopt;
}

// Writers: optional members are left out when absent; enumerations are written as their raw
// value and instants in the documents' instant form.
QJsonValue instantValue(const QDateTime &instant);
template <typename T> void insertOptional(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (!value)
        return;
    if constexpr (std::is_enum_v<T>)
        object.insert(key, rawValue(*value));
    else if constexpr (std::is_same_v<T, QDateTime>)
        object.insert(key, instantValue(*value));
    else
        object.insert(key, *value);
}

} // namespace nbr::Json
