#pragma once

#include <cstdint>
#include <unordered_set>

#include "mvxdatacontrol/data/TakenIdentifiers.h"

namespace Ptv::Data {
class BaseObject;
class ContainerListBase;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {

/// The keys of the items of one list (see `ListKeyIndex`), read from it
/// once and kept for a run of insertions made without messages, as a
/// reader fills a graph outside the tree: the unique identifier and the
/// fresh uid of each new item then cost a lookup each instead of a read of
/// every item. Its answers are those of a search through the list as long
/// as the list changes only by the items it is told of (`add`).
class ListInsertionRun
{
public:
    explicit ListInsertionRun(const Ptv::Data::ContainerListBase& list, const char* numberName = "uid");

    /// The identifiers held.
    TakenIdentifiers& identifiers() { return m_identifiers; }
    /// Whether an item holds the number.
    bool isNumberTaken(std::uint32_t number) const { return m_numbers.count(number) != 0; }
    /// Takes in the keys of an item added to the list.
    void add(const Ptv::Data::BaseObject* item);

private:
    const char* m_numberName;
    TakenIdentifiers m_identifiers;
    std::unordered_set<std::uint32_t> m_numbers;
};

} // namespace Ptv::MVXDataControl
