#pragma once

// The private record of `ParametersController`, shared by its two source
// files.

#include "core/LifeMark.h"
#include "iray/materials/ElementAccess.h"
#include "iray/materials/ParametersController.h"
#include "iray/materials/TransactionGuard.h"

#include <QPointer>

#include <functional>

namespace Ptv::IRay {

class ParametersController::Impl
{
public:
    QPointer<Context> context;
    std::string elementName;
    std::int32_t elementKind = -1;
    std::shared_ptr<ParameterTable> table;
    /// A slot of a counted transaction's announcement may end the
    /// controller.
    Core::LifeMark life;

    bool isDefinition() const
    {
        return elementKind == rsdk::ELEMENT_TYPE_FUNCTION_DEFINITION
               || elementKind == rsdk::ELEMENT_TYPE_MATERIAL_DEFINITION;
    }
    bool isInstance() const
    {
        return elementKind == rsdk::ELEMENT_TYPE_FUNCTION_CALL
               || elementKind == rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE;
    }
    /// Sets the expression as the argument in the guard's transaction
    /// (steps of setting and resetting); false, aborting, on any failure.
    bool applyArgument(TransactionGuard& guard, ElementAccess& access, const std::string& name,
                       const rsdk::IExpression* expression) const;
    /// The argument expression of a value: a constant, a call, or the
    /// instance's own argument of the parameter it names; false (logged
    /// where the value gives another kind of expression) when it makes none.
    bool argumentOf(TransactionGuard& guard, ElementAccess& access, const Data::SPtr& value,
                    rsdk::Handle<const rsdk::IExpression>& argument) const;
    /// Whether the element accessed is a call or an instance; false,
    /// aborting, otherwise.
    bool isInstanceAccess(TransactionGuard& guard, const ElementAccess& access) const;
    /// Opens the reset of an instance's arguments: the definition's
    /// defaults and the parameter types; false, aborting, when the element
    /// is not an instance or either is missing.
    bool openForReset(TransactionGuard& guard, ElementAccess& access,
                      rsdk::Handle<const rsdk::IExpression_list>& defaults,
                      rsdk::Handle<const rsdk::IType_list>& types) const;
    /// The default argument of the parameter at `index` of `types`: the
    /// definition's default, else a constant of the parameter type's
    /// default value; false when neither can be made.
    bool defaultArgument(TransactionGuard& guard, const rsdk::IExpression_list& defaults,
                         const rsdk::IType_list& types, std::size_t index,
                         rsdk::Handle<const rsdk::IExpression>& argument) const;
    /// Reads into `value` the entry that `pick` takes from the arguments of
    /// an instance or the defaults of a definition, in a plain transaction;
    /// false (`value` untouched) when there is none or it does not convert.
    bool readArgument(const std::function<const rsdk::IExpression*(const rsdk::IExpression_list&)>& pick,
                      Data::SPtr& value) const;
};

} // namespace Ptv::IRay
