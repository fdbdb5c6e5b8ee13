#pragma once

#include "data/ListenerBase.h"

namespace Ptv::Data {

/// Listener of priority N interested in the kinds M, not owned by the
/// objects it is registered on; messages go to `onDataMessage`.
template <int N, int M>
class ListenerSimple : public ListenerBase
{
public:
    bool isOwnedByObject() const override { return false; }
    ListenerPriority priority() const override { return N; }
    std::int32_t interest() const override { return M; }
    void notify(const DataMessage& message) override { onDataMessage(message); }

    virtual void onDataMessage(const DataMessage& message) = 0;
};

} // namespace Ptv::Data
