#pragma once

#include "data/ListenerBase.h"

namespace Ptv::Data {

/// Listener of priority N interested in the kinds M, not owned by the
/// objects it is registered on; messages go to `onDataMessage`. Every
/// listener of a class derived from it has the priority N (`kPriority`).
template <int N, int M>
class ListenerSimple : public ListenerBase
{
public:
    static constexpr ListenerPriority kPriority = N;

    bool isOwnedByObject() const override { return false; }
    ListenerPriority priority() const final { return N; }
    std::int32_t interest() const override { return M; }
    void notify(const DataMessage& message) override { onDataMessage(message); }

    virtual void onDataMessage(const DataMessage& message) = 0;
};

} // namespace Ptv::Data
