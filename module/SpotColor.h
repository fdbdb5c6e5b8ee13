#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "module/ColorRGB.h"

namespace Ptv::Module {

/// Payload of a "SpotColor" value: a named ink with its display colour.
/// Identifier 0 means the colour has no identifier.
struct SpotColor
{
    SpotColor() = default;
    SpotColor(std::uint32_t identifier, std::string name, const ColorRGB& color)
        : identifier(identifier)
        , name(std::move(name))
        , color(color)
    {
    }

    friend bool operator==(const SpotColor&, const SpotColor&) = default;

    std::uint32_t identifier = 0;
    std::string name;
    ColorRGB color;
};

} // namespace Ptv::Module
