/*
 * Mirrors a parameter list with one slot per element and records the string constants of the
 * parameters whose names were given. The names come first, then `listenParameters` fills the slots
 * through `applyListChanges`, the same path that later list messages take. Below the list, a
 * listening hears its parameter's value, to move on to a new constant, and the constant itself, to
 * record it again under a new text. A slot that leaves the mirror goes through `destroyListening`,
 * which also takes its constant out of the dictionary.
 */
#include "mvxdatacontrol/behavior/RetrieveParameterDependency.h"

#include <algorithm>

#include "data/DataMessage.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/behavior/ListChanges.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::Data::BaseObject;
using Ptv::MVXData::Content::ConstantValueString;
using Ptv::MVXData::Content::Parameter;
using Ptv::MVXData::Content::ParamValue;

// ---- ParameterListening -------------------------------------------------------

RetrieveParameterDependency::ParameterListening::ParameterListening(Parameter* parameter,
                                                                    RetrieveParameterDependency* owner)
    : m_parameter(parameter)
    , m_owner(owner)
{
    m_valueListener.connect(this, &ParameterListening::onValueChanged);
    parameter->paramValue.addListener(m_valueListener);
    // The listener only tells of later changes, so the constant already held is taken up here.
    // Creating a listening may therefore write in the dictionary at once.
    listenValue(parameter->paramValue);
}

RetrieveParameterDependency::ParameterListening::~ParameterListening() = default;

ConstantValueString* RetrieveParameterDependency::ParameterListening::watchedConstant() const
{
    return dynamic_cast<ConstantValueString*>(m_constant.get());
}

void RetrieveParameterDependency::ParameterListening::listenValue(ParamValue& value)
{
    // The bridge to the former constant goes first, so that this listening follows one constant at
    // a time. A value holding no string constant leaves both members empty.
    m_attributeListener.reset();
    m_constant.reset();
    auto* constant = dynamic_cast<ConstantValueString*>(value.child());
    if (!constant)
        return;
    m_attributeListener = std::make_unique<Ptv::Data::ListenerBridge<1, 6>>();
    m_attributeListener->connect(this, &ParameterListening::onAttributeChanged);
    constant->addListener(*m_attributeListener);
    m_constant.reset(constant);
    m_owner->addDependency(Ptv::Data::DataPointerBox<Ptv::Data::Attribute<std::string>>(constant));
}

void RetrieveParameterDependency::ParameterListening::onValueChanged(const Ptv::Data::DataMessage& message)
{
    if (auto* value = dynamic_cast<ParamValue*>(message.object.get()))
        listenValue(*value);
}

void RetrieveParameterDependency::ParameterListening::onAttributeChanged(const Ptv::Data::DataMessage& message)
{
    auto* constant = dynamic_cast<ConstantValueString*>(message.object.get());
    if (!constant)
        return;
    const DependenciesDictionary::ObjectBox box(constant);
    // The removal goes by object, because the constant already holds its new text. When "a"
    // becomes "b", the record made under "a" is taken out and the constant is added again under
    // "b".
    m_owner->removeDependency(box);
    // A constant about to be deleted is only removed; adding it again would leave a record of a
    // dead object.
    if (!message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
        m_owner->addDependency(Ptv::Data::DataPointerBox<Ptv::Data::Attribute<std::string>>(constant));
}

// ---- RetrieveParameterDependency ------------------------------------------------

RetrieveParameterDependency::RetrieveParameterDependency() = default;

RetrieveParameterDependency::~RetrieveParameterDependency()
{
    // The constants' own listeners have forgotten them when they went.
    m_slots.clear();
    if (ParameterList* parameters = m_parameters.get())
        parameters->removeListener(&m_listListener);
}

void RetrieveParameterDependency::addWatchedParameter(const std::string& name)
{
    m_names.push_back(name);
}

void RetrieveParameterDependency::clearSlots()
{
    // `release` hands the ownership to `destroyListening`, which deletes the listening. The empty
    // slots left behind are dropped by the `clear` below.
    for (std::unique_ptr<ParameterListening>& slot : m_slots)
        destroyListening(slot.release());
    m_slots.clear();
}

void RetrieveParameterDependency::clearWatchedParameters()
{
    // Every listening goes with what it recorded, so that a list watched
    // again afterwards gets fresh slots that match it one to one.
    clearSlots();
    if (ParameterList* parameters = m_parameters.get())
        parameters->removeListener(&m_listListener);
    m_parameters.reset();
    // With the names gone, they must be given again before the next `listenParameters`, or its
    // slots are all null.
    m_names.clear();
}

void RetrieveParameterDependency::listenParameters(ParameterList& parameters)
{
    // Done before the box is pointed at the new list, as the slots mirror the former one.
    clearSlots();
    if (ParameterList* previous = m_parameters.get())
        previous->removeListener(&m_listListener);
    m_parameters.reset(&parameters);
    // Connected on the first list watched: a behaviour that never watches
    // one (a filter without resource parameter) keeps no handler.
    if (m_listListener.connectionCount() == 0)
        m_listListener.connect(this, &RetrieveParameterDependency::onParametersChanged);
    parameters.addListener(m_listListener);
    // The whole list is presented as one insertion: 3 parameters give an insertion of 3 at
    // position 0, hence 3 slots. The slots are empty at this point, so no `dispose` hook is
    // needed.
    Ptv::Data::ChildChangeList everything;
    if (parameters.size() > 0)
        everything.markInserted(0, std::int64_t(parameters.size()));
    ListMirrorHooks<std::unique_ptr<ParameterListening>> hooks;
    hooks.create = [this](BaseObject* element) {
        return std::unique_ptr<ParameterListening>(createListening(static_cast<Parameter*>(element)));
    };
    applyListChanges(everything, parameters, m_slots, hooks, nullptr);
}

void RetrieveParameterDependency::onParametersChanged(const Ptv::Data::DataMessage& message)
{
    ParameterList* parameters = m_parameters.get();
    // The slots match the watched list only, so a message about another object must not be applied
    // to them.
    if (!parameters || message.object.get() != parameters)
        return;
    ListMirrorHooks<std::unique_ptr<ParameterListening>> hooks;
    hooks.create = [this](BaseObject* element) {
        return std::unique_ptr<ParameterListening>(createListening(static_cast<Parameter*>(element)));
    };
    // Letting the slot's pointer delete the listening would leave its constant recorded, hence the
    // explicit hook.
    hooks.dispose = [this](std::unique_ptr<ParameterListening>& slot, Ptv::Data::ModificationContext*) {
        destroyListening(slot.release());
    };
    applyListChanges(message.changes, *parameters, m_slots, hooks, message.context);
}

RetrieveParameterDependency::ParameterListening* RetrieveParameterDependency::createListening(Parameter* parameter)
{
    if (!parameter)
        return nullptr;
    const std::string& name = parameter->name.value();
    // With the names "a" and "b", a parameter "a" counts 1 and is watched, while "c" counts 0 and
    // gets null. Adding "a" twice makes it count 2, which gives null as well. The null still fills
    // a slot, which keeps the positions in step with the list.
    if (std::count(m_names.begin(), m_names.end(), name) != 1)
        return nullptr;
    return new ParameterListening(parameter, this);
}

void RetrieveParameterDependency::destroyListening(ParameterListening* listening)
{
    if (!listening)
        return;
    // The constant is looked up while the listening still exists, as the listening holds the box
    // to it. With no parameter left, the listening is simply deleted.
    if (listening->parameter()) {
        if (ConstantValueString* constant = listening->watchedConstant())
            removeDependency(DependenciesDictionary::ObjectBox(constant));
    }
    delete listening;
}

std::vector<const RetrieveParameterDependency::ParameterListening*> RetrieveParameterDependency::listeningSlots() const
{
    std::vector<const ParameterListening*> result;
    result.reserve(m_slots.size());
    // Null slots are kept, so that an index here is the parameter's index in the list. The
    // pointers are borrowed and last only as long as their slots.
    for (const std::unique_ptr<ParameterListening>& slot : m_slots)
        result.push_back(slot.get());
    return result;
}

} // namespace Ptv::MVXDataControl::Behavior
