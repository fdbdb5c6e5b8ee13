#include "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h"

#include <algorithm>

#include "core/UVTileCoordinate.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/UVSetMaterialMap.h"

namespace Ptv::MVXDataControl {

struct UVSetMaterialMapEntryController::Impl
{
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> uvTilesBridge;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> graphUrlBridge;
};

UVSetMaterialMapEntryController::UVSetMaterialMapEntryController(const EntryBox& entry)
    : m_entry(entry)
    , m_impl(std::make_unique<Impl>())
{
    m_impl->uvTilesBridge.connect([this](const Ptv::Data::DataMessage& message) { uvTilesChangedSignal(message); });
    m_impl->graphUrlBridge.connect([this](const Ptv::Data::DataMessage& message) { graphUrlChangedSignal(message); });
    if (m_entry) {
        m_entry->uvTiles.addListener(m_impl->uvTilesBridge);
        m_entry->material.mvxGraphUrl.addListener(m_impl->graphUrlBridge);
    }
}

UVSetMaterialMapEntryController::~UVSetMaterialMapEntryController()
{
    m_impl.reset();
}

bool UVSetMaterialMapEntryController::isValid() const
{
    return m_entry && m_entry->isAttachedToRoot();
}

std::string UVSetMaterialMapEntryController::getGraphUrl() const
{
    return isValid() ? m_entry->material.mvxGraphUrl.value() : std::string();
}

std::vector<Ptv::Core::UVTileCoordinate> UVSetMaterialMapEntryController::getUVTiles() const
{
    if (!isValid())
        return {};
    return Ptv::Core::UVTileCoordinate::listFromString(m_entry->uvTiles.value());
}

bool UVSetMaterialMapEntryController::hasUVTile(const Ptv::Core::UVTileCoordinate& tile) const
{
    const std::vector<Ptv::Core::UVTileCoordinate> tiles = getUVTiles();
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

UVSetMaterialMapEntryController::MapBox UVSetMaterialMapEntryController::getUVSetMaterialMap() const
{
    return MapBox(m_entry ? getParentUVSetMaterialMap(m_entry.get()) : nullptr);
}

Ptv::MVXData::Content::UVSetMaterialMap*
UVSetMaterialMapEntryController::getParentUVSetMaterialMap(Ptv::Data::BaseObject* object)
{
    for (Ptv::Data::BaseObject* current = object; current; current = current->parent()) {
        if (auto* map = dynamic_cast<Ptv::MVXData::Content::UVSetMaterialMap*>(current))
            return map;
    }
    return nullptr;
}

} // namespace Ptv::MVXDataControl
