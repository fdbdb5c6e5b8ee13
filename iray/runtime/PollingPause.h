#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace Ptv::IRay {

/// How a polling wait of the renderer layer pauses between two looks: the
/// default sleeps for the step; tests hand in one that does not sleep.
/// Each user says whether its limits count pauses or time.
using PollingPause = std::function<void(std::chrono::milliseconds step)>;

/// The pause that sleeps for the step.
inline PollingPause sleepingPause()
{
    return [](std::chrono::milliseconds step) { std::this_thread::sleep_for(step); };
}

} // namespace Ptv::IRay
