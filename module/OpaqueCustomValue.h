#pragma once

#include <string>

namespace Ptv::Module {

/// Payload of a custom value whose type is known by name only: the text it
/// was read from, kept as it is and written back unchanged.
struct OpaqueCustomValue
{
    friend bool operator==(const OpaqueCustomValue&, const OpaqueCustomValue&) = default;

    std::string text;
};

} // namespace Ptv::Module
