#include "mvxdatacontrol/errors/FuncNodeErrorProvider.h"

#include <typeinfo>

#include <QCoreApplication>

#include "mvxdata/content/GUILayout.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdatacontrol/graph/FuncDataModifier.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::MVXData::Content::FuncNode;

FuncNodeErrorProvider::FuncNodeErrorProvider()
    : SingleDataErrorProvider("FuncNodeErrorProvider", &FuncNodeErrorProvider::isRelevantChange)
{
}

FuncNodeErrorProvider& FuncNodeErrorProvider::instance()
{
    static FuncNodeErrorProvider provider;
    return provider;
}

bool FuncNodeErrorProvider::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    return dynamic_cast<const FuncNode*>(object) != nullptr;
}

bool FuncNodeErrorProvider::isRelevantChange(const FuncNode* node, const Ptv::Data::ModificationItem* item)
{
    for (const Ptv::Data::BaseObject* object = item ? item->object : nullptr; object && object != node;
         object = object->parent()) {
        if (typeid(*object) == typeid(Ptv::MVXData::Content::GUILayout))
            return false;
    }
    return true;
}

FuncNode* FuncNodeErrorProvider::getField(FuncNode* node)
{
    return node;
}

QSharedPointer<Msg> FuncNodeErrorProvider::check(FuncNode* node)
{
    if (!node)
        return {};
    // None for "instance" nodes and functions the node library lacks.
    const FuncNodeController::FunctionDesc function = FuncNodeController::getFunctionDesc(*node);
    if (!function)
        return {};
    const int kind = int(function->kind);
    const bool isSet = kind == Ptv::MVXData::Desc::FUNCTION_SET;
    const bool isGet = kind >= Ptv::MVXData::Desc::FUNCTION_GET_BOOL && kind <= Ptv::MVXData::Desc::FUNCTION_GET_STRING;
    if (!isSet && !isGet)
        return {};
    // The variable name: the string constant of the datum named like the
    // function (read only while the node is in the live tree).
    std::string name;
    if (node->isAttachedToRoot()) {
        const FuncDataModifier<std::string> reader(
            FuncDataModifier<std::string>::FuncDatasBox(&node->funcDatas), function);
        name = reader.getFuncDataValue();
    }
    if (!name.empty())
        return {};
    const QString text = isGet ? QCoreApplication::translate("QObject", "Some <b>Get</b> nodes don't have a variable name")
                               : QCoreApplication::translate("QObject", "Some <b>Set</b> nodes don't have a variable name");
    return QSharedPointer<Msg>::create(text, Msg::Warning);
}

} // namespace Ptv::MVXDataControl::Errors
