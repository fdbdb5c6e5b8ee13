#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"

#include <string>
#include <unordered_set>

#include <QString>

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/ListChanges.h"
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/io/ClassTest.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::Data::BaseObject;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::FuncNode;
using Ptv::MVXData::Content::Function;
using Ptv::MVXData::Content::ParamInput;

namespace {

/// The function-instance nodes, filed by the function they call.
ReferenceArrivals& syncFunctionInstanceArrivals()
{
    static ReferenceArrivals arrivals;
    return arrivals;
}

} // namespace

bool SyncFunctionInstance::appliesTo(BaseObject* object)
{
    return RetrieveFunctionInstanceDependency::appliesTo(object);
}

void SyncFunctionInstance::offered(BaseObject* object, Ptv::Data::ModificationContext*)
{
    if (ClassTest<Function>::test(object))
        syncFunctionInstanceArrivals().arrived(object);
}

SyncFunctionInstance::SyncFunctionInstance()
{
    m_inputsWatcher.connect(this, &SyncFunctionInstance::onParamInputsChanged);
}

SyncFunctionInstance::~SyncFunctionInstance()
{
    syncFunctionInstanceArrivals().unsubscribe(this);
}

void SyncFunctionInstance::attach(BaseObject* object, Ptv::Data::ModificationContext*)
{
    auto* node = dynamic_cast<FuncNode*>(object);
    if (!node)
        return;
    m_node.reset(node);
    resolve();
}

void SyncFunctionInstance::resolve()
{
    if (Function* previous = m_function.get())
        previous->paramInputs.removeListener(&m_inputsWatcher);
    m_function.reset();
    m_identifiers.clear();
    FuncNode* node = m_node.get();
    // A node without a call URL calls nothing that can be followed.
    const Ptv::MVXData::Content::ConstantValueString* url =
        node ? RetrieveFunctionInstanceDependency::callUrlOf(*node) : nullptr;
    if (!url)
        return;
    const QString text = QString::fromStdString(url->value());
    syncFunctionInstanceArrivals().subscribe(this, ReferenceArrivals::keyOfUrl(text));
    auto* root = Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(node);
    if (!root)
        return;
    auto* function = dynamic_cast<Function*>(UrlTools::getBoxesFromUrl(root, text).get());
    if (!function || !function->isAttachedToRoot())
        return;
    m_function.reset(function);
    function->paramInputs.addListener(m_inputsWatcher);
    for (const ParamInput* input : function->paramInputs.items())
        m_identifiers.push_back(input->identifier.value());
}

void SyncFunctionInstance::referenceArrived(BaseObject* object)
{
    const FuncNode* node = m_node.get();
    if (node && node->isAttachedToRoot() && dynamic_cast<Function*>(object))
        resolve();
}

void SyncFunctionInstance::onParamInputsChanged(const Ptv::Data::DataMessage& message)
{
    Function* function = m_function.get();
    if (!function || message.object.get() != &function->paramInputs)
        return;
    ListMirrorHooks<std::string> hooks;
    hooks.create = [](BaseObject* element) { return static_cast<ParamInput*>(element)->identifier.value(); };
    // The identifiers of the inputs the change put in that are in the list
    // (read once, at the first removal): an input taken out and put back
    // before the change was told (a nested edit taken back) keeps the
    // caller's links.
    std::unordered_set<std::string> putBack;
    bool putBackRead = false;
    hooks.dispose = [this, function, &message, &putBack, &putBackRead](std::string& identifier,
                                                                     Ptv::Data::ModificationContext* context) {
        FuncNode* node = m_node.get();
        if (!node || !context)
            return;
        if (!putBackRead) {
            putBackRead = true;
            for (const Ptv::Data::ModificationItem* item : message.items) {
                if (item && item->type == Ptv::Data::ModificationItem::Inserted
                    && isBackInList(item->child, function->paramInputs)) {
                    if (const auto* input = dynamic_cast<const ParamInput*>(item->child))
                        putBack.insert(input->identifier.value());
                }
            }
        }
        if (putBack.count(identifier))
            return;
        std::vector<Ptv::Data::DataPointerBox<Connection>> links;
        for (Connection* connection : node->connections.items()) {
            if (connection->identifier.value() == identifier)
                links.emplace_back(connection);
        }
        for (const auto& link : links) {
            if (Connection* connection = link.get())
                removeConnection(*context, *connection);
        }
    };
    applyListChanges(message.changes, function->paramInputs, m_identifiers, hooks, message.context);
}

Function* SyncFunctionInstance::function() const
{
    return m_function.get();
}

std::vector<std::string> SyncFunctionInstance::inputIdentifiers() const
{
    return m_identifiers;
}

} // namespace Ptv::MVXDataControl::Behavior
