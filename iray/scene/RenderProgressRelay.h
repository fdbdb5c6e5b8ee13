#pragma once

#include "iray/scene/InterfaceImplement.h"
#include "iray/scene/RenderProgressListener.h"
#include "platform/rsdk/Render.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Ptv::IRay {

/// The progress callback of a scene renderer: relays the SDK's progress to
/// the listeners and tells them when a progressive run starts and ends.
///
/// Listeners are called outside the list's lock, from a copy of the list,
/// so that they may add and remove listeners (themselves included) and call
/// back into the renderer. No lock is held across a call. One thread
/// delivers at a time: a round (`progress`, `start`, `finish`) asked on
/// another thread meanwhile joins a queue, and the delivering thread
/// delivers it after its own, in the order asked (a listener is not called
/// from two threads at once, nor told of the end of a run before its
/// start). Such a call returns at once, before its listeners are called:
/// a call of the relay never waits for a listener on another thread, which
/// may be waiting for the calling thread (a report's listener waiting for
/// the thread that stops the run). A listener may start a nested round on
/// its own thread: it goes ahead. Start and finish are told once per
/// change of the running state, as the calls change it. A listener
/// removed during a round is not called once its removal has returned; a
/// removal from another thread than the one calling it waits for that call
/// to end. A listener's exception stops where the relay calls it (the SDK's
/// threads call `progress`, where nothing may leave): the round goes on to
/// the other listeners, and the relay keeps the first exception's text
/// until its renderer takes it (`takeFailure`) and ends the run as failed.
class RenderProgressRelay final : public InterfaceImplement<rsdk::IProgress_callback>
{
public:
    void progress(double value, const char* area, const char* message) override;
    void start();
    void finish();
    void add(const std::shared_ptr<RenderProgressListener>& listener);
    /// Removes every entry that holds the listener. True once no call of it
    /// is under way on another thread; false when one is that could not be
    /// waited for (that thread waits, directly or through others, for a
    /// callback under way on this one: `Ptv::Core::CallsUnderWay`). That
    /// call ends after the callback under way on this thread returns: the
    /// relay keeps the listener alive until then, and whoever removed it
    /// keeps what the listener reaches alive too.
    bool remove(RenderProgressListener* listener);
    /// Whether this thread is inside a call of one of the listeners.
    bool isCallingOnThisThread() const;
    /// The text of the first exception a listener threw since the last
    /// take, if any; taking it clears it.
    std::optional<std::string> takeFailure();

private:
    struct Entry
    {
        std::shared_ptr<RenderProgressListener> listener;
        bool removed = false;
    };

    ~RenderProgressRelay() override = default;
    using Round = std::function<void(RenderProgressListener&)>;
    /// Delivers the round, or queues it for the thread delivering; with a
    /// running state, only when it changes it.
    void deliver(std::optional<bool> running, Round round);
    /// Calls `call` on every listener of a copy of the list that is not
    /// removed by the time its turn comes.
    void callEach(const Round& call);

    bool m_started = false;
    /// The thread delivering rounds (none: the default id), and the rounds
    /// asked on other threads meanwhile.
    std::thread::id m_deliverer;
    std::deque<Round> m_queue;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::optional<std::string> m_failure;
    /// Guards the started flag, the deliverer and the queue, the list, the
    /// entries' state and the failure; never held across a call of a
    /// listener.
    mutable std::mutex m_mutex;
};

} // namespace Ptv::IRay
