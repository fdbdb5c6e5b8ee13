/*
 * Gives each invalidation pass its id, times it while it lives, and decides whether a shown object
 * is touched by the pass's origin. A pass opened anew picks its id, reads the preference and
 * starts the profiler; a derived pass copies the first two and is not timed, so a measurement is
 * begun and ended once.
 */
#include "mvxdatacontrol/graph/InvalidationContext.h"

#include <optional>

#include "core/ComponentsTable.h"
#include "core/Profiler.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/GraphSettings.h"
#include "mvxdatacontrol/graph/InvalidationBatch.h"
#include "mvxdatacontrol/graph/SettingsComponent.h"

namespace Ptv::MVXDataControl {

// A running batch wins over a running modification: if the batch holds 41 and a modification
// numbered 45 runs inside it, passes still get 41. A new number is drawn when neither runs.
std::uint64_t InvalidationContext::nextId()
{
    // The passes of a bulk edit share one id, as those of one modification.
    if (const std::optional<std::uint64_t> batch = InvalidationBatch::passId())
        return *batch;
    const auto [id, running] = Ptv::Data::ModificationContext::currentModificationId();
    return running ? id : Ptv::Data::ModificationContext::drawModificationNumber();
}

bool InvalidationContext::readInContextEdition()
{
    // The component is looked for first, so the preference is not read while none is registered.
    return SettingsComponent::find() && GraphSettings::enableInContextEdition();
}

InvalidationContext::InvalidationContext()
    : m_id(nextId())
    , m_inContextEdition(readInContextEdition())
{
    // Has to run after m_id is set, since the label is made from it.
    startMeasure();
}

InvalidationContext::InvalidationContext(const ObjectBox& origin)
    : m_id(nextId())
    , m_origin(origin)
    , m_inContextEdition(readInContextEdition())
{
    startMeasure();
}

InvalidationContext::InvalidationContext(const InvalidationContext& other, const ObjectBox& origin)
    : m_id(other.m_id)
    , m_origin(origin)
    , m_inContextEdition(other.m_inContextEdition)
    , m_profiled(false)
{
}

InvalidationContext::~InvalidationContext()
{
    // The label matches the one given to begin because m_id does not change after construction.
    // The shared pointer keeps the profiler alive until here.
    if (m_profiler)
        m_profiler->end(getProfilingLabel());
}

void InvalidationContext::startMeasure()
{
    if (!m_profiled)
        return;
    m_profiler = Ptv::Core::ComponentsTable::getComponent<Ptv::Core::Profiler>();
    if (m_profiler)
        m_profiler->begin(getProfilingLabel());
}

std::string InvalidationContext::getProfilingLabel() const
{
    return "Invalidation (" + std::to_string(m_id) + ")";
}

bool InvalidationContext::concerns(const ObjectBox& object, const std::vector<ObjectBox>& nodes) const
{
    Ptv::Data::BaseObject* origin = m_origin.get();
    // With no origin, or one detached from the tree, nothing can be ruled out, so the pass
    // concerns everything.
    if (!origin || !origin->isAttachedToRoot())
        return true;
    if (auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(origin)) {
        // Just the first node is looked at; the object stands in for it when the list is empty.
        Ptv::Data::BaseObject* first = nodes.empty() ? object.get() : nodes.front().get();
        if (!first)
            return false;
        auto* owner = dynamic_cast<Ptv::MVXData::Content::Graph*>(first);
        if (!owner)
            owner = Ptv::Data::findParent<Ptv::MVXData::Content::Graph>(first);
        return owner == graph;
    }
    // A node origin is compared by address with the listed nodes. The object itself is not
    // consulted, so an empty list gives false, as does an origin of another kind.
    if (dynamic_cast<Ptv::MVXData::Content::CompNode*>(origin)) {
        for (const ObjectBox& node : nodes) {
            if (node.get() == origin)
                return true;
        }
    }
    return false;
}

} // namespace Ptv::MVXDataControl
