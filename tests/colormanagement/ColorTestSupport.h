// Helpers of the colour management tests: a transform whose work is a
// function, an allocation counter, and byte buffers with guard bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "colormanagement/ColorSpaceTransform.h"
#include "colormanagement/GPUShaderPass.h"
#include "colormanagement/NoOpColorSpaceTransform.h"

namespace ColorTests {

/// A transform that runs a function on each call of `apply` and counts calls.
class FunctionTransform : public Ptv::ColorManagement::ColorSpaceTransform
{
public:
    using Function = std::function<void(std::uint32_t width, std::uint32_t height, std::int64_t stride, float* pixels)>;

    explicit FunctionTransform(Function function)
        : m_function(std::move(function))
    {
    }

    bool isNoOp() const override { return false; }
    void apply(std::uint32_t width, std::uint32_t height, std::int64_t stride, float* pixels) const override
    {
        ++calls;
        m_function(width, height, stride, pixels);
    }
    std::shared_ptr<const Ptv::ColorManagement::GPUShaderPass>
    buildGPUShaderPass(const Ptv::ColorManagement::GPUShaderPassDesc& desc) const override
    {
        Ptv::ColorManagement::GPUShaderPassDesc own = desc;
        return Ptv::ColorManagement::makeNoOpShaderPass(own);
    }

    mutable std::atomic<int> calls{0};

protected:
    void doPrepare(int) const override {}

private:
    Function m_function;
};

/// Every operator new and delete of the process counted (aligned forms aside).
struct AllocationCounter
{
    static std::atomic<long long> allocations;
    static std::atomic<long long> releases;
    static std::atomic<std::size_t> lastSize;
    static long long balance() { return allocations.load() - releases.load(); }
};

template <typename T>
void put(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

template <typename T>
T get(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <typename T>
std::vector<std::uint8_t> bytesOf(std::initializer_list<T> values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

template <typename T>
std::vector<T> valuesOf(const std::vector<std::uint8_t>& bytes)
{
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

inline std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline float floatOf(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace ColorTests
