#pragma once

#include "iray/scene/InterfaceImplement.h"
#include "iray/scene/RenderProgressListener.h"
#include "platform/rsdk/Render.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Ptv::IRay {

/// The progress callback of a scene renderer: relays the SDK's progress to
/// the listeners and tells them when a progressive run starts and ends.
///
/// Listeners are called outside the list's lock, from a copy of the list,
/// so that they may add and remove listeners (themselves included) and call
/// back into the renderer. No lock is held across a call. The rounds of
/// calls follow one another: a round on one thread waits for a round on
/// another to end (a listener is not called from two threads at once, nor
/// told of the end of a run before its start), while a listener may start
/// a nested round on its own thread. Where two rounds nest in opposite
/// orders on two threads (a listener of this relay starts a round of
/// another relay whose listener, on another thread, starts one of this),
/// the one whose wait would close the cycle does not wait and runs
/// alongside (`Ptv::Core::CallsUnderWay::RunningAlone`). Start and
/// finish are told once per change of the running state. A listener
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
    /// Calls `call` on every listener of a copy of the list that is not
    /// removed by the time its turn comes.
    void callEach(const std::function<void(RenderProgressListener&)>& call);

    bool m_started = false;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::optional<std::string> m_failure;
    /// Guards the started flag, the list, the entries' state and the
    /// failure; never held across a call of a listener.
    mutable std::mutex m_mutex;
};

} // namespace Ptv::IRay
