/*
 * Times two plain loops, one that allocates and touches heap blocks and one that reads them back,
 * at n and at 10n blocks. The constructor does all the measuring, so the object holds finished
 * figures and print only formats them with their ratios. Each figure is the least of several runs,
 * which leaves out runs slowed by other activity.
 */
#include "bench/support/MachineBaseline.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Ptv::Bench {

namespace {

constexpr int BaselineRuns = 5;
constexpr std::size_t CacheLine = 64;
constexpr int WalkPasses = 20;

double baselineSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Allocates n blocks, writes the first line of each, frees them; the
/// least seconds of the allocating loop over the runs.
double allocateAndTouch(int n, std::size_t bytes)
{
    double best = 1e30;
    for (int run = 0; run < BaselineRuns; ++run) {
        // The table of pointers is made before the clock starts, so its own allocation is not
        // timed.
        std::vector<char*> blocks(std::size_t(n), nullptr);
        const auto start = std::chrono::steady_clock::now();
        for (char*& block : blocks) {
            block = new char[bytes];
            std::memset(block, 1, std::min(bytes, CacheLine));
        }
        best = std::min(best, baselineSecondsSince(start));
        for (char* block : blocks)
            delete[] block;
    }
    return best;
}

/// Reads one byte of each of n blocks, WalkPasses times; least seconds.
double walk(int n, std::size_t bytes)
{
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        blocks.emplace_back(new char[bytes]);
        // Writing every byte beforehand leaves only reads for the timed loop; the mask keeps the
        // values in 0..127, which fit a char of either signedness.
        std::memset(blocks.back().get(), i & 0x7f, bytes);
    }
    double best = 1e30;
    for (int run = 0; run < BaselineRuns; ++run) {
        // The volatile store makes each pass's sum observable, so the compiler cannot drop the
        // reads.
        volatile long sink = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < WalkPasses; ++pass) {
            long sum = 0;
            for (const auto& block : blocks)
                sum += block[8];
            sink = sink + sum;
        }
        best = std::min(best, baselineSecondsSince(start));
    }
    return best;
}

} // namespace

// The floor of 16 bytes keeps block[8] in walk inside the block: a request for 4 bytes is measured
// with 16.
MachineBaseline::MachineBaseline(int n, std::size_t objectBytes)
    : m_n(n)
    , m_objectBytes(std::max<std::size_t>(objectBytes, 16))
{
    m_allocateSmall = allocateAndTouch(m_n, m_objectBytes);
    m_allocateLarge = allocateAndTouch(10 * m_n, m_objectBytes);
    m_walkSmall = walk(m_n, m_objectBytes);
    m_walkLarge = walk(10 * m_n, m_objectBytes);
}

void MachineBaseline::print() const
{
    std::printf("machine baseline, %zu-byte blocks: allocate+write N=%d %.3f ms, 10N %.3f ms, ratio %.1f; "
                "read one line each N %.3f ms, 10N %.3f ms, ratio %.1f\n",
                m_objectBytes, m_n, m_allocateSmall * 1000, m_allocateLarge * 1000, allocationRatio(),
                m_walkSmall * 1000, m_walkLarge * 1000, walkRatio());
}

} // namespace Ptv::Bench
