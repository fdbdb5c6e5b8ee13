#pragma once

#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Remote.h"

#include <atomic>

namespace Ptv::IRay {

/// Told the state of a bridge session by the SDK, from the SDK's thread:
/// state 1 (connected) sets both flags, state 3 (failed) sets `finished`,
/// other states are ignored. The waiting thread polls the flags.
class SessionConnectionListener : public InterfaceImplement<rsdk::IClient_session_state_callback>
{
public:
    void session_state_callback(std::int32_t state) override
    {
        if (state == 1) {
            m_connected = true;
            m_finished = true;
        } else if (state == 3) {
            m_finished = true;
        }
    }

    bool isConnected() const { return m_connected; }
    bool isFinished() const { return m_finished; }

private:
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_finished{false};
};

} // namespace Ptv::IRay
