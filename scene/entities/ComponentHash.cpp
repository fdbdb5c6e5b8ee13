/*
 * Reduces component parameters to 64-bit hashes: leaf functions turn one value into a number, and
 * hashCombine folds such numbers into a running seed. Folding depends on order, so callers must
 * feed their fields in a fixed sequence.
 */
#include "scene/entities/ComponentHash.h"

#include <cstring>

namespace Ptv::SceneGraph {

namespace {

std::uint64_t componentHashMix(std::uint64_t x)
{
    constexpr std::uint64_t m = 0x0e9846af9b1a615dULL;
    x ^= x >> 32;
    x *= m;
    x ^= x >> 32;
    x *= m;
    x ^= x >> 28;
    return x;
}

} // namespace

std::uint64_t hashCombine(std::uint64_t seed, std::uint64_t value)
{
    return componentHashMix(seed + 0x9e3779b9ULL + value);
}

std::uint64_t hashBytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // Size 0 skips the loop and returns the starting constant.
    for (std::size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::uint64_t hashFloat(float value)
{
    // Both zeros compare equal but differ in the sign bit, so without this equal floats would hash
    // differently.
    if (value == 0.0f)
        value = 0.0f; // -0.0 hashes as +0.0
    return hashBytes(&value, sizeof value);
}

std::uint64_t hashBool(bool value)
{
    const unsigned char byte = value ? 1 : 0;
    return hashBytes(&byte, 1);
}

std::uint64_t hashPointer(const void* pointer)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    // Widened first, so eight bytes are hashed whatever the pointer size.
    std::uint64_t bytes = address;
    return hashBytes(&bytes, sizeof bytes);
}

std::uint64_t hashInt32Bytes(std::int32_t value)
{
    return hashBytes(&value, sizeof value);
}

std::uint64_t hashInt32(std::int32_t value)
{
    // -1 becomes 0xffffffffffffffff; the bits are spread only once hashCombine mixes them.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

std::uint64_t hashMatrix(const Eigen::Matrix4f& matrix)
{
    std::uint64_t h = 0;
    for (int i = 0; i < 16; ++i)
        h = hashCombine(h, hashFloat(matrix.data()[i]));
    return h;
}

std::uint64_t hashColor(const Ptv::Module::ColorRGBA& color)
{
    std::uint64_t k = hashCombine(0, hashFloat(color.r));
    k = hashCombine(k, hashFloat(color.g));
    k = hashCombine(k, hashFloat(color.b));
    k = hashCombine(0, k);
    return hashCombine(k, hashFloat(color.a));
}

} // namespace Ptv::SceneGraph
