/*
 * Chooses and builds the nodes that join an output to an input of another type. getGenerator packs
 * both ends, their types and the renderer into a shared context, and makeGenerator picks a
 * generator by testing the types; the graph is not changed until generate() runs. A generator adds
 * its node, links source to node and node to target, and returns what it added, or an empty list
 * when a piece it needs is missing. The texture lookup asks the provider again for a generator
 * from its own result, so conversions can chain.
 */
#include "mdldatacontrol/MDLGraphNodeGeneratorProvider.h"

#include "core/ComponentsTable.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeColor.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/runtime/Context.h"
#include "module/GraphDefinition.h"
#include "module/QualifiedName.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeController.h"
#include "mdldatacontrol/MDLGraphNodeControllerSelector.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

namespace {

using GeneratorContext = MDLGraphNodeGeneratorProvider::Context;
using Added = std::vector<Zel::ModuleDataControl::ModuleNodeController*>;

const std::string& fileTextureName()
{
    // Converted on first use and kept from then on, so the returned reference stays valid.
    static const std::string name = Ptv::IRay::toMDLDatabaseName("mdl::base::file_texture");
    return name;
}

const std::string& normalTextureName()
{
    static const std::string name = Ptv::IRay::toMDLDatabaseName("mdl::base::tangent_space_normal_texture");
    return name;
}

// Without a graph definition every name is offered. With one, the definition must be listed there,
// and the list is keyed by plugin identifier, not by database name.
bool offers(const GeneratorContext& context, const std::string& definitionName)
{
    return !context.graphDefinition || context.graphDefinition->hasPluginDesc(toPluginIdentifier(definitionName));
}

// The manager is held weakly by the renderer, so it is locked for each use; null without a
// renderer or once the manager is gone.
std::shared_ptr<Ptv::IRay::FunctionDefinitionMgr> functionsOf(const GeneratorContext& context)
{
    return context.renderer ? context.renderer->getFunctionDefinitionMgr().lock() : nullptr;
}

// The graph to add to is the one of the node owning the source output; null without a source or
// when that node is not an MDL node.
MDLGraphController* graphOf(const GeneratorContext& context)
{
    auto* node = context.source ? dynamic_cast<MDLGraphNodeController*>(context.source->getNodeController()) : nullptr;
    return node ? node->getMDLGraphController() : nullptr;
}

// Either end may be null, which makes no link. This lets the generators pass the results of
// firstOutput and firstInput on unchecked.
void link(Ptv::MVXDataControl::OutputConnectorController* output, Ptv::MVXDataControl::InputConnectorController* input)
{
    if (output && input)
        Ptv::MVXDataControl::GraphController::createLink(output, input);
}

Ptv::MVXDataControl::OutputConnectorController* firstOutput(const MDLGraphNodeController& node)
{
    const auto& outputs = node.getOutputConnectorControllers();
    return outputs.isEmpty() ? nullptr : outputs.front();
}

Ptv::MVXDataControl::InputConnectorController* firstInput(const MDLGraphNodeController& node)
{
    const auto& inputs = node.getInputConnectorControllers();
    return inputs.isEmpty() ? nullptr : inputs.front();
}

/// Whether the input is fed by the output.
bool feeds(const Ptv::MVXDataControl::OutputConnectorController* output,
           const Ptv::MVXDataControl::InputConnectorController* input)
{
    return output && input && input->getConnectedOutputConnector() == output;
}

/// The first member of the source struct that the target input accepts.
const Ptv::IRay::MDLTypeStruct::Member* acceptedMember(const GeneratorContext& context)
{
    // The result points into this struct type, so it may be used only while the context still
    // holds the type.
    const auto structure = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(context.sourceType);
    auto* target = context.target ? dynamic_cast<MDLGraphNodeController*>(context.target->getNodeController()) : nullptr;
    if (!structure || !target)
        return nullptr;
    const int index = target->getInputConnectorIndex(context.target->getIdentifier());
    for (const Ptv::IRay::MDLTypeStruct::Member& member : structure->getMembers()) {
        // Members are tried in declaration order: for a struct of a bool and then two colors, an
        // input that takes only colors gets the first color. Untyped members are passed over.
        if (member.type && target->isParameterTypeCompatible(index, member.type))
            return &member;
    }
    return nullptr;
}

// Inserts a single call of the renderer's conversion function between the two ends.
class GeneratorConversionConstructor : public MDLGraphNodeGeneratorProvider::Generator
{
public:
    using Generator::Generator;

    Added generate() override
    {
        const auto functions = functionsOf(*m_context);
        MDLGraphController* graph = graphOf(*m_context);
        if (!functions || !graph || !m_context->sourceType || !m_context->targetType)
            return {};
        // Looked up again here, since the context carries only the types and not the function
        // makeGenerator found; it can therefore be null.
        const auto constructor =
            functions->getConversionFunctionDefinition(m_context->sourceType, m_context->targetType);
        MDLGraphNodeController* node = constructor ? graph->addDefinitionNode(constructor->getName()) : nullptr;
        if (!node)
            return {};
        const auto& parameters = node->getParametersController()->getParameters();
        // Comes before the links, because the parameter has to accept a connection before the
        // source can be linked to it.
        if (!parameters.isEmpty())
            parameters.front()->setAcceptConnection(true);
        link(m_context->source, firstInput(*node));
        link(firstOutput(*node), m_context->target);
        return {node};
    }
};

// Inserts a selector that takes one member out of the source struct.
class GeneratorCastStructMemberSelector : public MDLGraphNodeGeneratorProvider::Generator
{
public:
    using Generator::Generator;

    Added generate() override
    {
        const auto structure = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(m_context->sourceType);
        // Found before the node is added, so that a struct without a fitting member leaves the
        // graph unchanged.
        const Ptv::IRay::MDLTypeStruct::Member* member = acceptedMember(*m_context);
        MDLGraphController* graph = graphOf(*m_context);
        if (!structure || !member || !graph)
            return {};
        auto* selector = dynamic_cast<MDLGraphNodeControllerSelector*>(graph->addAtomicNode("selector"));
        if (!selector)
            return {};
        // The selection is set before the links are made, because a selector without a matching
        // one picks for itself. Take members a (float) and b (color) and a color target: with b
        // stored first, linking the source keeps b, as the struct matches and nothing is
        // downstream yet, and linking the target keeps it again, as b is accepted. Linking the
        // source first would choose a.
        selector->setSelectorValues(structure->getName(), member->name);
        link(m_context->source, firstInput(*selector));
        link(firstOutput(*selector), m_context->target);
        return {selector};
    }
};

// Inserts a texture lookup function and, where its result does not match the target, whatever
// further conversion the provider finds.
class GeneratorCastFunction : public MDLGraphNodeGeneratorProvider::Generator
{
public:
    GeneratorCastFunction(std::shared_ptr<GeneratorContext> context, const std::string& function)
        : Generator(std::move(context))
        , m_function(function)
    {
    }

    Added generate() override
    {
        const auto functions = functionsOf(*m_context);
        MDLGraphController* graph = graphOf(*m_context);
        const auto definition = functions ? functions->getFunctionDefinitions(m_function) : nullptr;
        MDLGraphNodeController* lookup = definition && graph ? graph->addDefinitionNode(definition->getName()) : nullptr;
        if (!lookup)
            return {};
        Added added{lookup};
        // What the lookup returns is carried on to the target in turn, from
        // the lookup's output.
        auto chained = std::make_shared<GeneratorContext>(*m_context);
        chained->sourceType = lookup->getOutputMDLType(0).type;
        chained->source = firstOutput(*lookup);
        if (const auto provider = Ptv::Core::ComponentsTable::getComponent<MDLGraphNodeGeneratorProvider>()) {
            // Null when the lookup's result already has the target's type or no conversion is
            // known; `added` then holds just the lookup.
            if (const auto next = provider->makeGenerator(chained)) {
                for (Zel::ModuleDataControl::ModuleNodeController* node : next->generate())
                    added.push_back(node);
            }
        }
        // The input is found by name, not by position as in the other generators.
        link(m_context->source, lookup->getInputConnectorController(m_input));
        Ptv::MVXDataControl::OutputConnectorController* output = firstOutput(*lookup);
        // A single node means that no conversion followed, so the lookup feeds the target
        // directly. Otherwise the chained generator had the target in its context and has dealt
        // with that link itself.
        if (added.size() == 1) {
            link(output, m_context->target);
        } else if (auto* next = dynamic_cast<MDLGraphNodeController*>(added[1])) {
            // The link the chained conversion made from the lookup stays.
            Ptv::MVXDataControl::InputConnectorController* input = firstInput(*next);
            if (!feeds(output, input))
                link(output, input);
        }
        return added;
    }

private:
    std::string m_function;
    // The same input name serves both lookup functions that makeGenerator passes in.
    std::string m_input = "texture";
};

} // namespace

MDLGraphNodeGeneratorProvider::~MDLGraphNodeGeneratorProvider() = default;

// Null means there is nothing to insert: no renderer, an untyped source, equal types or no known
// conversion. Callers must test for it.
std::shared_ptr<MDLGraphNodeGeneratorProvider::NodeGenerator>
MDLGraphNodeGeneratorProvider::getGenerator(const Ptv::IRay::ReturnValue& sourceType,
                                            Ptv::MVXDataControl::OutputConnectorController* output,
                                            const Ptv::IRay::Type::SPtr& targetType,
                                            Ptv::MVXDataControl::InputConnectorController* input)
{
    const std::shared_ptr<Context> context = makeContext(sourceType, output, targetType, input);
    return context ? makeGenerator(context) : nullptr;
}

std::shared_ptr<MDLGraphNodeGeneratorProvider::Context>
MDLGraphNodeGeneratorProvider::makeContext(const Ptv::IRay::ReturnValue& sourceType,
                                           Ptv::MVXDataControl::OutputConnectorController* output,
                                           const Ptv::IRay::Type::SPtr& targetType,
                                           Ptv::MVXDataControl::InputConnectorController* input)
{
    Ptv::IRay::Context* renderer = currentIRayContext();
    if (!renderer)
        return nullptr;
    auto context = std::make_shared<Context>();
    context->renderer = renderer;
    context->sourceType = sourceType.type;
    context->source = output;
    context->targetType = targetType;
    context->target = input;
    return context;
}

// The order of the tests decides which conversion wins: texture lookups come first, then the
// renderer's conversion functions, and a struct member only when neither applies. A texture thus
// reaches a color or float through the file lookup and a float3 through the normal lookup, if
// these are offered.
std::shared_ptr<MDLGraphNodeGeneratorProvider::NodeGenerator>
MDLGraphNodeGeneratorProvider::makeGenerator(const std::shared_ptr<Context>& context) const
{
    if (!context || !context->sourceType)
        return nullptr;
    const Ptv::IRay::Type::SPtr& source = context->sourceType;
    const Ptv::IRay::Type::SPtr& target = context->targetType;
    // Types are compared by name, so a difference in modifier alone asks for no conversion. A
    // missing target type goes on, since a struct source can still be matched through the target's
    // connector.
    if (target && target->getName() == source->getName())
        return nullptr;
    const bool texture = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeTextureReference>(source) != nullptr;
    // Casting a null target gives null, so this test needs no check of its own.
    if (offers(*context, fileTextureName()) && texture
        && (std::dynamic_pointer_cast<Ptv::IRay::MDLTypeColor>(target)
            || std::dynamic_pointer_cast<Ptv::IRay::MDLTypeFloat>(target)))
        return std::make_shared<GeneratorCastFunction>(context, fileTextureName());
    // Compared by name, not by class, so that a vector type of another name does not match.
    if (offers(*context, normalTextureName()) && target && texture
        && target->getName() == Ptv::IRay::MDLTypeVector::createFloat3()->getName())
        return std::make_shared<GeneratorCastFunction>(context, normalTextureName());
    if (target) {
        const auto functions = functionsOf(*context);
        const auto constructor = functions ? functions->getConversionFunctionDefinition(source, target) : nullptr;
        if (constructor && offers(*context, constructor->getName()))
            return std::make_shared<GeneratorConversionConstructor>(context);
    }
    if (std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(source) && context->target) {
        auto* node = dynamic_cast<MDLGraphNodeController*>(context->target->getNodeController());
        const int index = node ? node->getInputConnectorIndex(context->target->getIdentifier()) : -1;
        // A selector is worthwhile only if the input refuses the whole struct but accepts at least
        // one member. The node is tested first, so the index of -1 is never used.
        if (node && !node->isParameterTypeCompatible(index, source) && acceptedMember(*context))
            return std::make_shared<GeneratorCastStructMemberSelector>(context);
    }
    return nullptr;
}

std::string toPluginIdentifier(const std::string& definitionName)
{
    // Definitions of the module named "mdl" are listed under "<builtins>": the module part is
    // replaced and the simple name kept. Other names keep their module, and the trailing scope is
    // removed in both cases.
    if (Ptv::IRay::getModuleDatabaseName(definitionName).str() == "mdl") {
        const std::string joined =
            Ptv::IRay::joinQualifiedName(Ptv::IRay::toMDLDatabaseName("<builtins>"), Ptv::IRay::getSimpleName(definitionName))
                .str();
        return Ptv::Module::removeTrailingScope(joined);
    }
    return Ptv::Module::removeTrailingScope(definitionName);
}

} // namespace Zel::MDLDataControl
