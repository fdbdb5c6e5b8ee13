/*
 * Creates evaluators through registered components and waits for them together with everything
 * upstream. create() asks the components in turn, gatherEvaluators() flattens the upstream graph
 * into a list of strong references, and waitForEvaluation() polls that list until nothing computes
 * or time runs out. An evaluator finds its node's controller again on each request, so a node
 * without one yields null or a count of zero.
 */
#include "moduledatacontrol/ModuleNodeEvaluator.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include "core/ComponentsTable.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "moduledatacontrol/ModuleNodeEvaluatorComponent.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::ModuleDataControl {

namespace {

// Upper bound of one sleep between polls, and so roughly the delay before a finished evaluation is
// noticed.
constexpr int evaluationPollMilliseconds = 50;

/// Depth first, each evaluator's upstream evaluators right after it, with
/// a stack of the lists under way instead of a call per level: a chain of
/// evaluators as long as the graph costs no stack of its own.
void gatherUpstreamEvaluators(const ModuleNodeEvaluator& evaluator, std::vector<ModuleNodeEvaluator::SPtr>& gathered,
                              std::unordered_set<const ModuleNodeEvaluator*>& seen)
{
    struct Level
    {
        std::vector<ModuleNodeEvaluator::SPtr> upstream;
        // Index of the next entry to visit; it is advanced before descending, so the walk resumes
        // at the following sibling once the deeper level is popped.
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back(Level{evaluator.getUpstreamEvaluators()});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.upstream.size()) {
            levels.pop_back();
            continue;
        }
        const ModuleNodeEvaluator::SPtr upstream = level.upstream[level.next++];
        // An evaluator feeding several others is gathered once, and a loop among evaluators cannot
        // keep the walk going.
        if (!upstream || !seen.insert(upstream.get()).second)
            continue;
        gathered.push_back(upstream);
        // May move `level`: nothing of it is used after this.
        levels.push_back(Level{upstream->getUpstreamEvaluators()});
    }
}

} // namespace

ModuleNodeEvaluator::ModuleNodeEvaluator(std::shared_ptr<void> context, const NodeReference& nodeReference)
    : m_context(std::move(context))
    , m_nodeReference(nodeReference)
{
    // m_node stays empty for a missing or detached object, and the cast leaves it null for an
    // object that is no graph node.
    Ptv::Data::BaseObject* object = m_nodeReference.object.get();
    if (object && object->isAttachedToRoot())
        m_node = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode>(
            dynamic_cast<Zel::MDLData::Content::MDLGraphNode*>(object));
}

ModuleNodeEvaluator::~ModuleNodeEvaluator() = default;

bool ModuleNodeEvaluator::isInputPropertyVisible(const std::string&, bool& visible) const
{
    // The caller's flag is overwritten with true whatever the name, while the return value is
    // false; the two must be read separately.
    visible = true;
    return false;
}

ModuleNodeEvaluator::SPtr ModuleNodeEvaluator::create(const std::shared_ptr<void>& context,
                                                      const NodeReference& nodeReference)
{
    // The components are taken under the table's lock; they are asked
    // after it is released.
    const auto components = Ptv::Core::ComponentsTable::getComponents<ModuleNodeEvaluatorComponent>();
    // The first component to return an evaluator wins and later ones are not asked, so their order
    // in the table decides.
    for (const auto& component : components) {
        if (SPtr evaluator = component->createEvaluator(context, nodeReference))
            return evaluator;
    }
    return nullptr;
}

std::vector<ModuleNodeEvaluator::SPtr> ModuleNodeEvaluator::gatherEvaluators(const SPtr& evaluator)
{
    std::vector<SPtr> gathered;
    if (!evaluator)
        return gathered;
    std::unordered_set<const ModuleNodeEvaluator*> seen;
    gatherUpstreamEvaluators(*evaluator, gathered, seen);
    // The evaluator itself comes last: if A is fed by B and C, and B by D, the list is B, D, C, A.
    gathered.push_back(evaluator);
    return gathered;
}

bool ModuleNodeEvaluator::waitForEvaluation(const SPtr& evaluator, int milliseconds)
{
    if (!evaluator)
        return true;
    // Gathered once, so an upstream evaluator linked in during the wait is not watched. The strong
    // references keep the entries alive while event handlers run.
    const std::vector<SPtr> watched = gatherEvaluators(evaluator);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool computing = std::any_of(watched.begin(), watched.end(),
                                           [](const SPtr& entry) { return entry->isEvaluating(); });
        if (!computing)
            return true;
        // Tested after the state, so a limit of 0 still reports true when nothing is computing.
        const qint64 left = qint64(milliseconds) - clock.elapsed();
        if (left <= 0)
            return false;
        // Lets queued work on this thread proceed during the wait; user input and socket events
        // are held back for a later event loop pass, not lost.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        // Sleeping no longer than the time left keeps to the limit: apart from event handling, 120
        // ms gives sleeps of about 50, 50 and 20.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, evaluationPollMilliseconds)));
    }
}

ModuleNodeController* ModuleNodeEvaluator::getNodeController() const
{
    return ModuleNodeController::findController(ModuleNodeController::MDLNodeBox(m_node.get()));
}

std::int64_t ModuleNodeEvaluator::getOutputConnectorCount() const
{
    const ModuleNodeController* controller = getNodeController();
    return controller ? std::int64_t(controller->getOutputConnectorControllers().size()) : 0;
}

} // namespace Zel::ModuleDataControl
