#pragma once

#include <cstdint>

#include <boost/signals2/connection.hpp>
#include "core/LazySignal.h"
#include "core/LifeMark.h"
#include <boost/signals2/trackable.hpp>

namespace Ptv::MVXDataControl {

class FuncDataListener;

/// Base of the typed modifiers of a function node's data: a change signal,
/// and the relay of one followed `FuncDataListener`'s notifications as that
/// signal.
class BaseFuncDataModifier : public boost::signals2::trackable
{
public:
    BaseFuncDataModifier();
    /// Stops following its listener (emitting `valueChanged` once when it
    /// followed one).
    virtual ~BaseFuncDataModifier();
    BaseFuncDataModifier(const BaseFuncDataModifier&) = delete;
    BaseFuncDataModifier& operator=(const BaseFuncDataModifier&) = delete;

    /// Sets the node's value back to the default of its kind; implemented by
    /// each typed modifier. True when an edit was made.
    virtual bool resetToDefault() = 0;

    /// Follows another listener (or none): emits `valueChanged` when it
    /// leaves one and again when it joins one; nothing when it already
    /// follows that listener, nothing more when a slot of the first
    /// announcement destroyed the modifier or set a listener again (the
    /// newer call stands).
    void setFuncDataListener(FuncDataListener* listener);
    FuncDataListener* getFuncDataListener() const { return m_listener; }

    Ptv::Core::LazySignal<void()> valueChanged;

private:
    FuncDataListener* m_listener = nullptr;
    boost::signals2::connection m_connection;
    /// Calls of `setFuncDataListener` begun so far.
    std::uint64_t m_calls = 0;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
