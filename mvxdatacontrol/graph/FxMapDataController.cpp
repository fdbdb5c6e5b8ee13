#include "mvxdatacontrol/graph/FxMapDataController.h"

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdatacontrol/graph/FxMapGraphController.h"
#include "mvxdatacontrol/graph/FxMapNodeController.h"

namespace Ptv::MVXDataControl {

struct FxMapDataController::Impl
{
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::DescendantChanged> recordBridge;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> uidBridge;
};

FxMapDataController::FxMapDataController(const FxMapDataBox& data)
    : m_data(data)
    , m_impl(std::make_unique<Impl>())
{
    if (!m_data)
        return;
    m_set = FxMapNodeController::findParametersSet(m_data->type.value());
    m_impl->recordBridge.connect([this](const Ptv::Data::DataMessage&) { changed(); });
    m_impl->uidBridge.connect([this](const Ptv::Data::DataMessage&) { uidChanged(); });
    m_data->addListener(m_impl->recordBridge);
    m_data->uid.addListener(m_impl->uidBridge);
}

FxMapDataController::~FxMapDataController()
{
    m_impl.reset();
}

FxMapDataController* FxMapDataController::fromDataBox(const FxMapDataBox& data)
{
    if (!data || !data->parent())
        return nullptr;
    auto* graph = Ptv::Data::findParent<Ptv::MVXData::Content::FxMapGraph>(data->parent());
    if (!graph)
        return nullptr;
    FxMapGraphController* controller = FxMapGraphController::fromGraphBox(FxMapGraphController::GraphBox(graph));
    if (!controller)
        return nullptr;
    for (FxMapDataController* candidate : controller->getDataControllers()) {
        if (candidate->getData().get() == data.get())
            return candidate;
    }
    return nullptr;
}

std::uint32_t FxMapDataController::getUid() const
{
    return m_data ? m_data->uid.value() : 0;
}

std::string FxMapDataController::getType() const
{
    return m_data ? m_data->type.value() : std::string();
}

} // namespace Ptv::MVXDataControl
