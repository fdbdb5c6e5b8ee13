#include "mvxdatacontrol/errors/GraphRootErrorProvider.h"

#include <QCoreApplication>

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::MVXData::Content::Root;

GraphRootErrorProvider::GraphRootErrorProvider()
    : SingleDataErrorProvider("GraphRootErrorProvider", {})
{
}

GraphRootErrorProvider& GraphRootErrorProvider::instance()
{
    static GraphRootErrorProvider provider;
    return provider;
}

bool GraphRootErrorProvider::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    return dynamic_cast<const Root*>(object) != nullptr;
}

QSharedPointer<Msg> GraphRootErrorProvider::makeNoOutputMessage()
{
    return QSharedPointer<Msg>::create(QCoreApplication::translate("QObject", "No output node defined"), Msg::Warning);
}

Root* GraphRootErrorProvider::getField(Root* root)
{
    return root;
}

QSharedPointer<Msg> GraphRootErrorProvider::check(Root* root)
{
    if (!root || root->disabled.value() || !root->rootOutputs.empty())
        return {};
    return makeNoOutputMessage();
}

} // namespace Ptv::MVXDataControl::Errors
