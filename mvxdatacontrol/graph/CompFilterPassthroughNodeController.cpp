/*
 * Answers type questions about the connectors from one place, the node type, ignoring the
 * identifier asked for. Data enters through updateInputConnectionInfo(), which stores an accepted
 * record on the input connector and writes its flags to the compType of output 0.
 */
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"

#include "data/ModificationContext.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"

namespace Ptv::MVXDataControl {

CompFilterPassthroughNodeController::CompFilterPassthroughNodeController(const CompNodeBox& node,
                                                                         GraphController* graphController)
    : CompFilterNodeController(node, graphController)
{
}

CompFilterPassthroughNodeController::~CompFilterPassthroughNodeController() = default;

ConnectorTypeRecord CompFilterPassthroughNodeController::getResolvedInputType(const std::string&) const
{
    return getNodeType();
}

ConnectorTypeRecord CompFilterPassthroughNodeController::getResolvedOutputType(const std::string&) const
{
    return getNodeType();
}

bool CompFilterPassthroughNodeController::hasVariableType(const std::string&) const
{
    return true;
}

bool CompFilterPassthroughNodeController::followsNodeType(const std::string&) const
{
    return true;
}

void CompFilterPassthroughNodeController::updateInputConnectionInfo(const ConnectorTypeRecord& record,
                                                                    InputConnectorController* input,
                                                                    Ptv::Data::ModificationContext* context)
{
    if (!input)
        return;
    // One shared bit is enough: with declared flags 3, a record of 2 passes (3 & 2 = 2) and one of
    // 256 is refused (3 & 256 = 0).
    const int declared = getInputType(input->getIdentifier()).maskedFlags(~0);
    if ((declared & record.maskedFlags(~0)) == 0)
        return;
    input->setConnectionInfo(record);
    // The output takes the arriving type (inside the modification that
    // brought the link; a controller being built changes no data).
    Ptv::MVXData::Content::CompOutput* output = getCompOutput(0);
    // Zero flags never overwrite the output's type, and an equal type is not written again. What
    // is written is the record's whole flags, not just the bits shared with the input.
    if (context && output && record.typeFlags != 0 && output->compType.value() != unsigned(record.typeFlags))
        output->compType.setValue(*context, unsigned(record.typeFlags));
}

} // namespace Ptv::MVXDataControl
