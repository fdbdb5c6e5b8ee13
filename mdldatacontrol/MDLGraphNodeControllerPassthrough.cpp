#include "mdldatacontrol/MDLGraphNodeControllerPassthrough.h"

#include <QCoreApplication>

#include "data/DataMessage.h"
#include "mdldata/content/MDLGraphNodeImplementationPassthrough.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLGraphNodeImplementationPassthrough;

namespace {

QString dotText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text);
}

bool sameDotType(const Ptv::IRay::Type::SPtr& a, const Ptv::IRay::Type::SPtr& b)
{
    if (!a || !b)
        return !a && !b;
    return a == b || (a->getName() == b->getName() && a->getModifier() == b->getModifier());
}

/// Clears the flag when the answer is complete, also on an exception.
class AskingScope
{
public:
    explicit AskingScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~AskingScope() { m_flag = false; }
    AskingScope(const AskingScope&) = delete;
    AskingScope& operator=(const AskingScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

MDLGraphNodeControllerPassthrough::MDLGraphNodeControllerPassthrough(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
    : MDLGraphNodeController(node, graphController)
{
    addPassThroughConnectors();
}

MDLGraphNodeControllerPassthrough::~MDLGraphNodeControllerPassthrough()
{
    QObject::disconnect(m_sourceConnection);
}

MDLGraphNodeControllerPassthrough* MDLGraphNodeControllerPassthrough::create(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    if (!isPassthroughNode(node))
        return nullptr;
    return new MDLGraphNodeControllerPassthrough(node, graphController);
}

bool MDLGraphNodeControllerPassthrough::isPassthroughNode(const MDLNodeBox& node)
{
    return node && node->implementation.childAs<MDLGraphNodeImplementationPassthrough>() != nullptr;
}

QString MDLGraphNodeControllerPassthrough::getIdentifier() const
{
    return dotText("Dot");
}

QString MDLGraphNodeControllerPassthrough::getDescription() const
{
    return dotText("The <b>Dot</b> node lets you <i>reroute</i> connections between nodes. Rerouted connections can "
                   "be hidden by using Dot nodes as portals.<br><br>Note: this node is a layout tool only and has "
                   "no impact on the result of the graph.");
}

bool MDLGraphNodeControllerPassthrough::isParameterTypeCompatible(int, const Ptv::IRay::Type::SPtr&) const
{
    return true;
}

MDLGraphNodeController* MDLGraphNodeControllerPassthrough::sourceNodeController() const
{
    const auto& inputs = getInputConnectorControllers();
    if (inputs.isEmpty() || inputs.front()->getConnectedNodes().isEmpty())
        return nullptr;
    return dynamic_cast<MDLGraphNodeController*>(inputs.front()->getConnectedNodes().front()->getNodeController());
}

// ---- Output type ------------------------------------------------------------------

MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerPassthrough::computeOutputType() const
{
    const auto& inputs = getInputConnectorControllers();
    if (inputs.isEmpty() || inputs.front()->getConnectedNodes().isEmpty())
        return {};
    const Ptv::MVXDataControl::ConnectorController* link = inputs.front()->getConnectedNodes().front();
    auto* source = dynamic_cast<MDLGraphNodeController*>(link->getNodeController());
    if (!source)
        return {};
    // The source's later type changes reach the Dot, whoever makes them.
    QObject::disconnect(m_sourceConnection);
    m_sourceConnection = QObject::connect(source, &MDLGraphNodeController::outputTypeChanged,
                                          const_cast<MDLGraphNodeControllerPassthrough*>(this),
                                          [this] { const_cast<MDLGraphNodeControllerPassthrough*>(this)->refreshOutputType({}); });
    return source->getOutputMDLType(source->getOutputConnectorIndex(link->getIdentifier()));
}

MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerPassthrough::getOutputMDLType(int) const
{
    if (m_outputType)
        return *m_outputType;
    if (m_askingOutput)
        return {};
    const AskingScope asking(m_askingOutput);
    OutputTypeRecord type = computeOutputType();
    m_outputType = type;
    return type;
}

void MDLGraphNodeControllerPassthrough::refreshOutputType(const Ptv::Data::DataMessage& message)
{
    // Nothing downstream read the type since it was last passed on.
    if (!m_outputType || m_askingOutput)
        return;
    const OutputTypeRecord previous = *m_outputType;
    m_outputType.reset();
    if (!sameDotType(previous.type, getOutputMDLType(0).type))
        notifyTypeChanged(message);
}

void MDLGraphNodeControllerPassthrough::onNodeMessage(const Ptv::Data::DataMessage& message)
{
    refreshOutputType(message);
}

// ---- Input type ---------------------------------------------------------------------

Ptv::IRay::Type::SPtr MDLGraphNodeControllerPassthrough::computeInputType() const
{
    const auto& outputs = getOutputConnectorControllers();
    if (outputs.isEmpty())
        return nullptr;
    Ptv::IRay::Type::SPtr candidate;
    for (const Ptv::MVXDataControl::ConnectorController* link : outputs.front()->getConnectedNodes()) {
        const auto* target = dynamic_cast<const MDLGraphNodeController*>(link->getNodeController());
        const Ptv::IRay::Type::SPtr type = target ? target->getInputMDLType(link->getIdentifier()) : nullptr;
        if (!type)
            continue;
        if (!candidate)
            candidate = type;
        else if (!sameDotType(candidate, type))
            return nullptr;
    }
    return candidate;
}

Ptv::IRay::Type::SPtr MDLGraphNodeControllerPassthrough::getInputMDLType(const std::string&) const
{
    if (m_inputType)
        return *m_inputType;
    if (m_askingInput)
        return nullptr;
    const AskingScope asking(m_askingInput);
    Ptv::IRay::Type::SPtr type = computeInputType();
    m_inputType = type;
    return type;
}

void MDLGraphNodeControllerPassthrough::refreshInputType(const Ptv::Data::DataMessage* message)
{
    if (!m_inputType || m_askingInput)
        return;
    const Ptv::IRay::Type::SPtr previous = *m_inputType;
    m_inputType.reset();
    if (sameDotType(previous, getInputMDLType(std::string())))
        return;
    MDLGraphNodeController* source = sourceNodeController();
    if (!source || source == this)
        return;
    // An instance feeding the Dot chooses its overload again.
    if (message)
        source->onDownstreamConnectionChanged(*message);
    else
        source->onDownstreamInputTypeChanged();
}

void MDLGraphNodeControllerPassthrough::onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message)
{
    refreshInputType(&message);
}

void MDLGraphNodeControllerPassthrough::onDownstreamInputTypeChanged()
{
    refreshInputType(nullptr);
}

} // namespace Zel::MDLDataControl
