#pragma once

#include <QString>

namespace Ptv::MVXData::Desc::Type {

/// Value types of the node library. Each type is one bit, so the set of
/// types an input accepts or an output may take is a mask of the same bits.
/// The order of the enumerators is part of the definition: messages name
/// the bits of a mask in this ascending order.
enum TypeEnum : int {
    NO_TYPE = 0,
    COLOR = 0x1,
    GRAYSCALE = 0x2,
    BOOLEAN = 0x4,
    INTEGER1 = 0x10,
    INTEGER2 = 0x20,
    INTEGER3 = 0x40,
    INTEGER4 = 0x80,
    FLOAT1 = 0x100,
    FLOAT2 = 0x200,
    FLOAT3 = 0x400,
    FLOAT4 = 0x800,
    FXMAP_PARAMETER = 0x1000,
    STRING = 0x4000,
    PATH = 0x8000,
    VOID = 0x10000,
    TEMPLATE1 = 0x20000,
};

/// Masks that recur in the node library.
inline constexpr int IMAGE_TYPES = COLOR | GRAYSCALE;                               // 0x3
inline constexpr int INTEGER_TYPES = INTEGER1 | INTEGER2 | INTEGER3 | INTEGER4;     // 0xF0
inline constexpr int FLOAT_TYPES = FLOAT1 | FLOAT2 | FLOAT3 | FLOAT4;               // 0xF00
inline constexpr int NUMERIC_TYPES = INTEGER_TYPES | FLOAT_TYPES;                   // 0xFF0
inline constexpr int VALUE_TYPES = BOOLEAN | NUMERIC_TYPES;                         // 0xFF4
inline constexpr int VARIABLE_TYPES = VALUE_TYPES | STRING | PATH;                  // 0xCFF4
inline constexpr int NON_IMAGE_TYPES = VARIABLE_TYPES | VOID;                       // 0x1CFF4
inline constexpr int ANY_IMAGE_OR_VALUE = IMAGE_TYPES | VALUE_TYPES | STRING;       // 0x4FF7
inline constexpr int COLOR_OR_GRAYSCALE_VALUE = FLOAT1 | FLOAT4;                    // 0x900

/// Upper-case name of a single type ("COLOR", "INTEGER1", ...); "Unknown
/// type" for 0, for the types without such a name and for every mask.
/// Not translated.
QString toString(int type);

/// Display name of a single type ("Color", "Integer", "Float2", "no type"
/// for 0 ...), translated in the context "Ptv::MVXData::Desc::Type"; the
/// translation of "Unknown type" for every other value, masks included.
QString getDisplayName(int type);

} // namespace Ptv::MVXData::Desc::Type
