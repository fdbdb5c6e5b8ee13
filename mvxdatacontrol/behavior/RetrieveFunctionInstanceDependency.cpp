/*
 * Finds the function nodes whose library description has the instance kind, and has the base class
 * record the URL they call. `appliesTo` decides from the description alone, so a node can be
 * accepted and still hold no call URL; `attach` then watches nothing.
 */
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"

#include <QString>

#include "core/Log.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::MVXData::Content::FuncNode;

std::shared_ptr<Ptv::MVXData::Desc::Function> RetrieveFunctionInstanceDependency::getFunctionDescription(
    const FuncNode* node)
{
    if (!node)
        return nullptr;
    DataDescAccessor* library = DataDescAccessor::instance();
    Ptv::MVXData::Desc::Functions* functions = library ? library->getFunctions() : nullptr;
    // Null covers a missing library and a missing function table as well as an identifier with no
    // description.
    return functions ? functions->getFunction(node->function.value()) : nullptr;
}

bool RetrieveFunctionInstanceDependency::appliesTo(Ptv::Data::BaseObject* object)
{
    // Other objects are refused here without a warning, before the library is asked.
    auto* node = ClassTest<FuncNode>::cast(object);
    if (!node)
        return false;
    const std::shared_ptr<Ptv::MVXData::Desc::Function> description = getFunctionDescription(node);
    // The warning is also given when the library itself is not there, since the lookup then
    // returns null too.
    if (!description) {
        Ptv::Core::Log::warning(QStringLiteral("Behaviours"),
                                QStringLiteral("Function base for function %1 not found")
                                    .arg(QString::fromStdString(node->function.value())));
        return false;
    }
    return description->kind == Ptv::MVXData::Desc::FUNCTION_INSTANCE;
}

Ptv::MVXData::Content::ConstantValueString* RetrieveFunctionInstanceDependency::callUrlOf(FuncNode& node)
{
    // A node read from a file may lack its datum or hold another constant:
    // it then calls nothing that can be followed.
    Ptv::MVXData::Content::FuncData* first = node.funcDatas.itemAt(0);
    if (!first)
        return nullptr;
    // The cast gives null both for an empty value and for a constant of another class.
    return dynamic_cast<Ptv::MVXData::Content::ConstantValueString*>(first->constantValue.child());
}

void RetrieveFunctionInstanceDependency::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* node = dynamic_cast<FuncNode*>(object);
    if (!node)
        return;
    if (Ptv::MVXData::Content::ConstantValueString* url = callUrlOf(*node))
        watch(*url);
}

} // namespace Ptv::MVXDataControl::Behavior
