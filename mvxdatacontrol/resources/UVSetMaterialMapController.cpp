#include "mvxdatacontrol/resources/UVSetMaterialMapController.h"

#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/SceneMaterialMapEntry.h"
#include "mvxdatacontrol/graph/OptionsByUrlMapController.h"

namespace Ptv::MVXDataControl {

struct UVSetMaterialMapController::Impl
{
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::DescendantChanged | Ptv::Data::MessageKind::ValueChanged |
                                     Ptv::Data::MessageKind::ChildrenInserted |
                                     Ptv::Data::MessageKind::ChildrenRemoved | Ptv::Data::MessageKind::ChildMoved>
        bridge;
};

UVSetMaterialMapController::UVSetMaterialMapController(const MapBox& map)
    : m_map(map)
    , m_options(std::make_unique<OptionsByUrlMapController>(
          OptionsByUrlMapController::MapBox(map ? &map->optionsByGraph : nullptr)))
    , m_impl(std::make_unique<Impl>())
{
    m_impl->bridge.connect([this](const Ptv::Data::DataMessage& message) { mapChangedSignal(message); });
    if (m_map)
        m_map->addListener(m_impl->bridge);
}

UVSetMaterialMapController::~UVSetMaterialMapController()
{
    m_impl.reset();
}

bool UVSetMaterialMapController::getSceneMaterialName(QString& name) const
{
    if (!m_map || !m_map->parent())
        return false;
    auto* entry = dynamic_cast<const Ptv::MVXData::Content::SceneMaterialMapEntry*>(m_map->parent()->parent());
    if (!entry)
        return false;
    name = QString::fromStdString(entry->sceneMaterialName.value());
    return true;
}

bool UVSetMaterialMapController::getUVSetIndex(std::uint64_t& index) const
{
    if (!m_map)
        return false;
    auto* list = dynamic_cast<const Ptv::MVXData::Content::UVSetMaterialMapList*>(m_map->parent());
    if (!list)
        return false;
    const std::int64_t position = list->indexOf(m_map.get());
    if (position < 0)
        return false;
    index = std::uint64_t(position);
    return true;
}

} // namespace Ptv::MVXDataControl
