/*
 * Compares three numbers of the modification machinery instead of looking at the data itself;
 * outside a modification the last two are 0.
 */
#include "mvxdatacontrol/graph/ModificationStamp.h"

#include "data/ModificationContext.h"

namespace Ptv::MVXDataControl {

void ModificationStamp::take()
{
    const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current();
    m_modification = Ptv::Data::ModificationContext::lastContextNumber();
    m_context = running ? running->id() : 0;
    m_items = running ? running->items().size() : 0;
    m_taken = true;
}

bool ModificationStamp::isCurrent() const
{
    if (!m_taken)
        return false;
    const Ptv::Data::ModificationContext* running = Ptv::Data::ModificationContext::current();
    // A stamp taken after 3 recorded edits is stale at the fourth, though the modification is
    // still the same one.
    return m_modification == Ptv::Data::ModificationContext::lastContextNumber() &&
           m_context == (running ? running->id() : 0) && m_items == (running ? running->items().size() : 0);
}

} // namespace Ptv::MVXDataControl
