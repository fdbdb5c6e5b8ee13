#pragma once

#include <cstdint>

#include "data/BaseObject.h"
#include "data/SecuredObject.h"

namespace Ptv::Data {

class DataMessage;

/// A data listener registered on data objects. It is offered the messages
/// whose kind shares a bit with its interest, in priority order, when the
/// running modification delivers its messages.
class ListenerBase : public SecuredObject
{
public:
    ~ListenerBase() override;
    /// When true, the object it is registered on deletes it when the object
    /// dies or clears its listeners.
    virtual bool isOwnedByObject() const = 0;
    virtual ListenerPriority priority() const = 0;
    /// Message kinds the listener wants (bits of `MessageKind`).
    virtual std::int32_t interest() const = 0;
    virtual void notify(const DataMessage& message) = 0;

    /// How many listeners have died so far in the process. A listener table
    /// that held no dead entry when the count was N holds none while the
    /// count stays N, so registering needs no search for dead entries.
    static std::uint64_t deathCount();
};

} // namespace Ptv::Data
