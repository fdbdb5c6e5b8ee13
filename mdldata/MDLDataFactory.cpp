/*
 * Matches an element name against two content classes and returns a new object for the caller to
 * take over, or null when the name is unknown or the container has the wrong type.
 */
#include "mdldata/MDLDataFactory.h"

#include "mdldata/content/MDLGraph.h"

namespace Zel::MDLData {

namespace {

template <typename T>
bool hasElementName(QStringView elementName)
{
    const QString& name = T::classXmlName().name;
    return elementName.size() == name.size() && elementName == name;
}

} // namespace

MDLDataFactory::~MDLDataFactory() = default;

Ptv::Data::BaseObject* MDLDataFactory::create(const Ptv::Data::BaseObject* container, QStringView elementName) const
{
    using namespace Content;
    if (hasElementName<MDLGraph>(elementName)) {
        // A null container skips the type check; one of another type fails the cast and yields
        // null.
        if (container && !dynamic_cast<const ContainerList<Ptv::MVXData::Content::ContentObjectBase>*>(container))
            return nullptr;
        return new MDLGraph();
    }
    if (hasElementName<MDLGraphNodeImplementationMVXInstance>(elementName)) {
        if (container && !dynamic_cast<const MDLGraphNodeImplementation*>(container))
            return nullptr;
        return new MDLGraphNodeImplementationMVXInstance();
    }
    return nullptr;
}

} // namespace Zel::MDLData
