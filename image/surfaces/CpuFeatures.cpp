/*
 * Asks the processor for its features with CPUID leaf 1 and caches the resulting word in an
 * atomic, where 0 means not yet computed. On other architectures the word is just 0x200.
 */
#include "image/surfaces/CpuFeatures.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Ptv::Surfaces {

namespace {

std::uint32_t queryCpuFeatures()
{
    std::uint32_t features = 0x200;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return features;
    if (edx & (1u << 23))
        features |= 0x1;
    if (edx & (1u << 25))
        features |= 0x4;
    if (edx & (1u << 26))
        features |= 0x8;
    if (ecx & (1u << 0))
        features |= 0x10;
    if (ecx & (1u << 9))
        features |= 0x20;
    if (ecx & (1u << 19))
        features |= 0x40;
    if (ecx & (1u << 29))
        features |= 0x400;
    const bool osSavesState = (ecx & (1u << 27)) != 0;
    // XGETBV is an invalid instruction unless the system has enabled it, which bit 27 reports, so
    // that bit must be tested first.
    if ((ecx & (1u << 28)) && osSavesState) {
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        if (low & 0x6)
            features |= 0x80;
    }
#endif
    return features;
}

std::atomic<std::uint32_t> knownCpuFeatures{0};

} // namespace

std::uint32_t cpuFeatures()
{
    std::uint32_t features = knownCpuFeatures.load(std::memory_order_relaxed);
    // Threads that race here compute the same word, and no other data is published through it, so
    // relaxed order is enough.
    if (features == 0) {
        features = queryCpuFeatures();
        knownCpuFeatures.store(features, std::memory_order_relaxed);
    }
    return features;
}

} // namespace Ptv::Surfaces
