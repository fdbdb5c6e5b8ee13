#pragma once

#include <deque>
#include <string>
#include <vector>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/behavior/NamedObjectWatch.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::Data {
class BaseObject;
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class FuncNode;
class Function;
class ParamInput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl::Behavior {

/// Keeps a function-instance node in step with the function it calls: when
/// the function loses an input, the node loses its links into that input,
/// in the context of the edit that removed it. A function that enters the
/// live tree after the node (its package loaded later, or brought back by an
/// undo) is taken up when it arrives, and so is another function of its
/// name that becomes the one the URL names; one renamed away from the name
/// is let go. A folder or a resource first of the URL's name hides every
/// function of that name: the node then follows none.
class SyncFunctionInstance : private ReferenceArrivals::Subscriber
{
public:
    /// Only structs are looked at (`appliesTo`, `offered`): the notifier
    /// hands it no attribute, list or union.
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(Ptv::Data::BaseObject::Kind::Struct);

    /// Whether the object is a function node that calls another function
    /// (the test of the function-instance dependency behaviour).
    static bool appliesTo(Ptv::Data::BaseObject* object);
    /// Looks at every object entering the live tree: nodes waiting for an
    /// arriving function take it up.
    static void offered(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);

    SyncFunctionInstance();
    ~SyncFunctionInstance() override;
    SyncFunctionInstance(const SyncFunctionInstance&) = delete;
    SyncFunctionInstance& operator=(const SyncFunctionInstance&) = delete;

    /// Follows the function the node calls; the context is not used.
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    void onParamInputsChanged(const Ptv::Data::DataMessage& message);

    /// The function followed, or null.
    Ptv::MVXData::Content::Function* function() const;
    /// Identifiers of the function's inputs as last seen, in their order.
    std::vector<std::string> inputIdentifiers() const;

private:
    void referenceArrived(Ptv::Data::BaseObject* object) override;
    void resolve();
    /// The live item the call URL names now (of any kind), or null.
    Ptv::Data::BaseObject* namedObject() const;
    /// Follows what the URL names now when that is another live item.
    void onNamedChanged();

    /// One input of the function, with its identifier as copied when it
    /// came.
    struct Input
    {
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput> input;
        std::string identifier;
    };

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode> m_node;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function> m_function;
    std::deque<Input> m_inputs;
    Ptv::Data::ListenerBridge<1, 152> m_inputsWatcher;
    NamedObjectWatch m_namedWatch{[this] { onNamedChanged(); }};
};

} // namespace Ptv::MVXDataControl::Behavior
