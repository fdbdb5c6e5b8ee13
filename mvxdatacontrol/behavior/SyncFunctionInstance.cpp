#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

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
    return ReferenceArrivals::functions();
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
    m_inputs.clear();
    FuncNode* node = m_node.get();
    // A node without a call URL calls nothing that can be followed.
    const Ptv::MVXData::Content::ConstantValueString* url =
        node ? RetrieveFunctionInstanceDependency::callUrlOf(*node) : nullptr;
    if (!url) {
        m_namedWatch.clear();
        return;
    }
    syncFunctionInstanceArrivals().subscribe(this, ReferenceArrivals::keyOfUrl(QString::fromStdString(url->value())));
    // The URL names the first item of its name, whatever its kind: a folder
    // or a resource there hides every function of the name, and its list
    // is heard for one to become the named one.
    BaseObject* named = namedObject();
    m_namedWatch.follow(named, Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(node),
                        QString::fromStdString(url->value()));
    auto* function = dynamic_cast<Function*>(named);
    if (!function)
        return;
    m_function.reset(function);
    function->paramInputs.addListener(m_inputsWatcher);
    for (ParamInput* input : function->paramInputs.items())
        m_inputs.push_back({Ptv::Data::DataPointerBox<ParamInput>(input), input->identifier.value()});
}

BaseObject* SyncFunctionInstance::namedObject() const
{
    FuncNode* node = m_node.get();
    const Ptv::MVXData::Content::ConstantValueString* url =
        node ? RetrieveFunctionInstanceDependency::callUrlOf(*node) : nullptr;
    auto* root = url ? Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(node) : nullptr;
    if (!root)
        return nullptr;
    BaseObject* named = UrlTools::getBoxesFromUrl(root, QString::fromStdString(url->value())).get();
    return named && named->isAttachedToRoot() ? named : nullptr;
}

void SyncFunctionInstance::onNamedChanged()
{
    // A function gone with none of its name left is kept until an undo
    // brings it back (it arrives then); one renamed away from the name is
    // no longer called (the watch stays on its list, which another coming
    // to the name is told by). Another item named now is followed: a
    // function, or a folder or a resource that hides them.
    BaseObject* named = namedObject();
    const Function* followed = m_function.get();
    if (m_namedWatch.namesAnother(named) || (!named && followed && followed->isAttachedToRoot()))
        resolve();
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
    ListMirrorHooks<Input> hooks;
    hooks.create = [](BaseObject* element) {
        auto* input = static_cast<ParamInput*>(element);
        return Input{Ptv::Data::DataPointerBox<ParamInput>(input), input->identifier.value()};
    };
    // The identifiers the function's inputs bear now, made at the first
    // removal the change holds.
    std::optional<std::unordered_set<std::string>> standing;
    hooks.dispose = [this, function, &standing](Input& entry, Ptv::Data::ModificationContext* context) {
        FuncNode* node = m_node.get();
        // An input taken out and put back before the change was told (a
        // nested edit taken back) keeps the caller's links (its entry is
        // kept, see `element`).
        if (!node || !context || isBackInList(entry.input.get(), function->paramInputs))
            return;
        // The links at the identifier the input bears go, and those at the
        // one it was copied with unless another input bears that one now:
        // the copy is not renamed with the input, and an undo or a
        // function brought back copies the identifier of that moment, so
        // either may be the one the caller's links name.
        const ParamInput* input = entry.input.get();
        const std::string current = input ? input->identifier.value() : entry.identifier;
        if (!standing) {
            standing.emplace();
            for (const ParamInput* other : function->paramInputs.items())
                standing->insert(other->identifier.value());
        }
        const bool copiedToo = current != entry.identifier && standing->count(entry.identifier) == 0;
        std::vector<Ptv::Data::DataPointerBox<Connection>> links;
        for (Connection* connection : node->connections.items()) {
            const std::string& linked = connection->identifier.value();
            if (linked == current || (copiedToo && linked == entry.identifier))
                links.emplace_back(connection);
        }
        for (const auto& link : links) {
            if (Connection* connection = link.get())
                removeConnection(*context, *connection);
        }
    };
    hooks.element = [](const Input& entry) -> const BaseObject* { return entry.input.get(); };
    // An undo, a redo or a rollback brings back what the command's
    // corrections wrote: nothing is written in them (an input an undo
    // takes out takes no link that stood before it was added).
    applyListChanges(message.changes, function->paramInputs, m_inputs, hooks,
                     Ptv::Data::ModificationContext::ofCommand(message.context));
}

Function* SyncFunctionInstance::function() const
{
    return m_function.get();
}

std::vector<std::string> SyncFunctionInstance::inputIdentifiers() const
{
    std::vector<std::string> identifiers;
    identifiers.reserve(m_inputs.size());
    for (const Input& input : m_inputs)
        identifiers.push_back(input.identifier);
    return identifiers;
}

} // namespace Ptv::MVXDataControl::Behavior
