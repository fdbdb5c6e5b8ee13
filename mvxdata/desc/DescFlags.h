#pragma once

namespace Ptv::MVXData::Desc {

/// Bits of the `flags` words of the description records (parameters,
/// enumeration items, parameter sets, filters and function descriptions).
/// Bits that no reader interprets are carried unchanged and have no name.
enum DescFlags : int {
    /// On an image connector: its image kinds (`type` & 0x3).
    FOLLOWS_MAIN_INPUT = 0x3,
    /// The value may be inherited instead of set absolutely.
    INHERITABLE = 0x8,
    /// With an image type: the parameter is the main input of its set.
    MAIN_INPUT = 0x20,
    /// On an input connector: read by the compositing node controller.
    REPEATABLE_CONNECTOR = 0x1000,
    /// In relative mode the neutral value is 0.
    RELATIVE_OFFSET = 0x20000,
    /// In relative mode the neutral value is 1.
    RELATIVE_FACTOR = 0x40000,
    /// Left out of lists and views.
    HIDDEN = 0x80000,
    /// On a filter: left out of the listed table of the filter registry.
    UNLISTED = 0x200000,
    /// The value is chosen from the enumeration items.
    DROPDOWN = 0x400000,
    /// On an enumeration item: the default item of its list (compared as a
    /// whole word).
    DEFAULT_ITEM = 0xC00,
};

} // namespace Ptv::MVXData::Desc
