#pragma once

#include "data/DataFactory.h"

namespace Zel::MDLData {

/// Makes the MDL objects that the package content lists cannot make
/// themselves: an `MDLGraph` for "mdl_graph" and an
/// `MDLGraphNodeImplementationMVXInstance` for
/// "mdl_node_implementation_mvx_instance"; null for every other name.
/// Registered in the component table at start-up, so that the package
/// reader hands it to the XML reader.
///
/// An object is made only for a container that can hold it (a list of
/// package content items for a graph, a node implementation for the
/// instance), or when no container is given: the XML reader puts whatever
/// a factory makes into the container it reads, and a graph inside, say, a
/// list of compositing nodes would be taken for a node.
class MDLDataFactory : public Ptv::Data::DataFactory
{
public:
    MDLDataFactory() = default;
    ~MDLDataFactory() override;

    Ptv::Data::BaseObject* create(const Ptv::Data::BaseObject* container, QStringView elementName) const override;
};

} // namespace Zel::MDLData
