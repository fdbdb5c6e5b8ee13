/*
 * Hands out parameter modifiers through one process-wide factory slot, which setFactory fills and
 * create reads on each call, building a ParameterModifier directly while the slot is empty.
 */
#include "mvxdatacontrol/params/IParameterModifier.h"

#include "mvxdatacontrol/params/ParameterModifier.h"

namespace Ptv::MVXDataControl {

namespace {

IParameterModifier::Factory& parameterModifierFactory()
{
    // Constructed on first use, so a setFactory call made while other static objects are being
    // initialised already finds it built.
    static IParameterModifier::Factory factory;
    return factory;
}

} // namespace

IParameterModifier::IParameterModifier() = default;
IParameterModifier::~IParameterModifier() = default;

void IParameterModifier::setFactory(Factory factory)
{
    parameterModifierFactory() = std::move(factory);
}

std::unique_ptr<IParameterModifier> IParameterModifier::create(const ParameterListBox& parameters,
                                                               const Ptv::MVXData::Desc::Parameter* description,
                                                               bool useSecondRelativeMode, const QString& mergeKey)
{
    if (!description || !parameters)
        return nullptr;
    // An empty std::function tests false, which is how setFactory with an empty factory restores
    // the default.
    if (const Factory& factory = parameterModifierFactory())
        return factory(parameters, description, useSecondRelativeMode, mergeKey);
    return std::make_unique<ParameterModifier>(parameters, description, useSecondRelativeMode, mergeKey);
}

} // namespace Ptv::MVXDataControl
