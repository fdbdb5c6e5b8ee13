#pragma once

#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompOutputBridge.h"

namespace Ptv::MVXData::Content {

/// What a compositing node is: an atomic filter, an instance of another
/// graph, the node of a graph input or the node of a graph output.
class CompImplementation : public ContainerUnion<CompFilter, CompInstance, CompInputBridge, CompOutputBridge>
{
public:
    PTV_DATA_XML_NAME("compImplementation", false)
};

} // namespace Ptv::MVXData::Content
