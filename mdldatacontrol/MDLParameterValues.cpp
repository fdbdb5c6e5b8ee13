/*
 * Turns the constant values on a graph's inputs into the value objects that instance parameters
 * hold. A single table pairs constant classes with value classes and type flags, and the functions
 * below work from it: a lookup by constant yields a copy, a lookup by flag yields a default value.
 * New objects are filled without history while nothing holds them yet, and enter the document
 * through the caller's modification context. Creating, refreshing and overwriting a parameter
 * differ in when an existing value is replaced.
 */
#include "mdldatacontrol/MDLParameterValues.h"

#include <array>
#include <memory>

#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/Parameter.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Type.h"

namespace Zel::MDLDataControl {

namespace {

namespace StoredContent = Zel::MDLData::Content;
namespace StoredConstants = Ptv::MVXData::Content;
namespace StoredTypeFlag = Ptv::MVXData::Desc::Type;
using Ptv::Data::BaseObject;

/// One row of the table: the constant kind, the parameter value kind it
/// becomes and the type flag whose default makes the same value kind.
struct StoredValueKind
{
    // The two tests must agree with the functions beside them: copy casts without checking and
    // relies on isConstant having accepted the object first.
    bool (*isConstant)(const BaseObject&);
    bool (*isValue)(const BaseObject&);
    BaseObject* (*copy)(const BaseObject& constant);
    BaseObject* (*initial)();
    // Not unique in the table: both the unsigned and the signed single integer carry INTEGER1.
    int typeFlag;
};

template <typename T>
bool isKind(const BaseObject& object)
{
    return dynamic_cast<const T*>(&object) != nullptr;
}

template <typename Constant, typename Value>
BaseObject* copyConstant(const BaseObject& constant)
{
    // The caller receives the new object and must either hand it to a holder or delete it.
    auto* value = new Value();
    value->setValueNoHistory(static_cast<const Constant&>(constant).value());
    return value;
}

/// An unsigned 32-bit constant is copied bit for bit into the signed int1.
BaseObject* copyUnsignedConstant(const BaseObject& constant)
{
    auto* value = new StoredContent::ValueInt1();
    // The unsigned value 4294967295, for example, becomes -1, and 7 stays 7.
    value->setValueNoHistory(Ptv::Data::Vec<int, 1>(static_cast<int>(static_cast<const StoredConstants::ConstantValueInt32&>(constant).value())));
    return value;
}

template <typename Value>
BaseObject* initialValue()
{
    return new Value();
}

template <typename Constant, typename Value>
constexpr StoredValueKind storedKind(int flag)
{
    return {&isKind<Constant>, &isKind<Value>, &copyConstant<Constant, Value>, &initialValue<Value>, flag};
}

const std::array<StoredValueKind, 11>& storedValueKinds()
{
    // The array size has to match the number of rows. Too small fails to compile, but too large
    // leaves a last row of null function pointers, which a lookup that matches no earlier row
    // would call.
    static const std::array<StoredValueKind, 11> kinds = {{
        storedKind<StoredConstants::ConstantValueBool, StoredContent::ValueBool>(StoredTypeFlag::BOOLEAN),
        {&isKind<StoredConstants::ConstantValueInt32>, &isKind<StoredContent::ValueInt1>, &copyUnsignedConstant,
         &initialValue<StoredContent::ValueInt1>, StoredTypeFlag::INTEGER1},
        storedKind<StoredConstants::ConstantValueInt1, StoredContent::ValueInt1>(StoredTypeFlag::INTEGER1),
        storedKind<StoredConstants::ConstantValueInt2, StoredContent::ValueInt2>(StoredTypeFlag::INTEGER2),
        storedKind<StoredConstants::ConstantValueInt3, StoredContent::ValueInt3>(StoredTypeFlag::INTEGER3),
        storedKind<StoredConstants::ConstantValueInt4, StoredContent::ValueInt4>(StoredTypeFlag::INTEGER4),
        storedKind<StoredConstants::ConstantValueFloat1, StoredContent::ValueFloat1>(StoredTypeFlag::FLOAT1),
        storedKind<StoredConstants::ConstantValueFloat2, StoredContent::ValueFloat2>(StoredTypeFlag::FLOAT2),
        storedKind<StoredConstants::ConstantValueFloat3, StoredContent::ValueFloat3>(StoredTypeFlag::FLOAT3),
        storedKind<StoredConstants::ConstantValueFloat4, StoredContent::ValueFloat4>(StoredTypeFlag::FLOAT4),
        storedKind<StoredConstants::ConstantValueString, StoredContent::ValueString>(StoredTypeFlag::STRING),
    }};
    return kinds;
}

const StoredValueKind* kindOfConstant(const BaseObject* constant)
{
    if (!constant)
        return nullptr;
    // A constant outside the table, such as an image, runs through all rows and gives null.
    for (const StoredValueKind& kind : storedValueKinds()) {
        if (kind.isConstant(*constant))
            return &kind;
    }
    return nullptr;
}

const StoredValueKind* kindOfFlag(int flag)
{
    // The flag is compared as a whole, not as a bit mask, so a combination of several flags
    // matches no row. For INTEGER1 the first of two rows answers, which does no harm because both
    // create a ValueInt1.
    for (const StoredValueKind& kind : storedValueKinds()) {
        if (kind.typeFlag == flag)
            return &kind;
    }
    return nullptr;
}

} // namespace

Ptv::Data::BaseObject* copyParameterValue(const BaseObject* constant)
{
    const StoredValueKind* kind = kindOfConstant(constant);
    return kind ? kind->copy(*constant) : nullptr;
}

Ptv::Data::BaseObject* parameterValueOfInput(const StoredConstants::ParamInput& input)
{
    BaseObject* value = copyParameterValue(input.defaultValue.child());
    // The type flag also steps in when there is a default value but the table has no row for its
    // class, not just when the default is missing.
    if (!value) {
        if (const StoredValueKind* flagKind = kindOfFlag(int(input.type.value())))
            value = flagKind->initial();
    }
    return value;
}

bool makeParameterFromInput(Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance& instance,
                            const StoredConstants::ParamInput& input, Ptv::Data::ModificationContext& context)
{
    // The value is made before the parameter, so an input without a usable kind returns false with
    // the instance untouched.
    BaseObject* value = parameterValueOfInput(input);
    if (!value)
        return false;
    auto parameter = std::make_unique<Zel::MDLData::Content::Parameter>();
    parameter->name.setValueNoHistory(input.identifier.value());
    parameter->value.setNoHistory(value);
    // The unique_ptr lets go here because the list takes over the parameter; deleting it
    // afterwards would destroy it twice.
    instance.mvxParameters.pushBack(context, parameter.release());
    return true;
}

bool refreshParameterFromInput(Zel::MDLData::Content::Parameter& parameter, const StoredConstants::ParamInput& input,
                               Ptv::Data::ModificationContext& context)
{
    // The name is written only when it differs, so an unchanged input adds no name change to the
    // edit.
    if (parameter.name.value() != input.identifier.value())
        parameter.name.setValue(context, input.identifier.value());
    // An input without a default gives nothing to compare with, so the current value stays,
    // whatever the type flag says.
    const BaseObject* constant = input.defaultValue.child();
    if (!constant)
        return true;
    for (const StoredValueKind& kind : storedValueKinds()) {
        if (!kind.isConstant(*constant))
            continue;
        const BaseObject* current = parameter.value.child();
        // A parameter set to 0.8 keeps it when the input's float1 default changes to 0.5, but a
        // default that is now a float3 replaces it. Since an unsigned and an int1 constant both
        // map to ValueInt1, switching between those two keeps the value as well.
        if (!current || !kind.isValue(*current))
            parameter.value.set(context, kind.copy(*constant));
    }
    return true;
}

bool setParameterFromConstant(Zel::MDLData::Content::Parameter& parameter, const BaseObject& constant,
                              Ptv::Data::ModificationContext& context)
{
    // Unlike refreshParameterFromInput, this overwrites a value of the same kind too.
    if (BaseObject* value = copyParameterValue(&constant))
        parameter.value.set(context, value);
    return true;
}

} // namespace Zel::MDLDataControl
