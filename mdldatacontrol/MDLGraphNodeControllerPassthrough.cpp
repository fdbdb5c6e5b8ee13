#include "mdldatacontrol/MDLGraphNodeControllerPassthrough.h"

#include <deque>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>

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

/// The link into the Dot's input, or null.
const Ptv::MVXDataControl::ConnectorController* inputLink(const MDLGraphNodeController& dot)
{
    const auto& inputs = dot.getInputConnectorControllers();
    if (inputs.isEmpty() || inputs.front()->getConnectedNodes().isEmpty())
        return nullptr;
    return inputs.front()->getConnectedNodes().front();
}

/// The refreshes of Dots that a refresh under way on this thread set off
/// (a type change passed along a chain of Dots, either way): they are taken
/// one after the other by the outermost refresh before it returns, so that
/// a chain costs no stack frame per Dot.
struct RefreshWave
{
    bool running = false;
    std::deque<std::function<void()>> steps;
};

RefreshWave& refreshWave()
{
    static thread_local RefreshWave wave;
    return wave;
}

/// Runs the refresh, or hands it to the wave under way.
void runInWave(std::function<void()> refresh)
{
    RefreshWave& wave = refreshWave();
    if (wave.running) {
        wave.steps.push_back(std::move(refresh));
        return;
    }
    wave.running = true;
    // A refresh that throws drops the steps it set off.
    const auto end = qScopeGuard([&wave] {
        wave.running = false;
        wave.steps.clear();
    });
    refresh();
    while (!wave.steps.empty()) {
        const std::function<void()> step = std::move(wave.steps.front());
        wave.steps.pop_front();
        step();
    }
}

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

void MDLGraphNodeControllerPassthrough::followSource(MDLGraphNodeController* source) const
{
    // The source's later type changes reach the Dot, whoever makes them.
    QObject::disconnect(m_sourceConnection);
    m_sourceConnection = QObject::connect(source, &MDLGraphNodeController::outputTypeChanged,
                                          const_cast<MDLGraphNodeControllerPassthrough*>(this),
                                          [this] { const_cast<MDLGraphNodeControllerPassthrough*>(this)->refreshOutputType({}); });
}

MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerPassthrough::getOutputMDLType(int) const
{
    if (m_outputType)
        return *m_outputType;
    if (m_askingOutput)
        return {};
    // The Dots upstream whose type is not known yet are walked in a loop,
    // each once, up to what feeds the first of them: a Dot, whose type is
    // known, a node of another kind, asked once, or nothing. A Dot met again
    // (a loop of Dots) or being asked has no type. Every Dot of the walk
    // passes that one type on.
    struct Step
    {
        const MDLGraphNodeControllerPassthrough* dot;
        MDLGraphNodeController* source;
    };
    std::vector<Step> walk;
    std::unordered_set<const MDLGraphNodeControllerPassthrough*> walked;
    const Ptv::MVXDataControl::ConnectorController* endLink = nullptr;
    MDLGraphNodeController* end = nullptr;
    std::optional<OutputTypeRecord> known;
    for (const MDLGraphNodeControllerPassthrough* dot = this;;) {
        walked.insert(dot);
        const Ptv::MVXDataControl::ConnectorController* link = inputLink(*dot);
        auto* source = link ? dynamic_cast<MDLGraphNodeController*>(link->getNodeController()) : nullptr;
        walk.push_back({dot, source});
        const auto* next = dynamic_cast<const MDLGraphNodeControllerPassthrough*>(source);
        if (!source) {
            known = OutputTypeRecord();
            break;
        }
        if (!next) {
            end = source;
            endLink = link;
            break;
        }
        if (next->m_outputType) {
            known = *next->m_outputType;
            break;
        }
        if (next->m_askingOutput || walked.count(next)) {
            known = OutputTypeRecord();
            break;
        }
        dot = next;
    }
    for (const Step& step : walk) {
        if (step.source)
            step.dot->followSource(step.source);
    }
    OutputTypeRecord type;
    if (known) {
        type = *known;
    } else {
        // Every Dot of the walk is being asked while the node that feeds
        // them answers: a question that comes back to one of them ends.
        for (const Step& step : walk)
            step.dot->m_askingOutput = true;
        const auto asked = qScopeGuard([&walk] {
            for (const Step& step : walk)
                step.dot->m_askingOutput = false;
        });
        type = end->getOutputMDLType(end->getOutputConnectorIndex(endLink->getIdentifier()));
    }
    for (const Step& step : walk)
        step.dot->m_outputType = type;
    return type;
}

void MDLGraphNodeControllerPassthrough::refreshOutputType(const Ptv::Data::DataMessage& message)
{
    // Nothing downstream read the type since it was last passed on.
    if (!m_outputType || m_askingOutput)
        return;
    // The Dots downstream that hear of a change refresh in turn, each after
    // this one: the message is kept for them.
    const QPointer<MDLGraphNodeControllerPassthrough> dot(this);
    runInWave([dot, message] {
        if (!dot || !dot->m_outputType || dot->m_askingOutput)
            return;
        const OutputTypeRecord previous = *dot->m_outputType;
        dot->m_outputType.reset();
        if (!sameDotType(previous.type, dot->getOutputMDLType(0).type))
            dot->notifyTypeChanged(message);
    });
}

void MDLGraphNodeControllerPassthrough::onNodeMessage(const Ptv::Data::DataMessage& message)
{
    refreshOutputType(message);
}

// ---- Input type ---------------------------------------------------------------------

Ptv::IRay::Type::SPtr MDLGraphNodeControllerPassthrough::getInputMDLType(const std::string&) const
{
    if (m_inputType)
        return *m_inputType;
    if (m_askingInput)
        return nullptr;
    // The inputs fed by the Dot are walked depth first with a stack of the
    // Dots under way instead of a call per Dot: a Dot reached downstream
    // answers once every input it feeds has, a Dot being asked (a loop of
    // Dots) answers nothing, and two typed inputs that differ leave the Dot
    // without type.
    struct Frame
    {
        const MDLGraphNodeControllerPassthrough* dot = nullptr;
        std::vector<std::pair<const MDLGraphNodeController*, std::string>> targets;
        std::size_t next = 0;
        Ptv::IRay::Type::SPtr candidate;
        bool differ = false;
    };
    const auto frameOf = [](const MDLGraphNodeControllerPassthrough* dot) {
        Frame frame;
        frame.dot = dot;
        const auto& outputs = dot->getOutputConnectorControllers();
        if (!outputs.isEmpty()) {
            for (const Ptv::MVXDataControl::ConnectorController* link : outputs.front()->getConnectedNodes())
                frame.targets.emplace_back(dynamic_cast<const MDLGraphNodeController*>(link->getNodeController()),
                                           link->getIdentifier());
        }
        dot->m_askingInput = true;
        return frame;
    };
    const auto take = [](Frame& frame, const Ptv::IRay::Type::SPtr& type) {
        if (!type || frame.differ)
            return;
        if (!frame.candidate) {
            frame.candidate = type;
        } else if (!sameDotType(frame.candidate, type)) {
            frame.differ = true;
            frame.next = frame.targets.size();
        }
    };
    std::vector<Frame> stack;
    // The Dots still under way when a question throws are asked no more.
    const auto unwind = qScopeGuard([&stack] {
        for (const Frame& frame : stack)
            frame.dot->m_askingInput = false;
    });
    stack.push_back(frameOf(this));
    Ptv::IRay::Type::SPtr answer;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.targets.size()) {
            const auto& [target, identifier] = top.targets[top.next++];
            if (!target)
                continue;
            const auto* dot = dynamic_cast<const MDLGraphNodeControllerPassthrough*>(target);
            if (!dot) {
                const Ptv::IRay::Type::SPtr type = target->getInputMDLType(identifier);
                take(stack.back(), type);
            } else if (dot->m_inputType) {
                take(top, *dot->m_inputType);
            } else if (!dot->m_askingInput) {
                // May move `top`: nothing of it is used after this.
                stack.push_back(frameOf(dot));
            }
            continue;
        }
        answer = top.differ ? nullptr : top.candidate;
        top.dot->m_inputType = answer;
        top.dot->m_askingInput = false;
        stack.pop_back();
        if (!stack.empty())
            take(stack.back(), answer);
    }
    return answer;
}

void MDLGraphNodeControllerPassthrough::refreshInputType(const Ptv::Data::DataMessage* message)
{
    if (!m_inputType || m_askingInput)
        return;
    // The Dots upstream that hear of a change refresh in turn, each after
    // this one: the message is kept for them.
    const QPointer<MDLGraphNodeControllerPassthrough> dot(this);
    const std::optional<Ptv::Data::DataMessage> kept =
        message ? std::optional<Ptv::Data::DataMessage>(*message) : std::nullopt;
    runInWave([dot, kept] {
        if (!dot || !dot->m_inputType || dot->m_askingInput)
            return;
        const Ptv::IRay::Type::SPtr previous = *dot->m_inputType;
        dot->m_inputType.reset();
        if (sameDotType(previous, dot->getInputMDLType(std::string())))
            return;
        MDLGraphNodeController* source = dot->sourceNodeController();
        if (!source || source == dot.data())
            return;
        // An instance feeding the Dot chooses its overload again.
        if (kept)
            source->onDownstreamConnectionChanged(*kept);
        else
            source->onDownstreamInputTypeChanged();
    });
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
