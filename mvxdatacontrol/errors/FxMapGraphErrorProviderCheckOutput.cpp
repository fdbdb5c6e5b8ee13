/*
 * Applies the root uid test to FX-map graphs: getField() hands over the rootNode attribute and
 * check() returns a warning when its value is 0. The message comes from GraphRootErrorProvider, so
 * its wording stays the same as for compositing graphs.
 */
#include "mvxdatacontrol/errors/FxMapGraphErrorProviderCheckOutput.h"

#include "mvxdatacontrol/errors/GraphRootErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

FxMapGraphErrorProviderCheckOutput::FxMapGraphErrorProviderCheckOutput()
    : SingleDataErrorProvider("FxMapGraphErrorProviderCheckOutput", {})
{
}

FxMapGraphErrorProviderCheckOutput& FxMapGraphErrorProviderCheckOutput::instance()
{
    static FxMapGraphErrorProviderCheckOutput provider;
    return provider;
}

bool FxMapGraphErrorProviderCheckOutput::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    // Classes derived from FxMapGraph pass this test too.
    return dynamic_cast<const Ptv::MVXData::Content::FxMapGraph*>(object) != nullptr;
}

Ptv::Data::Attribute<unsigned int>* FxMapGraphErrorProviderCheckOutput::getField(Ptv::MVXData::Content::FxMapGraph* graph)
{
    return graph ? &graph->rootNode : nullptr;
}

QSharedPointer<Ptv::Core::Msg> FxMapGraphErrorProviderCheckOutput::check(Ptv::Data::Attribute<unsigned int>* rootNode)
{
    // The null test must come first, since getField() returns null for a null graph; a uid of 0
    // then goes on to the warning.
    if (!rootNode || rootNode->value() != 0)
        return {};
    return GraphRootErrorProvider::makeNoOutputMessage();
}

} // namespace Ptv::MVXDataControl::Errors
