#pragma once

#include <cstdint>
#include <cstring>

namespace Ptv::Surfaces::SampleAccess {

/// Reads a value of type T from pixel memory, whatever the alignment.
template <typename T>
T load(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

/// Writes a value of type T into pixel memory, whatever the alignment.
template <typename T>
void store(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

} // namespace Ptv::Surfaces::SampleAccess
