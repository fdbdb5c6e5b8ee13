#pragma once

#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Remote.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Ptv::IRay {

/// Told the course of a bandwidth measurement by the SDK, from the SDK's
/// thread. The numbers are written before `measuring` drops, and read only
/// after the waiting thread saw it drop.
class BandwithCallback final : public InterfaceImplement<rsdk::IClient_measure_bandwidth_callback>
{
public:
    /// Arms the object for a measurement: measuring, every number zero.
    void arm()
    {
        m_progressValue = 0;
        m_byteCount = 0;
        m_seconds = 0.0;
        m_errorCode = 0;
        m_measuring = true;
    }

    void progress_callback(std::uint64_t value, std::uint64_t count) override
    {
        m_progressValue = value;
        m_byteCount = count;
    }
    void result_callback(std::uint64_t bytes, double seconds) override
    {
        m_byteCount = bytes;
        m_seconds = seconds;
        m_measuring = false;
    }
    void error_callback(std::int32_t code) override
    {
        m_errorCode = code;
        m_measuring = false;
    }

    bool isMeasuring() const { return m_measuring; }
    std::uint64_t getProgressValue() const { return m_progressValue; }
    std::uint64_t getByteCount() const { return m_byteCount; }
    double getSeconds() const { return m_seconds; }
    std::int32_t getErrorCode() const { return m_errorCode; }
    /// 0 for a duration of 0, else bytes × 8 / seconds, truncated.
    std::uint64_t bitsPerSecond() const
    {
        const double seconds = m_seconds;
        if (!(seconds > 0.0) || !std::isfinite(seconds))
            return 0; // no measurement (a negative or endless one counts as none)
        const double bits = static_cast<double>(m_byteCount) * 8.0 / seconds;
        return bits >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(bits);
    }

private:
    std::atomic<bool> m_measuring{false};
    std::atomic<std::uint64_t> m_progressValue{0};
    std::atomic<std::uint64_t> m_byteCount{0};
    std::atomic<double> m_seconds{0.0};
    std::atomic<std::int32_t> m_errorCode{0};
};

} // namespace Ptv::IRay
