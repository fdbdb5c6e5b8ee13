// A row of the listener-action table (EmitterRowSlotEdits.h) for an
// emitter of the data controllers whose delivery point is a `LazySignal`
// member, over a fresh emitter the point owns (and a listener may drop).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <boost/signals2/connection.hpp>

#include "support/EmitterRowSlotEdits.h"

namespace MVXTest {

/// A delivery point that is a `LazySignal` of an object the point owns;
/// the steps get the emitter and the number of the call.
template <typename Emitter, typename SignalOf>
class LazySignalPoint : public TestSupport::EmitterPoint
{
public:
    using Step = std::function<void(Emitter&, int)>;

    LazySignalPoint(std::unique_ptr<Emitter> emitter, SignalOf signalOf, Step reach, Step later)
        : m_emitter(std::move(emitter))
        , m_signalOf(std::move(signalOf))
        , m_reach(std::move(reach))
        , m_later(std::move(later))
    {
        drop = [this] { m_emitter.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_signalOf(*m_emitter).connect([heard](auto&&...) { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override { m_reach(*m_emitter, ++m_calls); }
    void later() override { (m_later ? m_later : m_reach)(*m_emitter, ++m_calls); }

private:
    std::unique_ptr<Emitter> m_emitter;
    SignalOf m_signalOf;
    Step m_reach;
    Step m_later;
    int m_calls = 0;
};

/// A row over a fresh `Emitter`, made ready by `prepare` (when given)
/// before any listener is connected.
template <typename Emitter, typename SignalOf>
TestSupport::EmitterRow lazySignalRow(const char* name, SignalOf signalOf,
                                      std::function<void(Emitter&, int)> reach,
                                      std::function<void(Emitter&, int)> later = {},
                                      std::function<void(Emitter&)> prepare = {})
{
    return {name, [signalOf, reach, later, prepare] {
                auto emitter = std::make_unique<Emitter>();
                if (prepare)
                    prepare(*emitter);
                return std::make_unique<LazySignalPoint<Emitter, SignalOf>>(std::move(emitter), signalOf, reach,
                                                                            later);
            }};
}

} // namespace MVXTest
