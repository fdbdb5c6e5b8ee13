#pragma once

#include "iray/scene/InterfaceImplement.h"
#include "iray/scene/RenderProgressListener.h"
#include "platform/rsdk/Render.h"

#include <list>
#include <memory>
#include <mutex>

namespace Ptv::IRay {

/// The progress callback of a scene renderer: relays the SDK's progress to
/// the listeners and tells them when a progressive run starts and ends.
class RenderProgressRelay final : public InterfaceImplement<rsdk::IProgress_callback>
{
public:
    void progress(double value, const char* area, const char* message) override
    {
        std::lock_guard lock(m_mutex);
        for (const auto& listener : m_listeners)
            listener->progress(value, area, message);
    }
    void start()
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return;
        m_started = true;
        for (const auto& listener : m_listeners)
            listener->renderingStarted();
    }
    void finish()
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_started = false;
        for (const auto& listener : m_listeners)
            listener->renderingFinished();
    }
    void add(const std::shared_ptr<RenderProgressListener>& listener)
    {
        std::lock_guard lock(m_mutex);
        if (listener)
            m_listeners.push_back(listener);
    }
    void remove(RenderProgressListener* listener)
    {
        std::lock_guard lock(m_mutex);
        m_listeners.remove_if([listener](const auto& held) { return held.get() == listener; });
    }

private:
    ~RenderProgressRelay() override = default;

    bool m_started = false;
    std::list<std::shared_ptr<RenderProgressListener>> m_listeners;
    std::mutex m_mutex;
};

} // namespace Ptv::IRay
