#pragma once

#include "data/ListenerBridge.h"

namespace Ptv::Data {

/// A listener bridge owned by the object it is registered on: the object
/// deletes it when it dies or clears its listeners (a branch leaving the
/// tree for good). A tracked pointer to it then tells, without searching
/// the object's listeners, whether it still listens there. Registered on
/// one object only; whoever made it may delete it earlier.
template <int N, int M>
class OwnedListenerBridge final : public ListenerBridge<N, M>
{
public:
    bool isOwnedByObject() const override { return true; }
};

} // namespace Ptv::Data
