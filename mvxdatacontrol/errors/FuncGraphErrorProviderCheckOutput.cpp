/*
 * Warns when a function graph's root uid is 0 and stays silent for any other value. appliesTo()
 * picks the objects, getField() narrows a graph to its rootNode attribute, and check() judges that
 * attribute alone, without looking up whether the uid names an existing node.
 */
#include "mvxdatacontrol/errors/FuncGraphErrorProviderCheckOutput.h"

#include "mvxdatacontrol/errors/GraphRootErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

FuncGraphErrorProviderCheckOutput::FuncGraphErrorProviderCheckOutput()
    : SingleDataErrorProvider("FuncGraphErrorProviderCheckOutput", {})
{
}

FuncGraphErrorProviderCheckOutput& FuncGraphErrorProviderCheckOutput::instance()
{
    static FuncGraphErrorProviderCheckOutput provider;
    return provider;
}

bool FuncGraphErrorProviderCheckOutput::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    return dynamic_cast<const Ptv::MVXData::Content::FuncGraph*>(object) != nullptr;
}

Ptv::Data::Attribute<unsigned int>* FuncGraphErrorProviderCheckOutput::getField(Ptv::MVXData::Content::FuncGraph* graph)
{
    return graph ? &graph->rootNode : nullptr;
}

QSharedPointer<Ptv::Core::Msg> FuncGraphErrorProviderCheckOutput::check(Ptv::Data::Attribute<unsigned int>* rootNode)
{
    // A null attribute, which getField() gives for a null graph, passes without a message, as uid
    // 7 does.
    if (!rootNode || rootNode->value() != 0)
        return {};
    return GraphRootErrorProvider::makeNoOutputMessage();
}

} // namespace Ptv::MVXDataControl::Errors
