/*
 * Presents one FX-map node to the graph as connectors and translated texts. The constructor looks
 * up the parameter set of the node's kind once, keeps it in m_set and builds the input connectors
 * from it. The label, description and kind getters read that same set later and answer with an
 * empty string when there is none. Pass-through state, data uid and data controller are instead
 * read from the node at each call, through getFxMapNode.
 */
#include "mvxdatacontrol/graph/FxMapNodeController.h"

#include <QCoreApplication>

#include "data/FindParent.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/graph/FxMapDataController.h"
#include "mvxdatacontrol/graph/FxMapGraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

namespace Ptv::MVXDataControl {

namespace {

// The first argument is the translation context, so a text is found only if it was extracted under
// exactly that name; otherwise Qt returns the text unchanged.
QString fxMapFilterText(const std::string& text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text.c_str());
}

// Used in two ways: compared for equality with a parameter's type, and passed as flags to make a
// connector's type record.
constexpr std::int32_t fxMapConnectorType = 0x1000;

} // namespace

// Each step may yield null and is tested before the next, so an absent library, filter list or
// filter ends in an empty result.
std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> FxMapNodeController::findParametersSet(const std::string& kind)
{
    DataDescAccessor* library = DataDescAccessor::instance();
    const auto* filters = library ? library->getFilters() : nullptr;
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> fxMaps =
        filters ? filters->getFilter(int(Ptv::MVXData::Desc::FILTER_FXMAPS)) : nullptr;
    return fxMaps ? fxMaps->getParametersSet(kind) : nullptr;
}

FxMapNodeController::FxMapNodeController(const FxMapNodeBox& node, GraphController* graphController)
    : BaseNodeController(graphController, NodeBox(node.get()))
    , m_uid(getNodeUid())
{
    // Made before the kind is looked up, so a node of unknown kind still has its output.
    auto* output = new OutputConnectorController(this, 0);
    output->setIdentifier(uniqueFilterOutputIdentifier());
    output->setLabel(fxMapFilterText("Input"));
    output->setDescription(fxMapFilterText("Input"));
    insertOutputConnectorController(output, -1);

    // A kind the node library does not know gets no input connector.
    m_set = node ? findParametersSet(node->type.value()) : nullptr;
    if (!m_set)
        return;
    for (const Ptv::MVXData::Desc::Parameter* entry : m_set->parameters) {
        // Parameters of other types get no connector: a set with types 0x1000, 0x100 and 0x1000
        // gives two inputs, in the set's order.
        if (!entry || entry->type != fxMapConnectorType)
            continue;
        auto* input = new InputConnectorController(this, entry->identifier);
        input->setLabel(fxMapFilterText(entry->label));
        input->setDescription(fxMapFilterText(entry->description));
        insertInputConnectorController(input, -1);
    }
}

FxMapNodeController::~FxMapNodeController() = default;

// The identifier can be ignored because the constructor makes inputs only for parameters of this
// one type.
ConnectorTypeRecord FxMapNodeController::getInputType(const std::string&) const
{
    return ConnectorTypeRecord::fromFlags(fxMapConnectorType);
}

ConnectorTypeRecord FxMapNodeController::getOutputType(const std::string&) const
{
    return ConnectorTypeRecord::fromFlags(fxMapConnectorType);
}

bool FxMapNodeController::isPassthrough() const
{
    const FxMapNodeBox node = getFxMapNode();
    return node && node->type.value() == "passthrough";
}

std::string FxMapNodeController::getOutputIdentifier(std::uint32_t) const
{
    return uniqueFilterOutputIdentifier();
}

QString FxMapNodeController::getIdentifier() const
{
    return m_set ? fxMapFilterText(m_set->label) : QString();
}

QString FxMapNodeController::getDescription() const
{
    return m_set ? fxMapFilterText(m_set->description) : QString();
}

std::uint32_t FxMapNodeController::getDataUid() const
{
    const FxMapNodeBox node = getFxMapNode();
    return node ? node->data.value() : 0;
}

// The cast gives null for a missing node or one of another class, so callers test the box before
// using it.
FxMapNodeController::FxMapNodeBox FxMapNodeController::getFxMapNode() const
{
    return FxMapNodeBox(dynamic_cast<Ptv::MVXData::Content::FxMapNode*>(getNodeData()));
}

QString FxMapNodeController::getParametersSetIdentifier() const
{
    return m_set ? QString::fromStdString(m_set->identifier) : QString();
}

FxMapDataController* FxMapNodeController::getDataController() const
{
    const FxMapNodeBox node = getFxMapNode();
    // A node that is not inside an FX-map graph has no such parent, and the search for its data
    // controller ends here.
    auto* graph = node ? Ptv::Data::findParent<Ptv::MVXData::Content::FxMapGraph>(node.get()) : nullptr;
    if (!graph)
        return nullptr;
    FxMapGraphController* controller = FxMapGraphController::fromGraphBox(FxMapGraphController::GraphBox(graph));
    return controller ? controller->getDataController(getDataUid()) : nullptr;
}

} // namespace Ptv::MVXDataControl
