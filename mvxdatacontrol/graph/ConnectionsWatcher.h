#pragma once

#include <cstdint>

#include "mvxdatacontrol/graph/ConnectionDataInfo.h"

namespace Ptv::Data {
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {

/// The one receiver a connections listener calls directly, before the slots
/// of its signals, with what it announces: the graph controller watching
/// the list, which then needs no signal connections of its own per list.
class ConnectionsWatcher
{
public:
    virtual void onConnectionAdded(Ptv::Data::ModificationContext& context, std::uint32_t id) = 0;
    virtual void onConnectionRemoved(Ptv::Data::ModificationContext& context, std::uint32_t id) = 0;
    virtual void onConnectionChanged(const Ptv::Data::DataMessage& message, const ConnectionDataInfo& before,
                                     const ConnectionDataInfo& after, std::uint32_t id) = 0;

protected:
    ConnectionsWatcher() = default;
    ConnectionsWatcher(const ConnectionsWatcher&) = default;
    ConnectionsWatcher& operator=(const ConnectionsWatcher&) = default;
    ~ConnectionsWatcher() = default;
};

} // namespace Ptv::MVXDataControl
