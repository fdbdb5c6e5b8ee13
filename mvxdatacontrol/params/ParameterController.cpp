/*
 * Binds one parameter description to a list of parameter values by way of a modifier, to which
 * nearly all calls are forwarded. The modifier may be null, so each forward tests it first and
 * otherwise answers with a neutral value. Changes travel the other way: the modifier's signal is
 * relayed to onValueChanged, which tells the owning parameters controller and then the slots of
 * valueChanged.
 */
#include "mvxdatacontrol/params/ParameterController.h"

#include "core/LifeGuard.h"
#include "data/ContainerUnionBase.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/InputInfo.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/PresetValue.h"

namespace Ptv::MVXDataControl {

// The description is kept as a raw pointer and must outlive the controller. The owner is not set
// here, so until ParametersController, a friend, fills it in, changes reach only valueChanged.
ParameterController::ParameterController(const Ptv::MVXData::Desc::Parameter* description, bool useSecondRelativeMode,
                                         int setKind, const ParameterListBox& parameters)
    : m_setKind(setKind)
    , m_description(description)
    , m_parameters(parameters)
{
    m_modifier = IParameterModifier::create(parameters, description, useSecondRelativeMode, QString());
    if (m_modifier)
        m_modifier->changed.setRelay<&ParameterController::onValueChanged>(this);
}

// The relay is cleared before the modifier is destroyed, so nothing it emits while going away can
// call into a controller that is itself being torn down.
ParameterController::~ParameterController()
{
    m_parameters.reset();
    if (m_modifier)
        m_modifier->changed.clearRelay();
    m_modifier.reset();
}

void ParameterController::onValueChanged()
{
    if (m_owner) {
        // Copied: a slot may rebuild the owner's controllers, this one with
        // them, and the slots after it still read the identifier.
        const std::string identifier = m_ownerIdentifier;
        // Must be taken before the signal is emitted. Afterwards this object may be deleted, so
        // only the local guard may be read until it has confirmed that the controller still lives.
        const Ptv::Core::LifeGuard alive(m_life);
        m_owner->parameterChanged(identifier);
        if (!alive)
            return;
    }
    valueChanged();
}

// Goes from the parameter to its parent list, then to the controller of that list, and asks it for
// the entry. A parameter whose parent is missing or is not a parameter list makes the cast yield
// null, so an empty list box is looked up.
ParameterController* ParameterController::fromBox(const ParameterBox& parameter)
{
    Ptv::MVXData::Content::Parameter* data = parameter.get();
    if (!data)
        return nullptr;
    auto* list = dynamic_cast<Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>*>(data->parent());
    ParametersController* parameters = ParametersController::fromBox(ParametersController::ParameterListBox(list));
    return parameters ? parameters->getParameterController(parameter) : nullptr;
}

unsigned int ParameterController::getType() const
{
    return m_description ? unsigned(m_description->type) : 0u;
}

boost::any ParameterController::getValue() const
{
    return m_modifier ? m_modifier->getValue() : boost::any();
}

ParameterController::ParameterBox ParameterController::getParameterValueBox() const
{
    return m_modifier ? m_modifier->getParameterBox() : ParameterBox();
}

bool ParameterController::isDynamic() const
{
    return m_modifier && m_modifier->isDynamic();
}

GraphController* ParameterController::getFunctionGraph() const
{
    if (!isDynamic())
        return nullptr;
    const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> holder = m_modifier->getFunctionGraph();
    // The modifier may hand back a union wrapping the graph or the graph itself: a wrapper is
    // replaced by its child, anything else is used as it is. A null holder fails the cast, stays
    // null and ends as a null result.
    auto* value = dynamic_cast<Ptv::Data::ContainerUnionBase*>(holder.get());
    Ptv::Data::BaseObject* graph = value ? value->child() : holder.get();
    return graph ? GraphControllerListener::controllerOf<GraphController>(GraphControllerListener::ObjectBox(graph))
                 : nullptr;
}

int ParameterController::getInheritanceMethod() const
{
    return m_modifier ? m_modifier->getInheritanceMethod() : InheritanceAbsolute;
}

int ParameterController::getDefaultInheritanceMethod() const
{
    return m_modifier ? m_modifier->getDefaultInheritanceMethod() : InheritanceAbsolute;
}

// Without a modifier the answer is true, unlike the other yes-or-no queries here, which fall back
// to false.
bool ParameterController::isDefaultValue() const
{
    return !m_modifier || m_modifier->isDefaultValue();
}

SpotColorPair ParameterController::getSpotColorInfo() const
{
    return m_modifier ? m_modifier->getSpotColorInfo() : SpotColorPair();
}

// Without a modifier the input argument is left untouched, so read it only after a true result.
bool ParameterController::getFunctionInputInfo(Ptv::MVXData::Desc::InputInfo& input) const
{
    return m_modifier && m_modifier->getFunctionInputInfo(input);
}

QString ParameterController::getValueText() const
{
    return m_modifier ? m_modifier->getValueText() : QString();
}

void ParameterController::setMergeKey(const QString& key)
{
    if (m_modifier)
        m_modifier->setMergeKey(key);
}

// As in the edits below, false covers both a missing modifier and a modifier that reported false;
// callers cannot tell the two apart.
bool ParameterController::resetToDefault()
{
    return m_modifier && m_modifier->resetToDefault();
}

bool ParameterController::switchToConstantValue(const boost::any& value)
{
    return m_modifier && m_modifier->switchToConstantValue(value);
}

bool ParameterController::setValueFromPreset(const PresetValue& value)
{
    return m_modifier && m_modifier->setValueFromPreset(value);
}

bool ParameterController::setFunctionParameterRelativeTo(InheritanceMethod method)
{
    return m_modifier && m_modifier->setFunctionParameterRelativeTo(method);
}

// Neither this switch nor its reverse tests isDynamic first; how a parameter already in the wanted
// state is treated is up to the modifier.
bool ParameterController::switchFromConstantValueToFuncGraph()
{
    return m_modifier && m_modifier->switchFromConstantValueToFuncGraph();
}

bool ParameterController::switchFromFuncGraphToConstantValue()
{
    return m_modifier && m_modifier->switchFromFuncGraphToConstantValue();
}

bool ParameterController::switchToEmptyFunction()
{
    return m_modifier && m_modifier->switchToEmptyFunction();
}

bool ParameterController::switchToFunctionFromInput(const Ptv::MVXData::Desc::InputInfo& input)
{
    return m_modifier && m_modifier->switchToFunctionFromInput(input);
}

} // namespace Ptv::MVXDataControl
