#pragma once

#include "mvxdata/content/CompImplementation.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Node.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Routing.h"

namespace Ptv::MVXData::Content {

/// A node of a compositing graph: outputs, GUI connections, internal routing,
/// input values, options and exactly one implementation.
class CompNode : public Node
{
public:
    PTV_DATA_META(InputValuesMeta, "inputValues", true);
    PTV_DATA_META(OptionsMeta, "options", true);

    CompNodeOutputList compOutputs;
    GUIConnectionList guiConnections;
    RoutingList internalRouting;
    CompImplementation compImplementation;
    MetaBinder<ContainerList<CompInputValue>, InputValuesMeta> inputValues;
    MetaBinder<Options, OptionsMeta> options;

    CompNode();
    PTV_DATA_XML_NAME("compNode", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The nodes of a compositing graph.
class CompNodes : public ContainerList<CompNode>
{
public:
    PTV_DATA_XML_NAME("compNodes", false)
};

} // namespace Ptv::MVXData::Content
