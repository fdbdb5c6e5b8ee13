/*
 * Reads the keys of a list's items once into two sets, which each later `add` extends without
 * going back to the list.
 */
#include "mvxdatacontrol/data/ListInsertionRun.h"

#include "data/ContainerListBase.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"

namespace Ptv::MVXDataControl {

ListInsertionRun::ListInsertionRun(const Ptv::Data::ContainerListBase& list, const char* numberName)
    : m_numberName(numberName)
{
    for (const Ptv::Data::BaseObject* item : list)
        add(item);
}

void ListInsertionRun::add(const Ptv::Data::BaseObject* item)
{
    const ListKeyIndex::Keys keys = ListKeyIndex::keysOf(item, m_numberName);
    // An item lacking a key adds none, so a missing number is not held as 0.
    if (keys.hasIdentifier)
        m_identifiers.add(keys.identifier);
    if (keys.hasNumber)
        m_numbers.insert(keys.number);
}

} // namespace Ptv::MVXDataControl
