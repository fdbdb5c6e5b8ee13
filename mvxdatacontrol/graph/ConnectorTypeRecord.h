#pragma once

#include <cstdint>
#include <string>

namespace Ptv::MVXDataControl {

/// The type that a connector carries or accepts: value-type flags (kind 0),
/// a type name (kind 1, MDL and module nodes) or nothing known (kind 2).
struct ConnectorTypeRecord
{
    enum Kind : std::int32_t { Flags = 0, Named = 1, None = 2 };

    std::int32_t kind = None;
    std::int32_t typeFlags = 0;
    std::string typeName;

    static ConnectorTypeRecord none() { return {}; }
    static ConnectorTypeRecord fromFlags(std::int32_t flags) { return {Flags, flags, {}}; }
    /// The flags under the mask when the kind is 0, else 0.
    std::int32_t maskedFlags(std::int32_t mask) const { return kind == Flags ? (typeFlags & mask) : 0; }

    friend bool operator==(const ConnectorTypeRecord&, const ConnectorTypeRecord&) = default;
};

/// Masks of the value-type flags: the image flags (colour, greyscale) and the
/// value flags (boolean, integer and float vectors).
inline constexpr std::int32_t ImageTypeMask = 0x3;
inline constexpr std::int32_t ValueTypeMask = 0xFF4;

} // namespace Ptv::MVXDataControl
