/*
 * Offers and builds the node that is put between a compositing output and an input of another
 * type. makeGenerator gathers both types, both connectors and the settings into a Context.
 * getGenerators lets canGenerate judge that Context and, if it passes, wraps a copy in a
 * GeneratorCastOperator, whose generate looks the filter kind up again and asks the graph
 * controller to add the node and its links. The Context holds plain connector pointers, so
 * generate has to run while both connectors still exist.
 */
#include "mvxdatacontrol/graph/CompNodeGeneratorProvider.h"

#include <array>
#include <utility>

#include <QCoreApplication>

#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Node.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/CreateLinkCommand.h"
#include "mvxdatacontrol/graph/GraphSettings.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SettingsComponent.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

namespace Ptv::MVXDataControl {

namespace {

/// One conversion: the exact output and input types it bridges and the
/// filter kind of the node inserted between them.
struct ConversionRow
{
    // Both types are whole flag values compared for equality, never tested bit by bit.
    int outputType;
    int inputType;
    int filterKind;
};

const std::array<ConversionRow, 3>& conversionTable()
{
    // An input typed 258 (256 + 2) has its own row because the row for 2 does not match it. Rows
    // are directional: 1 to 2 and 2 to 1 name different filter kinds.
    static const std::array<ConversionRow, 3> table = {{
        {1, 2, Ptv::MVXData::Desc::FILTER_GRAYSCALECONVERSION},
        {1, 258, Ptv::MVXData::Desc::FILTER_GRAYSCALECONVERSION},
        {2, 1, Ptv::MVXData::Desc::FILTER_GRADIENT},
    }};
    return table;
}

/// The identifier of the first input connector a controller of a node of
/// the filter kind has: the first connectable entry of its parameter sets.
std::string firstConversionInputIdentifier(int filterKind)
{
    // A missing accessor, filter list or filter all end in an empty identifier, which generate
    // takes as a reason to add nothing.
    DataDescAccessor* library = DataDescAccessor::instance();
    const auto filter = library && library->getFilters() ? library->getFilters()->getFilter(filterKind)
                                                         : std::shared_ptr<Ptv::MVXData::Desc::Filter>();
    if (!filter)
        return {};
    for (const auto& set : filter->parametersSets) {
        if (!set)
            continue;
        for (const Ptv::MVXData::Desc::Parameter* parameter : set->parameters) {
            // Sets and parameters are walked in the order of the description, so reordering them
            // there can change which input receives the source link.
            if (parameter && parameter->isConnectable)
                return parameter->identifier;
        }
    }
    return {};
}

/// The generator of the conversion table.
class GeneratorCastOperator : public CompNodeGeneratorProvider::Generator
{
public:
    using Generator::Generator;

    NodeController* generate() override;
};

NodeController* GeneratorCastOperator::generate()
{
    // The checks are made here again because a Generator can be constructed from any Context,
    // without going through canGenerate.
    const CompNodeGeneratorProvider::Context& context = getContext();
    const int filterKind = CompNodeGeneratorProvider::conversionFilterKind(context.outputType, context.inputType);
    if (filterKind < 0 || !context.output || !context.input)
        return nullptr;
    BaseNodeController* source = context.output->getNodeController();
    BaseNodeController* target = context.input->getNodeController();
    // Only a compositing graph controller has addFilterNode, so a source in another kind of graph
    // gives null here and the request is dropped.
    auto* graph = source ? dynamic_cast<CompGraphController*>(source->getGraphController()) : nullptr;
    if (!graph || !target || !source->isIndependentOf(target))
        return nullptr;
    const std::string conversionInput = firstConversionInputIdentifier(filterKind);
    if (conversionInput.empty())
        return nullptr;
    // The edit works from node boxes and copied values instead of the controllers. The nodes are
    // fetched again inside the lambda, so one that is gone by then makes it return false.
    const NodeController::NodeBox sourceNode = source->getNode();
    const NodeController::NodeBox targetNode = target->getNode();
    const std::uint32_t sourceOutput = CreateLinkCommand::recordedOutputUid(*context.output);
    const std::string targetInput = context.input->getIdentifier();
    // The node and both of its links in one edit: a link that cannot be
    // made cancels the node too. (A target upstream of the source would
    // close a cycle through the new node: refused above.)
    auto link = [sourceNode, targetNode, sourceOutput, targetInput, conversionInput](
                    Ptv::Data::ModificationContext& edit, Ptv::MVXData::Content::CompNode& conversion) {
        Ptv::MVXData::Content::Node* from = sourceNode.get();
        Ptv::MVXData::Content::Node* to = targetNode.get();
        if (!from || !to || !to->isAttachedToRoot())
            return false;
        // A node of a filter kind has a single output: links record uid 0.
        return createConnection(edit, conversion, conversionInput, from->uid.value(), sourceOutput) &&
               createConnection(edit, *to, targetInput, conversion.uid.value(), 0);
    };
    return graph->addFilterNode(
        filterKind, link,
        QCoreApplication::translate("Ptv::MVXDataControl::CompNodeGeneratorProvider", "Insert Conversion Node"));
}

} // namespace

CompNodeGeneratorProvider::Generator::Generator(Context context)
    : m_context(std::move(context))
{
}

CompNodeGeneratorProvider::Generator::~Generator() = default;

CompNodeGeneratorProvider::Context CompNodeGeneratorProvider::makeGenerator(
    const NodeController* source, const std::string& outputIdentifier, const NodeController* target,
    const std::string& inputIdentifier, const QSharedPointer<SettingsComponent>& settings)
{
    // A null source or target gives type 0 and a null connector. No table row holds 0, so such a
    // request finds no conversion and gets no generator.
    Context context;
    context.outputType = source ? source->getResolvedOutputType(outputIdentifier).maskedFlags(~0) : 0;
    context.inputType = target ? target->getResolvedInputType(inputIdentifier).maskedFlags(~0) : 0;
    context.output = source ? source->getOutputConnectorController(outputIdentifier) : nullptr;
    context.input = target ? target->getInputConnectorController(inputIdentifier) : nullptr;
    context.settings = settings;
    return context;
}

int CompNodeGeneratorProvider::conversionFilterKind(int outputType, int inputType)
{
    // Output 1 with input 2 matches the first row and returns the grayscale conversion; output 1
    // with input 3 matches no row and falls through to -1.
    for (const ConversionRow& row : conversionTable()) {
        if (row.outputType == outputType && row.inputType == inputType)
            return row.filterKind;
    }
    return -1;
}

bool CompNodeGeneratorProvider::canGenerate(const Context& context)
{
    // The settings pointer is tested for presence only; the preference itself is read through the
    // static GraphSettings call.
    return context.settings && GraphSettings::insertConversionNode() &&
           conversionFilterKind(context.outputType, context.inputType) >= 0;
}

std::shared_ptr<CompNodeGeneratorProvider::Generator> CompNodeGeneratorProvider::getGenerators(const Context& context)
{
    if (!canGenerate(context))
        return nullptr;
    // The generator keeps its own copy of the Context, so its types are those resolved when the
    // request was made, even if a node changes type before generate is called.
    return std::make_shared<GeneratorCastOperator>(context);
}

} // namespace Ptv::MVXDataControl
