#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "data/Vec.h"

namespace Ptv::Data {

/// Colour value: a float vector (three or four components) with an optional
/// spot colour reference (book id, 0 meaning none, and the colour's id in
/// that book). Carried in typed values of colour parameters and presets.
template <typename T>
struct Color
{
    T value{};
    std::uint32_t spotColorBookId = 0;
    std::string spotColorId;

    Color() = default;
    Color(const T& components, std::uint32_t bookId = 0, std::string id = {})
        : value(components), spotColorBookId(bookId), spotColorId(std::move(id))
    {
    }

    /// Whether the colour refers to a spot colour book.
    bool hasSpotColor() const { return spotColorBookId != 0; }

    friend bool operator==(const Color& a, const Color& b)
    {
        return a.value == b.value && a.spotColorBookId == b.spotColorBookId
            && a.spotColorId == b.spotColorId;
    }
    friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }
};

using Color3 = Color<Vec<float, 3>>;
using Color4 = Color<Vec<float, 4>>;

} // namespace Ptv::Data
