#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "data/DataPointerBox.h"
#include "mdldata/content/MDLGraphNode.h"

namespace Zel::ModuleDataControl {

class ModuleNodeController;

/// The abstract evaluator of one node of a module graph: the node, an
/// opaque context kept alive for the evaluator's life, the evaluators it
/// depends on and whether it is still computing. Concrete evaluators and
/// the components that make them (`ModuleNodeEvaluatorComponent`) belong to
/// a host; the console tool registers none, so `create` gives none.
class ModuleNodeEvaluator : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<ModuleNodeEvaluator>;
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    /// What an evaluator is asked for: the evaluated object first; the
    /// other two parts are for the concrete evaluator.
    struct NodeReference
    {
        ObjectBox object;
        std::vector<ObjectBox> path;
        ObjectBox detail;
    };

    /// Default bound of `waitForEvaluation`, in milliseconds.
    static constexpr int DefaultWaitMilliseconds = 60000;

    ~ModuleNodeEvaluator() override;

    /// The node changed; nothing here.
    virtual void onNodeChanged() {}
    /// Starts (or restarts) the evaluation.
    virtual void evaluate() = 0;
    /// The evaluators whose results this one needs (entries may be null).
    virtual std::vector<SPtr> getUpstreamEvaluators() const = 0;
    /// The result of the last evaluation.
    virtual std::shared_ptr<void> getEvaluationResult() const = 0;
    /// Gives up the running evaluation.
    virtual void cancelEvaluation() = 0;
    /// True while this evaluator is still computing.
    virtual bool isEvaluating() const = 0;
    /// Whether the evaluator decides the visibility of the input property:
    /// the base decides nothing (false) and leaves `visible` true.
    virtual bool isInputPropertyVisible(const std::string& inputPropertyName, bool& visible) const;

    /// The evaluator of the first registered component that makes one;
    /// null when none does (as always in the console tool).
    static SPtr create(const std::shared_ptr<void>& context, const NodeReference& nodeReference);
    /// The evaluators `waitForEvaluation` watches: the upstream evaluators
    /// depth first, each once (cycles end there), then the evaluator
    /// itself. Empty for null.
    static std::vector<SPtr> gatherEvaluators(const SPtr& evaluator);
    /// Processes the calling thread's pending events (user input and
    /// sockets excepted) every 50 ms until none of the gathered evaluators
    /// is computing, or until `milliseconds` have passed. True when they
    /// all finished (at once for null), false when the wait gave up.
    static bool waitForEvaluation(const SPtr& evaluator, int milliseconds = DefaultWaitMilliseconds);

    /// The controller of the evaluated node; null when the node is gone,
    /// no longer in the live tree or its graph has no controller.
    ModuleNodeController* getNodeController() const;
    /// The number of output connectors of that controller; 0 without it.
    std::int64_t getOutputConnectorCount() const;

    const std::shared_ptr<void>& getContext() const { return m_context; }
    const NodeReference& getNodeReference() const { return m_nodeReference; }
    /// The evaluated node: null unless the reference's object was a node of
    /// the live tree when the evaluator was made, and once it is gone.
    Zel::MDLData::Content::MDLGraphNode* getNode() const { return m_node.get(); }

Q_SIGNALS:
    void signalOutputValueChanged(int outputConnectorIndex);
    void signalInputPropertyVisiblityChanged(std::string inputPropertyName);

protected:
    ModuleNodeEvaluator(std::shared_ptr<void> context, const NodeReference& nodeReference);

private:
    std::shared_ptr<void> m_context;
    NodeReference m_nodeReference;
    Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode> m_node;
};

} // namespace Zel::ModuleDataControl
