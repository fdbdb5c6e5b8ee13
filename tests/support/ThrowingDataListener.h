// A data listener that throws, for the frames whose edit a listener's
// exception takes back.
#pragma once

#include <functional>
#include <stdexcept>

#include "data/DataMessage.h"
#include "data/ListenerSimple.h"

namespace TestSupport {

/// Hears every kind of message, after the other listeners of its object
/// (the last priority), and throws on the first one it hears while armed
/// (then no more), after calling `beforeThrowing` (when set).
class ThrowingDataListener
    : public Ptv::Data::ListenerSimple<9, Ptv::Data::MessageKind::OwnChanges | Ptv::Data::MessageKind::DescendantChanged
                                              | Ptv::Data::MessageKind::AboutToBeDeleted>
{
public:
    void onDataMessage(const Ptv::Data::DataMessage&) override
    {
        if (!armed)
            return;
        armed = false;
        if (beforeThrowing)
            beforeThrowing();
        ++thrown;
        throw std::runtime_error("a listener refused the change");
    }

    std::function<void()> beforeThrowing;
    bool armed = true;
    int thrown = 0;
};

} // namespace TestSupport
