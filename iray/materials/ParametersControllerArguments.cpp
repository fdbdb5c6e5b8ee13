// The argument operations of `ParametersController`: reading arguments and
// defaults, setting arguments from values and resetting them, with the
// renderer's set-argument codes reported.

#include "core/LifeGuard.h"
#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/ParametersControllerImpl.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/ExpressionConversion.h"

#include <string_view>
#include <unordered_map>

namespace Ptv::IRay {

namespace {

// Callers pass only a nonzero result of set_argument, so a code outside -1 to -7 gets the generic
// text. The strings are literals, so the returned pointer needs no owner.
const char* setArgumentText(std::int32_t code)
{
    switch (code) {
    case -1:
        return "Invalid parameters(NULL pointer).";
    case -2:
        return "Parameter name does not exist.";
    case -3:
        return "The argument type does not match the parameter type.";
    case -4:
        return "The material instance is immutable(because it appears in a default of a material definition).";
    case -5:
        return "The parameter type is uniform, but the argument type is varying.";
    case -6:
        return "The argument expression is not a constant nor a call.";
    case -7:
        return "The argument contains references to DB elements in a scope that is more private scope than the "
               "scope of this material instance.";
    default:
        return "Unexpected SDK error";
    }
}

// Writes nothing when the context has no log manager; a refusal then shows only in the caller's
// return value or count.
void logArgumentWarning(Context& context, const std::string& text)
{
    if (context.getLogMgr())
        logError(*context.getLogMgr(), text);
}

} // namespace

// Success is the renderer's zero result; for any other code the matching text is logged and the
// guard aborted. On success the guard is left alone, so the edit stays part of its transaction.
// Callers test that the guard is valid before they come here.
bool ParametersController::Impl::applyArgument(TransactionGuard& guard, ElementAccess& access,
                                               const std::string& name, const rsdk::IExpression* expression) const
{
    const rsdk::Handle<rsdk::IScene_element> edited = access.edit();
    std::int32_t result = 0;
    // The interface alone does not decide: the kind recorded for the controller must agree with
    // it. If the two do not fit in either branch, the transaction is aborted with nothing set and
    // nothing logged.
    if (const auto call = edited.as<rsdk::IFunction_call>(); call && elementKind == rsdk::ELEMENT_TYPE_FUNCTION_CALL) {
        result = call->set_argument(name.c_str(), expression);
    } else if (const auto instance = edited.as<rsdk::IMaterial_instance>();
               instance && elementKind == rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE) {
        result = instance->set_argument(name.c_str(), expression);
    } else {
        guard.abort();
        return false;
    }
    if (result == 0)
        return true;
    logArgumentWarning(*context, setArgumentText(result));
    guard.abort();
    return false;
}

// The expression is converted while the transaction is still open, and the result is handed over
// after the inner block has closed it. `pick` runs only when a list was found, so it needs no null
// test of its own.
bool ParametersController::Impl::readArgument(
    const std::function<const rsdk::IExpression*(const rsdk::IExpression_list&)>& pick, Data::SPtr& value) const
{
    if (!context)
        return false;
    Data::SPtr read;
    {
        const TransactionGuard guard = TransactionGuard::plain(*context);
        rsdk::Handle<const rsdk::IExpression_list> list;
        // A kind that is neither a definition nor an instance leaves the list empty, and the
        // expression below is then null.
        if (isDefinition())
            list = ElementReadAccess(guard.get(), elementName, context->getMdlFactory()).getDefaults();
        else if (isInstance())
            list = ElementAccess(guard.get(), elementName, context->getMdlFactory(), false).getArguments();
        const rsdk::Handle<const rsdk::IExpression> expression(list ? pick(*list) : nullptr);
        read = expressionToData(*context, expression.get());
    }
    if (!read)
        return false;
    value = std::move(read);
    return true;
}

// Works for instances only; a definition gives an empty result, although getArgument reads a
// definition's defaults. Entries without a name or a convertible value are left out, so a position
// in the result is not a parameter index: if the second of three arguments does not convert, the
// third is found at position 1.
std::vector<std::pair<std::string, Data::SPtr>> ParametersController::getArguments() const
{
    std::vector<std::pair<std::string, Data::SPtr>> values;
    if (!d->context || !d->isInstance())
        return values;
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    const rsdk::Handle<const rsdk::IExpression_list> list =
        ElementAccess(guard.get(), d->elementName, d->context->getMdlFactory(), false).getArguments();
    if (!list)
        return values;
    values.reserve(list->get_size());
    for (std::size_t i = 0; i < list->get_size(); ++i) {
        const char* name = list->get_name(i);
        const rsdk::Handle<const rsdk::IExpression> expression(list->get_expression(i));
        Data::SPtr value = expression ? expressionToData(*d->context, expression.get()) : nullptr;
        if (name && value)
            values.emplace_back(name, std::move(value));
    }
    return values;
}

// The index counts the entries of the list that readArgument opens, which is the list of defaults
// for a definition. No range check is made here; the index goes to get_expression as it is.
bool ParametersController::getArgument(std::size_t index, Data::SPtr& value) const
{
    return d->readArgument([index](const rsdk::IExpression_list& list) { return list.get_expression(index); },
                           value);
}

bool ParametersController::getArgument(const std::string& name, Data::SPtr& value) const
{
    return d->readArgument(
        [&name](const rsdk::IExpression_list& list) { return list.get_expression(name.c_str()); }, value);
}

// An instance is first traced to the name of its definition, so the result is the declared default
// and not the instance's current argument. A parameter without a default gives false and leaves
// `value` as it was; no constant is made up for it, as defaultArgument would do.
bool ParametersController::getDefaultValue(const std::string& name, Data::SPtr& value) const
{
    if (name.empty() || !d->context)
        return false;
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    std::string definition;
    if (d->isInstance())
        definition = ElementAccess(guard.get(), d->elementName, nullptr, false).getDefinitionName();
    else if (d->isDefinition())
        definition = d->elementName;
    else
        return false;
    const ElementReadAccess access(guard.get(), definition, nullptr);
    const rsdk::Handle<const rsdk::IExpression_list> defaults = access.getDefaults();
    const rsdk::Handle<const rsdk::IExpression> expression(defaults ? defaults->get_expression(name.c_str())
                                                                    : nullptr);
    if (expression)
        value = expressionToData(*d->context, expression.get());
    return expression && value;
}

// Leaves the guard open on failure, because its two callers react differently: setArgument aborts,
// while setArguments goes on to the parameter's default.
bool ParametersController::Impl::argumentOf(TransactionGuard& guard, ElementAccess& access, const Data::SPtr& value,
                                            rsdk::Handle<const rsdk::IExpression>& argument) const
{
    rsdk::Handle<rsdk::IExpression> expression = dataToExpression(*context, guard.get(), value);
    // A value that gives no expression (a call whose element is gone, say)
    // is a failure: it must not quietly become the definition's default.
    if (!expression)
        return false;
    switch (expression->get_kind()) {
    case rsdk::IExpression::EK_CONSTANT:
    case rsdk::IExpression::EK_CALL:
        argument = rsdk::Handle<const rsdk::IExpression>(expression);
        return true;
    // A parameter expression only names a position, so it is replaced by what the instance holds
    // there now: an expression with index 2 yields the current argument 2, be it a constant or a
    // call.
    case rsdk::IExpression::EK_PARAMETER: {
        const auto parameter = expression.as<const rsdk::IExpression_parameter>();
        const rsdk::Handle<const rsdk::IExpression_list> arguments = access.getArguments();
        argument = rsdk::Handle<const rsdk::IExpression>(
            arguments && parameter ? arguments->get_expression(parameter->get_index()) : nullptr);
        // True does not promise an argument here: it is empty when the list or the entry is
        // missing. setArguments tests for that, and setArgument passes the null on to
        // set_argument.
        return true;
    }
    default:
        logArgumentWarning(*context, "Provided data produce an invalid expression (neither constant, call nor parameter).");
        return false;
    }
}

bool ParametersController::setArgument(const std::string& name, const Data::SPtr& value)
{
    if (d->isDefinition() || name.empty() || !value || !d->context)
        return false;
    Context& context = *d->context;
    // The life guard ties the validity of the transaction to the controller. Until isValid has
    // been asked, neither `d` nor `name` may be used again.
    TransactionGuard guard(context, Core::LifeGuard(d->life));
    if (!guard.isValid())
        return false; // a slot of the opening may have ended the controller (and the name) or the context
    ElementAccess access(guard.get(), d->elementName, nullptr, false);
    if (!d->isInstanceAccess(guard, access))
        return false;
    rsdk::Handle<const rsdk::IExpression> argument;
    if (!d->argumentOf(guard, access, value, argument)) {
        // argumentOf does not abort, so it is done here; isInstanceAccess and applyArgument abort
        // for themselves.
        guard.abort();
        return false;
    }
    return d->applyArgument(guard, access, name, argument.get());
}

// A failure does not abort the guard, which lets setArguments skip one parameter and continue with
// the next. `index` must be a valid position in `types`.
bool ParametersController::Impl::defaultArgument(TransactionGuard& guard, const rsdk::IExpression_list& defaults,
                                                 const rsdk::IType_list& types, std::size_t index,
                                                 rsdk::Handle<const rsdk::IExpression>& argument) const
{
    const char* name = types.get_name(index);
    if (!name)
        return false;
    // The lookup goes by name because `index` belongs to `types`, and the defaults need not have
    // the same positions. The assignment also drops whatever a refused value left in `argument`.
    argument = rsdk::Handle<const rsdk::IExpression>(defaults.get_expression(name));
    if (argument)
        return true;
    const auto values = context->createValueFactory(guard.get());
    const auto expressions = context->createExpressionFactory(guard.get());
    if (!values || !expressions)
        return false;
    const rsdk::Handle<const rsdk::IType> type(types.get_type(index));
    const rsdk::Handle<rsdk::IValue> value(type ? values->create(type.get()) : nullptr);
    argument = rsdk::Handle<const rsdk::IExpression>(value ? expressions->create_constant(value.get()) : nullptr);
    return bool(argument);
}

// Asks the element found in the database, not the kind recorded in the controller, so a name that
// now stands for another sort of element is caught before anything is edited.
bool ParametersController::Impl::isInstanceAccess(TransactionGuard& guard, const ElementAccess& access) const
{
    if (access.getElementType() == rsdk::ELEMENT_TYPE_FUNCTION_CALL
        || access.getElementType() == rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE)
        return true;
    guard.abort();
    return false;
}

// After false the guard is already aborted and the caller just returns. After true both handles
// are set, which is why the callers dereference them without a test.
bool ParametersController::Impl::openForReset(TransactionGuard& guard, ElementAccess& access,
                                              rsdk::Handle<const rsdk::IExpression_list>& defaults,
                                              rsdk::Handle<const rsdk::IType_list>& types) const
{
    if (!isInstanceAccess(guard, access))
        return false;
    {
        // Access to the definition ends with this block; the defaults outlive it through the
        // caller's handle.
        const ElementReadAccess definition(guard.get(), access.getDefinitionName(), nullptr);
        defaults = definition.getDefaults();
    }
    types = access.getParameterTypes();
    if (!defaults || !types) {
        guard.abort();
        return false;
    }
    return true;
}

bool ParametersController::resetArgument(const std::string& name)
{
    if (d->isDefinition() || !d->context)
        return false;
    Context& context = *d->context;
    TransactionGuard guard(context, Core::LifeGuard(d->life));
    if (!guard.isValid())
        return false; // a slot of the opening may have ended the controller (and the name) or the context
    ElementAccess access(guard.get(), d->elementName, nullptr, false);
    rsdk::Handle<const rsdk::IExpression_list> defaults;
    rsdk::Handle<const rsdk::IType_list> types;
    if (!d->openForReset(guard, access, defaults, types))
        return false;
    // An unknown name gives a negative index. It has to be tested before the cast below, since -1
    // as a std::size_t would be the largest possible position.
    const std::int64_t index = types->get_index(name.c_str());
    rsdk::Handle<const rsdk::IExpression> argument;
    if (index < 0 || !d->defaultArgument(guard, *defaults, *types, static_cast<std::size_t>(index), argument)) {
        guard.abort();
        return false;
    }
    return d->applyArgument(guard, access, name, argument.get());
}

// Goes through the name, so the reset itself follows one path; an index without a parameter gives
// false.
bool ParametersController::resetArgument(std::size_t index)
{
    const auto parameter = getParameter(index);
    return parameter && resetArgument(parameter->getName());
}

// An empty list is the signal for setArguments to put every parameter back to its default. The
// count of those reset is dropped.
void ParametersController::resetArguments()
{
    setArguments({});
}

// An empty list resets all parameters and counts the defaults set. Otherwise only listed
// parameters change, and only accepted values count. With parameters a, b and c, a good value for
// a and a refused one for c, b is left alone, c gets its default and the result is 1.
std::size_t ParametersController::setArguments(const std::vector<std::pair<std::string, Data::SPtr>>& values)
{
    if (d->isDefinition() || !d->context)
        return 0;
    // Every argument is set in one transaction and one edit of the element:
    // an edit copies the element, and a transaction per argument made an
    // operation over all of them quadratic in the parameters. An argument
    // the renderer refuses is logged and keeps its value; the others are
    // set.
    Context& context = *d->context;
    TransactionGuard guard(context, Core::LifeGuard(d->life));
    if (!guard.isValid())
        return 0; // a slot of the opening may have ended the controller or the context
    ElementAccess access(guard.get(), d->elementName, nullptr, false);
    rsdk::Handle<const rsdk::IExpression_list> defaults;
    rsdk::Handle<const rsdk::IType_list> types;
    if (!d->openForReset(guard, access, defaults, types))
        return 0;
    // Edited once, ahead of the loop, and shared by all the calls of `apply`.
    const rsdk::Handle<rsdk::IScene_element> edited = access.edit();
    const auto call = edited.as<rsdk::IFunction_call>();
    const auto instance = edited.as<rsdk::IMaterial_instance>();
    const bool isCall = call && d->elementKind == rsdk::ELEMENT_TYPE_FUNCTION_CALL;
    const bool isInstance = instance && d->elementKind == rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE;
    if (!isCall && !isInstance) {
        guard.abort();
        return 0;
    }
    // Unlike applyArgument, a refusal is logged without aborting, because an abort would also
    // discard the arguments already set in this transaction.
    const auto apply = [&](const char* name, const rsdk::IExpression* argument) {
        const std::int32_t result = isCall ? call->set_argument(name, argument) : instance->set_argument(name, argument);
        if (result != 0)
            logArgumentWarning(context, setArgumentText(result));
        return result == 0;
    };
    // The keys and pointers refer into `values`, which must stay unchanged until the loop ends.
    std::unordered_map<std::string_view, const Data::SPtr*> byName;
    byName.reserve(values.size());
    for (const auto& [name, value] : values)
        byName.emplace(name, &value);
    std::size_t done = 0;
    // Runs over the parameters, not the list: arguments are set in parameter order, and a listed
    // name that matches no parameter has no effect.
    for (std::size_t i = 0; i < types->get_size(); ++i) {
        const char* name = types->get_name(i);
        const Data::SPtr* given = nullptr;
        if (!values.empty()) {
            const auto found = name ? byName.find(name) : byName.end();
            if (found == byName.end())
                continue;
            given = found->second;
        }
        rsdk::Handle<const rsdk::IExpression> argument;
        // The order of the tests matters: an empty value is not converted, and an empty argument
        // does not reach the renderer. Each failure falls through to the default.
        if (given && *given && d->argumentOf(guard, access, *given, argument) && argument && apply(name, argument.get())) {
            ++done;
            continue;
        }
        // No value, or a refused one: the default, as a reset.
        if (name && d->defaultArgument(guard, *defaults, *types, i, argument) && apply(name, argument.get()) && !given)
            ++done;
    }
    return done;
}

} // namespace Ptv::IRay
