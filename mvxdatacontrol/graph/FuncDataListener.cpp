/*
 * Forwards the messages of one data object to the dataChanged signal through a bridge, dropping
 * those that carry AboutToBeDeleted.
 */
#include "mvxdatacontrol/graph/FuncDataListener.h"

#include "data/DataMessage.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXDataControl {

struct FuncDataListener::Impl
{
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::DescendantChanged> bridge;
};

FuncDataListener::FuncDataListener(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->bridge.connect([this](const Ptv::Data::DataMessage& message) {
        // The object's own deletion is not a change of its data.
        if (message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
            return;
        dataChanged();
    });
    if (object)
        object->addListener(m_impl->bridge);
}

FuncDataListener::~FuncDataListener()
{
    dataChanged();
    // The bridge's callback captures this, so the bridge goes while dataChanged is still a live
    // member.
    m_impl.reset();
}

} // namespace Ptv::MVXDataControl
