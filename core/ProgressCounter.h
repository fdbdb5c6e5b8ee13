#pragma once

#include <QString>

#include <cstdint>

namespace Ptv::Core {

class AbstractProgressManager;

/// Opens a progress step and turns a count of processed items into at most
/// about fifty progress reports, each 1/50 of the step.
class ProgressCounter
{
public:
    ProgressCounter(std::uint64_t total, const QString& label, AbstractProgressManager* manager);

    /// Counts n more items.
    void advance(std::uint64_t n);
    /// Sets the count of processed items.
    void setCount(std::uint64_t n);

private:
    void report();

    AbstractProgressManager* manager;
    std::uint64_t step;
    std::uint64_t tick = 0;
    std::uint64_t count = 0;
};

} // namespace Ptv::Core
