#pragma once

// The hash steps of the scene graph's entities and their components: the
// 64-bit combine step of boost::hash_combine and FNV-1a-64 leaf hashes of
// floats, integers, booleans, pointers, matrices and colours. Values are
// stable within one run only (pointers and Qt's string hash enter them).

#include <cstddef>
#include <cstdint>

#include <Eigen/Core>

#include "module/ColorRGBA.h"

namespace Ptv::SceneGraph {

/// mix(seed + 0x9e3779b9 + value), mix being the 64-bit finaliser of
/// boost::hash_combine.
std::uint64_t hashCombine(std::uint64_t seed, std::uint64_t value);
/// FNV-1a-64 of the bytes.
std::uint64_t hashBytes(const void* data, std::size_t size);
/// FNV-1a-64 of the float's four bytes, -0.0 taken as +0.0 (a NaN hashes
/// by its bit pattern).
std::uint64_t hashFloat(float value);
/// FNV-1a-64 of the one byte 0 or 1.
std::uint64_t hashBool(bool value);
/// FNV-1a-64 of the eight bytes of the address.
std::uint64_t hashPointer(const void* pointer);
/// FNV-1a-64 of the four bytes.
std::uint64_t hashInt32Bytes(std::int32_t value);
/// The value sign-extended to 64 bits.
std::uint64_t hashInt32(std::int32_t value);
/// The sixteen float hashes combined in storage order (column by column).
std::uint64_t hashMatrix(const Eigen::Matrix4f& matrix);
/// k = combine over red, green, blue; then combine(combine(0, k), alpha).
std::uint64_t hashColor(const Ptv::Module::ColorRGBA& color);

} // namespace Ptv::SceneGraph
