#include "mvxdatacontrol/graph/InvalidationBatch.h"

#include <utility>

#include "data/ModificationContext.h"
#include "mvxdatacontrol/graph/CompGraphController.h"

namespace Ptv::MVXDataControl {

namespace {
// The running batch (the outermost; inner ones join it). Batches run on the
// thread that edits the data, as passes do.
InvalidationBatch* g_runningBatch = nullptr;
} // namespace

InvalidationBatch::InvalidationBatch()
    : m_outer(g_runningBatch)
{
    if (m_outer)
        return;
    // A new number of the pass counter, as a pass opened outside any
    // modification takes: larger than every id taken before.
    m_id = Ptv::Data::ModificationContext::drawModificationNumber();
    g_runningBatch = this;
}

InvalidationBatch::~InvalidationBatch()
{
    if (m_outer)
        return;
    // The held invalidations run while the batch still gives its id, so
    // that they join the passes of the batch.
    runHeld();
    g_runningBatch = nullptr;
}

std::optional<std::uint64_t> InvalidationBatch::passId()
{
    if (!g_runningBatch)
        return std::nullopt;
    return g_runningBatch->m_id;
}

bool InvalidationBatch::holdVariable(CompGraphController& graph, const std::weak_ptr<bool>& alive,
                                     const std::string& name)
{
    InvalidationBatch* batch = g_runningBatch;
    if (!batch)
        return false;
    for (HeldVariables& held : batch->m_held) {
        if (held.graph == &graph && !held.alive.expired()) {
            held.names.insert(name);
            return true;
        }
    }
    batch->m_held.push_back({&graph, alive, {name}});
    return true;
}

void InvalidationBatch::runHeld()
{
    // Running them may hold more (an announcement that edits): until none
    // is left.
    while (!m_held.empty()) {
        std::vector<HeldVariables> held = std::move(m_held);
        m_held.clear();
        for (const HeldVariables& entry : held) {
            const std::shared_ptr<bool> alive = entry.alive.lock();
            if (alive && *alive)
                entry.graph->invalidateVariableReaders(entry.names);
        }
    }
}

} // namespace Ptv::MVXDataControl
