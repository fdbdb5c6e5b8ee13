#pragma once

#include <cstdint>

#include "data/DataPointerBox.h"
#include "mvxdata/content/OutputBridging.h"

/// Uids for new items of a list (the output bindings of an instance node),
/// drawn from the process-wide `UidGenerator`.
namespace Ptv::MVXData {

/// A uid that no item of the list carries and that is not 0. The list is
/// not changed; the caller stores the uid in the new item and inserts it.
std::uint32_t generateNodeUid(const Ptv::Data::ContainerList<Content::OutputBridging>& list);

/// The same on a tracked pointer to the list, read at every scan (an empty
/// pointer counts as an empty list).
std::uint32_t generateNodeUidInBox(const Ptv::Data::DataPointerBox<Content::OutputBridgings>& list);

/// Whether an item of the list carries the uid (false for an empty pointer).
bool isNodeUidUsed(const Ptv::Data::DataPointerBox<Content::OutputBridgings>& list, std::uint32_t uid);

} // namespace Ptv::MVXData
