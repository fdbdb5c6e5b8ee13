#pragma once

#include <cstdint>
#include <vector>

#include "core/LazySignal.h"
#include "core/LifeMark.h"

#include <QList>

#include "data/ChildChangeSequence.h"
#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/graph/UsageController.h"

namespace Ptv::MVXData::Content {
class Usage;
}

namespace Ptv::MVXDataControl {

/// Controller of the usage list of a graph output or entry input: one
/// `UsageController` per usage, in usage order, kept in step with the list
/// whoever changes it and announced with the controller concerned and its
/// index; reads the list as plain records and replaces it as one undoable
/// edit ("Set usages"). A slot of an announcement may edit the list again
/// (its change follows the one announced) or destroy the controller.
class UsagesController
{
public:
    using UsageList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Usage>;
    using Usage = UsageController::UsageRecord;

    explicit UsagesController(const Ptv::Data::DataPointerBox<UsageList>& usages);
    ~UsagesController();
    UsagesController(const UsagesController&) = delete;
    UsagesController& operator=(const UsagesController&) = delete;

    const std::vector<UsageController*>& getUsageControllers() const { return m_controllers; }
    /// One record per usage controller, in order.
    QList<Usage> get() const;
    /// "Set usages": the list is emptied and one usage per record appended.
    void set(const QList<Usage>& usages);

    /// After each processed message.
    Ptv::Core::LazySignal<void()> usagesChanged;
    /// The new controller already stands at the index.
    Ptv::Core::LazySignal<void(UsageController*, std::uint64_t)> usageInserted;
    /// The controller still stands at the index; it is deleted right after.
    Ptv::Core::LazySignal<void(UsageController*, std::uint64_t)> usageRemoved;
    Ptv::Core::LazySignal<void(UsageController*, std::uint64_t, std::uint64_t)> usageMoved;

private:
    void onUsagesMessage(const Ptv::Data::DataMessage& message);
    Ptv::Data::ChildChangeSequence::Steps usageSteps();

    Ptv::Data::DataPointerBox<UsageList> m_usages;
    std::vector<UsageController*> m_controllers;
    Ptv::Data::ChildChangeSequence m_sequence;
    Ptv::Core::LifeMark m_life;
    Ptv::Data::ListenerBridge<2, 152> m_listener;
};

} // namespace Ptv::MVXDataControl
