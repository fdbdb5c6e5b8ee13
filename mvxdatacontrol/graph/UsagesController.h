#pragma once

#include <cstdint>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class Usage;
}

namespace Ptv::MVXDataControl {

class UsageController;

/// Controller of the usage list of a graph output or entry input: one
/// `UsageController` per usage, in usage order, kept in step with the list.
class UsagesController
{
public:
    using UsageList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Usage>;

    explicit UsagesController(const Ptv::Data::DataPointerBox<UsageList>& usages);
    ~UsagesController();
    UsagesController(const UsagesController&) = delete;
    UsagesController& operator=(const UsagesController&) = delete;

    const std::vector<UsageController*>& getUsageControllers() const { return m_controllers; }

    boost::signals2::signal<void(std::uint64_t)> usageInserted;
    boost::signals2::signal<void(std::uint64_t)> usageRemoved;
    boost::signals2::signal<void(std::uint64_t, std::uint64_t)> usageMoved;

private:
    void onUsagesMessage(const Ptv::Data::DataMessage& message);

    Ptv::Data::DataPointerBox<UsageList> m_usages;
    std::vector<UsageController*> m_controllers;
    Ptv::Data::ListenerBridge<5, 152> m_listener;
};

} // namespace Ptv::MVXDataControl
