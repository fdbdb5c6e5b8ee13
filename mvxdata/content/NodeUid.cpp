#include "mvxdata/content/NodeUid.h"

#include "mvxdata/content/UidGenerator.h"

namespace Ptv::MVXData {

namespace {

bool listHasUid(const Ptv::Data::ContainerList<Content::OutputBridging>& list, std::uint32_t uid)
{
    for (const Content::OutputBridging* item : list.items()) {
        if (item->uid.value() == uid)
            return true;
    }
    return false;
}

} // namespace

std::uint32_t generateNodeUid(const Ptv::Data::ContainerList<Content::OutputBridging>& list)
{
    return UidGenerator::draw([&list](std::uint32_t uid) { return listHasUid(list, uid); });
}

std::uint32_t generateNodeUidInBox(const Ptv::Data::DataPointerBox<Content::OutputBridgings>& list)
{
    return UidGenerator::draw([&list](std::uint32_t uid) { return isNodeUidUsed(list, uid); });
}

bool isNodeUidUsed(const Ptv::Data::DataPointerBox<Content::OutputBridgings>& list, std::uint32_t uid)
{
    const Content::OutputBridgings* items = list.get();
    return items && listHasUid(*items, uid);
}

} // namespace Ptv::MVXData
