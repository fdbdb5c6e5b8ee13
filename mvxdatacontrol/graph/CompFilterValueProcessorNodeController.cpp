/*
 * Keeps output 0 of the node in step with a type attribute found inside the filter's parameters. A
 * change in the parameter list makes syncWatchedType() search again through findTarget() and move
 * the type listener if the target differs; a change of the watched attribute itself goes straight
 * to applyOutputType(). Both paths write through the context carried by the message, and without a
 * context nothing is written.
 */
#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/FunctionController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::FuncNode;

/// The two watchers of the value processor: one on the type attribute of the
/// function graph's output node, moved whenever the "function" parameter
/// changes, and one on the filter's parameter list.
class CompFilterValueProcessorNodeController::Impl
{
public:
    using TypeBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    explicit Impl(CompFilterValueProcessorNodeController& owner)
        : m_owner(owner)
    {
    }

    // The watched attribute belongs to the document, not to this object, so the type listener is
    // taken off it before the bridge is destroyed.
    ~Impl()
    {
        if (Ptv::Data::BaseObject* watched = m_watched.get())
            watched->removeListener(&m_typeWatcher);
    }

    /// The type the value processor follows: that of the package function
    /// the output node of the graph in the first "function" parameter
    /// calls, else the output node's own; null without an output node or
    /// its controller.
    Ptv::Data::BaseObject* findTarget() const
    {
        auto* parameters = m_parameters.get();
        if (!parameters)
            return nullptr;
        for (Ptv::Data::BaseObject* child : *parameters) {
            auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(child);
            if (parameter->name.value() != "function")
                continue;
            // Only the first "function" parameter counts, graph or not.
            auto* graph = parameter->paramValue.childAs<FuncGraph>();
            if (!graph)
                return nullptr;
            for (Ptv::Data::BaseObject* node : graph->paramNodes) {
                auto* output = static_cast<FuncNode*>(node);
                // The output node is the one whose uid equals the graph's rootNode; when no node
                // matches, the search ends with null.
                if (output->uid.value() != graph->rootNode.value())
                    continue;
                FuncNodeController* controller =
                    FuncGraphController::getRootNodeController(FuncNodeController::FuncNodeBox(output));
                if (!controller)
                    return nullptr;
                // For a call to another function, the attribute to follow lives in the called
                // function. If that function cannot be reached, the search falls back to the
                // node's own type below.
                if (controller->isInstance()) {
                    const QSharedPointer<FunctionController> function = controller->getInstancedFunctionController();
                    Ptv::MVXData::Content::Function* called = function ? function->getFunction().get() : nullptr;
                    if (called)
                        return &called->type;
                }
                return &output->type;
            }
            return nullptr;
        }
        return nullptr;
    }

    void syncWatchedType(Ptv::Data::ModificationContext* context)
    {
        Ptv::Data::BaseObject* target = findTarget();
        // Most parameter edits leave the target as it was; returning here keeps them from writing
        // the output type or signalling a change. Null staying null also ends here.
        if (target == m_watched.get())
            return;
        if (Ptv::Data::BaseObject* old = m_watched.get())
            old->removeListener(&m_typeWatcher);
        if (target)
            target->addListener(m_typeWatcher);
        // A null target is passed on as well, so removing the function resets the output to the
        // 256 default instead of leaving the old type in place.
        if (context)
            applyOutputType(target, *context);
        m_watched = target;
    }

    void applyOutputType(Ptv::Data::BaseObject* attribute, Ptv::Data::ModificationContext& context)
    {
        // The cast gives null for a null attribute and for one that holds no unsigned int, and
        // both cases end up as 256.
        auto* type = dynamic_cast<Ptv::Data::Attribute<unsigned int>*>(attribute);
        const unsigned int flags = type ? type->value() : 256u;
        Ptv::MVXData::Content::CompOutput* output = m_owner.getCompOutput(0);
        if (output)
            output->compType.setValue(context, flags);
        // Sent even when the node has no output 0 to write to.
        m_owner.outputTypeChanged();
    }

    CompFilterValueProcessorNodeController& m_owner;
    Ptv::Data::ListenerBridge<5, 2> m_typeWatcher;
    Ptv::Data::ListenerBridge<5, 1> m_parameterWatcher;
    // Stays null when the node's implementation is not a CompFilter, in which case findTarget()
    // finds nothing.
    Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>> m_parameters;
    TypeBox m_watched;
};

CompFilterValueProcessorNodeController::CompFilterValueProcessorNodeController(const CompNodeBox& node,
                                                                               GraphController* graphController)
    : CompFilterNodeController(node, graphController)
    , m_impl(std::make_unique<Impl>(*this))
{
    Impl& impl = *m_impl;
    // Capturing the Impl by reference works because it sits on the heap at a fixed address and
    // owns the bridge that holds the callback.
    impl.m_typeWatcher.connect([&impl](const Ptv::Data::DataMessage& message) {
        if (message.context)
            impl.applyOutputType(message.object.get(), *message.context);
    });
    Ptv::MVXData::Content::CompNode* data = node.get();
    auto* filter = data ? data->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>() : nullptr;
    // Must be set before the first syncWatchedType(), which reads the list through this pointer.
    if (filter)
        impl.m_parameters = &filter->parameters;
    // Building the controller changes no data: no context.
    impl.syncWatchedType(nullptr);
    if (filter)
        filter->parameters.addListener(impl.m_parameterWatcher);
    impl.m_parameterWatcher.connect(
        [&impl](const Ptv::Data::DataMessage& message) { impl.syncWatchedType(message.context); });
}

// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
CompFilterValueProcessorNodeController::~CompFilterValueProcessorNodeController() = default;

ConnectorTypeRecord CompFilterValueProcessorNodeController::getOutputType(const std::string&) const
{
    return getNodeType();
}

bool CompFilterValueProcessorNodeController::hasVariableType(const std::string& identifier) const
{
    return identifier == uniqueFilterOutputIdentifier() || CompFilterNodeController::hasVariableType(identifier);
}

const Ptv::Data::BaseObject* CompFilterValueProcessorNodeController::getWatchedType() const
{
    return m_impl->m_watched.get();
}

} // namespace Ptv::MVXDataControl
