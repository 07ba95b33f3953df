#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace nbr {

// Enumerations whose cases have fixed text forms (shown in files, URLs and requests) specialise
// RawValues with one text per case, in case order. The functions below then give every such
// enumeration the same conversion, decoding and iteration.
template <typename E> struct RawValues;

template <typename E> QString rawValue(E value)
{
    return QString::fromLatin1(RawValues<E>::texts[static_cast<std::size_t>(value)]);
}

template <typename E> std::optional<E> fromRawValue(QStringView text)
{
    const auto &texts = RawValues<E>::texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (text == QLatin1String(texts[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <typename E> constexpr auto allCases()
{
    constexpr auto count = RawValues<E>::texts.size();
    std::array<E, count> cases{};
    for (std::size_t i = 0; i < count; ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

} // namespace nbr
