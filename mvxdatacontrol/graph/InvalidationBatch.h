#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Ptv::MVXDataControl {

class CompGraphController;

/// A bulk edit (the edit command building a new graph around an instance:
/// one output node per output, one graph input driving each parameter)
/// during which the invalidation passes are held together, so that its
/// cost does not grow with the number of edits times the number of nodes.
/// Every pass opened while the batch lives takes the batch's id, as the
/// passes of one modification share the modification's: a node is reached
/// and announced once for the whole batch, and a node invalidated in it
/// drops the passes its later edits would open. The invalidation of the
/// nodes reading a graph input whose value changed waits for the end of
/// the batch, where the nodes reading any of those inputs are found in one
/// walk. Passes change no data: what the batch saves is announcements that
/// would repeat. An inner batch joins the running one.
class InvalidationBatch
{
public:
    InvalidationBatch();
    /// Runs the invalidations held back (an outer batch runs them when it
    /// ends).
    ~InvalidationBatch();
    InvalidationBatch(const InvalidationBatch&) = delete;
    InvalidationBatch& operator=(const InvalidationBatch&) = delete;

    /// The id that every pass opened during the running batch takes; none
    /// outside a batch.
    static std::optional<std::uint64_t> passId();
    /// Holds back, until the batch ends, the invalidation of the graph's
    /// nodes that read the variable; false outside a batch (the caller
    /// invalidates at once). `alive` is the graph controller's life token.
    static bool holdVariable(CompGraphController& graph, const std::weak_ptr<bool>& alive, const std::string& name);

private:
    /// The variables held back for one graph controller.
    struct HeldVariables
    {
        CompGraphController* graph = nullptr;
        std::weak_ptr<bool> alive;
        std::unordered_set<std::string> names;
    };

    void runHeld();

    std::uint64_t m_id = 0;
    InvalidationBatch* m_outer = nullptr;
    std::vector<HeldVariables> m_held;
};

} // namespace Ptv::MVXDataControl
