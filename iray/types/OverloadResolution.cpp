/*
 * Picks the overloads of a function that fit the argument and return types known so far, and fills
 * the open argument slots from the overloads that remain. The public resolve functions each build
 * a short-lived Resolution over the caller's vectors and call run for a definition or runByName
 * for a database name. In run, the ternary, array index and array length operators follow type
 * rules of their own, while other definitions are filtered by visibility, tested by accepts and
 * used for deduction. Results travel through the caller's matching list, argument slots and
 * optional return record, which are changed in place.
 */
#include "iray/types/OverloadResolution.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/ParametersController.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeBoolean.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/types/MDLTypeMatrix.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/types/RendererTypes.h"
#include "iray/types/TypeMgr.h"

#include <algorithm>

namespace Ptv::IRay {

namespace {

using Definitions = std::vector<FunctionDefinition::SPtr>;

// Compares by name only; an empty type equals nothing, not even another empty one.
bool sameType(const Type::SPtr& lhs, const Type::SPtr& rhs)
{
    return lhs && rhs && lhs->getName() == rhs->getName();
}

bool isUniform(const Type::SPtr& type)
{
    return type && (type->getModifier() & Type::Uniform);
}

bool isVarying(const Type::SPtr& type)
{
    return type && (type->getModifier() & Type::Varying);
}

// Empty once the context's type manager is gone, in which case the slot being filled stays open.
Type::SPtr namedType(Context& context, const char* name)
{
    const auto types = context.getTypeMgr().lock();
    return types ? types->getType(name) : nullptr;
}

Type::SPtr parameterType(const FunctionDefinition& definition, std::size_t index)
{
    const auto& parameters = definition.getParametersController();
    return parameters ? parameters->getParameterType(index) : nullptr;
}

/// Exported, not hidden, and no field access unless allowed.
bool isVisible(const FunctionDefinition& definition, bool allowFieldAccess)
{
    if (!definition.isExported())
        return false;
    // Stays false when there is no annotations controller, so a definition without one counts as
    // not hidden.
    bool hidden = false;
    if (const auto& annotations = definition.getAnnotationsController())
        annotations->isHidden(hidden);
    return !hidden && (allowFieldAccess || !definition.isFieldAccess());
}

// Keeps the input order and drops empty pointers, so later loops can dereference each candidate.
Definitions visibleOnly(const Definitions& definitions, bool allowFieldAccess)
{
    Definitions visible;
    for (const auto& definition : definitions) {
        if (definition && isVisible(*definition, allowFieldAccess))
            visible.push_back(definition);
    }
    return visible;
}

/// The first type copied with modifier uniform when all are uniform, none
/// otherwise; empty when the types differ or there are none.
Type::SPtr commonType(Context& context, const std::vector<Type::SPtr>& types)
{
    // The first type must exist because the others are compared with it. The result is a copy with
    // a single modifier: uniform and uniform give uniform, uniform and unmodified give none, so a
    // deduced slot is uniform only if each candidate is.
    if (types.empty() || !types.front())
        return nullptr;
    bool uniform = true;
    for (const Type::SPtr& type : types) {
        if (!sameType(type, types.front()))
            return nullptr;
        uniform = uniform && isUniform(type);
    }
    return types.front()->cloneWithModifier(DataFactory(&context), uniform ? Type::Uniform : Type::None);
}

/// The state of one resolution.
struct Resolution
{
    Context& context;
    Definitions& matching;
    std::vector<Type::SPtr>& arguments;
    // Empty when no return type is asked for; the filter and accepts then leave the return type
    // unchecked.
    Type::SPtr wanted;
    // Null when resolving for a wanted return type and for signatures; setRecord then does
    // nothing.
    ReturnValue* record;
    bool allowFieldAccess;
    // The overloads that deduction reads: the matching ones or, when none match, the visible ones.
    Definitions candidates;

    // The slot count stands for the parameter count, open slots included, so two slots ask for
    // overloads of two parameters.
    OverloadFilter filter() const
    {
        OverloadFilter filter;
        filter.checkParameterCount = true;
        filter.parameterCount = arguments.size();
        if (wanted) {
            filter.checkReturnType = true;
            filter.returnType = wanted;
        }
        return filter;
    }

    // Slots are emptied rather than removed because callers index them by parameter position.
    void fail()
    {
        std::fill(arguments.begin(), arguments.end(), nullptr);
        matching.clear();
        candidates.clear();
    }

    // Looks the operator up again by name in its module and lists what is found there, not the
    // object passed in. Without a module or an entry of that name both lists end up empty, though
    // the slots and the record are still filled.
    void takeAlone(const FunctionDefinition& definition)
    {
        matching.clear();
        if (const auto module = definition.getModule()) {
            if (auto own = module->getFunctionDefinition(definition.getName()))
                matching.push_back(std::move(own));
        }
        candidates = matching;
    }

    void setRecord(Type::SPtr type)
    {
        if (record)
            *record = ReturnValue{std::move(type), nullptr};
    }

    /// Whether the candidate accepts the known argument types and the
    /// wanted return type.
    bool accepts(const FunctionDefinition& candidate)
    {
        // Open slots are skipped, so they rule no candidate out. A known argument only has to be
        // assignable to its parameter, while the return type must have the same name as the wanted
        // one.
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const Type::SPtr& argument = arguments[i];
            if (!argument)
                continue;
            const Type::SPtr parameter = parameterType(candidate, i);
            if (!isTypeAssignable(context, argument, parameter) || (isUniform(parameter) && isVarying(argument)))
                return false;
        }
        return !wanted || sameType(candidate.getReturnValue().type, wanted);
    }

    // Slot 0 is the condition; slots 1 and 2 are the two values and end up sharing one type: the
    // wanted one if given, else that of slot 1, else that of slot 2. With int in slot 1 and slot 2
    // open, both become int and so does the record.
    void ternary(const FunctionDefinition& definition)
    {
        if (arguments.size() < 3)
            return fail();
        if (arguments[0] && !dynamic_cast<const MDLTypeBoolean*>(arguments[0].get()))
            return fail();
        if (!arguments[0])
            arguments[0] = namedType(context, "mdl::bool");
        Type::SPtr common = wanted;
        if (!common) {
            common = arguments[1] ? arguments[1] : arguments[2];
            if (arguments[1] && arguments[2] && !isTypeAssignable(context, arguments[1], arguments[2]))
                return fail();
        }
        arguments[1] = common;
        arguments[2] = common;
        takeAlone(definition);
        setRecord(common);
    }

    // Slot 0 is the indexed value and slot 1 the index. The element type goes from the indexed
    // value to the record. If slot 0 is open it stays open, since a vector, matrix or array could
    // all hold the wanted element.
    void arrayIndex(const FunctionDefinition& definition)
    {
        if (arguments.size() < 2)
            return fail();
        if (arguments[1] && !dynamic_cast<const MDLTypeInteger*>(arguments[1].get()))
            return fail();
        if (!arguments[1])
            arguments[1] = namedType(context, "mdl::int");
        Type::SPtr element = wanted;
        if (const Type::SPtr indexed = arguments[0]) {
            Type::SPtr contained;
            const auto* array = dynamic_cast<const MDLTypeArray*>(indexed.get());
            if (array)
                contained = array->getElementType(0);
            else if (const auto* vector = dynamic_cast<const MDLTypeVector*>(indexed.get()))
                contained = vector->getElementType(0);
            else if (const auto* matrix = dynamic_cast<const MDLTypeMatrix*>(indexed.get()))
                contained = matrix->getElementType(0);
            else
                return fail();
            if (wanted && !sameType(contained, wanted))
                return fail();
            // Rebuilt from element type and modifier alone, so a float[3] argument does not carry
            // its size 3 into the slot; a deferred-size array is kept as it is.
            if (array && !array->isDeferredSize())
                arguments[0] = MDLTypeArray::create(contained, indexed->getModifier());
            if (!wanted)
                element = contained;
        }
        takeAlone(definition);
        setRecord(element);
    }

    void arrayLength(const FunctionDefinition& definition)
    {
        if (arguments.empty())
            return fail();
        if (wanted) {
            if (!dynamic_cast<const MDLTypeInteger*>(wanted.get()))
                return fail();
            // The length is an integer whatever the array holds, so the wanted type tells nothing
            // about the element and the slot is left open.
            arguments[0] = nullptr;
        } else if (const Type::SPtr argument = arguments[0]) {
            const auto* array = dynamic_cast<const MDLTypeArray*>(argument.get());
            if (!array)
                return fail();
            if (!array->isDeferredSize())
                arguments[0] = MDLTypeArray::create(array->getElementType(0), argument->getModifier());
        }
        takeAlone(definition);
        setRecord(namedType(context, "mdl::int"));
    }

    /// Matching, clearing, deduction and the return record over the
    /// visible overloads.
    void overloads(const Definitions& visible)
    {
        matching.clear();
        for (const auto& candidate : visible) {
            if (accepts(*candidate))
                matching.push_back(candidate);
        }
        // Without a match the known types are dropped too and the slots are deduced afresh from
        // the visible overloads, so the caller can get an empty matching list together with filled
        // slots.
        if (matching.empty())
            std::fill(arguments.begin(), arguments.end(), nullptr);
        candidates = matching.empty() ? visible : matching;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            // Known slots keep the caller's type, not the parameter's. With candidates
            // f(float,int) and f(float,float) and both slots open, slot 0 becomes float and slot 1
            // stays open because the names differ.
            if (arguments[i] || candidates.empty())
                continue;
            std::vector<Type::SPtr> types;
            for (const auto& candidate : candidates)
                types.push_back(parameterType(*candidate, i));
            arguments[i] = commonType(context, types);
        }
        if (!record)
            return;
        // A lone candidate hands over its whole return value; several are reduced to their common
        // type, which is empty when they disagree.
        if (candidates.size() == 1) {
            *record = candidates.front()->getReturnValue();
            return;
        }
        std::vector<Type::SPtr> returns;
        for (const auto& candidate : candidates)
            returns.push_back(candidate->getReturnValue().type);
        setRecord(commonType(context, returns));
    }

    // The operators are tested before any overload search because their rules use neither
    // visibility nor accepts.
    void run(const FunctionDefinition::SPtr& definition)
    {
        if (!definition)
            return fail();
        if (definition->isTernary())
            return ternary(*definition);
        if (definition->isArrayIndex())
            return arrayIndex(*definition);
        if (definition->isArrayLength())
            return arrayLength(*definition);
        overloads(visibleOnly(definition->getOverloads(filter()), allowFieldAccess));
    }

    void runByName(const std::string& name)
    {
        const auto module = getModuleOfName(&context, name);
        // Unlike fail, this leaves the slots and the record as they came in.
        if (!module) {
            matching.clear();
            return;
        }
        const FunctionDefinition::SPtr exact = module->getFunctionDefinition(name);
        // The name is searched as given first; only if that finds nothing is the signature cut off
        // and the bare name tried with the same filter.
        Definitions found = module->findFunctionOverloads(name, filter());
        if (found.empty())
            found = module->findFunctionOverloads(toMDLDatabaseName(getNameWithoutSignature(name)), filter());
        const Definitions visible = visibleOnly(found, false);
        // Reached when the exact definition exists but was filtered out, for example as hidden or
        // a field access. It then wins over the overloads found: its parameter types overwrite
        // known slots as well as open ones, and the record is left alone.
        if (exact && std::find(visible.begin(), visible.end(), exact) == visible.end()) {
            matching = {exact};
            candidates = matching;
            const auto& parameters = exact->getParametersController();
            const std::size_t count = parameters ? parameters->getParameters()->size() : 0;
            // Bounded by both lengths: with three slots and two parameters, slot 2 keeps its
            // value.
            for (std::size_t i = 0; i < arguments.size() && i < count; ++i)
                arguments[i] = parameters->getParameters()->at(i)->getType();
            return;
        }
        overloads(visible);
    }
};

} // namespace

FunctionDefinition::SPtr findFunctionDefinition(Context& context, const std::string& name)
{
    if (const auto definitions = context.getFunctionDefinitionMgr().lock()) {
        if (auto found = definitions->getFunctionDefinition(name))
            return found;
    }
    const auto module = getModuleOfName(&context, name);
    if (!module)
        return nullptr;
    OverloadFilter filter;
    filter.checkParameterCount = true;
    // The count is taken from the name itself, as there is no argument list to count here.
    filter.parameterCount = getParameterCount(name);
    Definitions found = module->findFunctionOverloads(name, filter);
    if (found.empty())
        found = module->findFunctionOverloads(toMDLDatabaseName(getNameWithoutSignature(name)), filter);
    for (const auto& definition : found) {
        if (isVisible(*definition, false))
            return definition;
    }
    return nullptr;
}

void resolveOverloads(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                      const FunctionDefinition::SPtr& definition, std::vector<Type::SPtr>& argumentTypes,
                      ReturnValue& returnValue, bool allowFieldAccess)
{
    // Members are set in declaration order: the null is the wanted type, the address is the
    // record. The variants for a return type fill the first and pass null for the second.
    Resolution resolution{context, matching, argumentTypes, nullptr, &returnValue, allowFieldAccess, {}};
    resolution.run(definition);
}

void resolveOverloadsForReturnType(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                                   const FunctionDefinition::SPtr& definition, std::vector<Type::SPtr>& argumentTypes,
                                   const Type::SPtr& returnType, bool allowFieldAccess)
{
    Resolution resolution{context, matching, argumentTypes, returnType, nullptr, allowFieldAccess, {}};
    resolution.run(definition);
}

void resolveOverloadsByName(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                            const std::string& name, std::vector<Type::SPtr>& argumentTypes,
                            ReturnValue& returnValue)
{
    Resolution resolution{context, matching, argumentTypes, nullptr, &returnValue, false, {}};
    resolution.runByName(name);
}

void resolveOverloadsByNameForReturnType(Context& context, std::vector<FunctionDefinition::SPtr>& matching,
                                         const std::string& name, std::vector<Type::SPtr>& argumentTypes,
                                         const Type::SPtr& returnType)
{
    Resolution resolution{context, matching, argumentTypes, returnType, nullptr, false, {}};
    resolution.runByName(name);
}

std::string getResolvedSignature(Context& context, const FunctionDefinition::SPtr& definition,
                                 const std::string& placeholder)
{
    if (!definition)
        return std::string();
    const auto& parameters = definition->getParametersController();
    const std::uint64_t count = parameters ? parameters->getParameterCount() : 0;
    if (count == 0)
        return getSimpleName(definition->getName());
    // With all slots open and no wanted type, accepts turns no visible overload away, so a type is
    // printed only where those overloads agree on it.
    std::vector<Type::SPtr> slots(static_cast<std::size_t>(count));
    Definitions matching;
    Resolution resolution{context, matching, slots, nullptr, nullptr, false, {}};
    resolution.run(definition);
    std::string text = getSimpleNameWithoutSignature(definition->getName()) + "(";
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0)
            text += ",";
        // With the placeholder T, slots holding float, nothing and "<0>[]" give "f(float,T,T[])";
        // the name "<0>" is printed like an open slot.
        const std::string simple = slots[i] ? getSimpleName(slots[i]->getName().str()) : std::string();
        if (!slots[i] || simple == "<0>")
            text += placeholder;
        else if (simple == "<0>[]")
            text += placeholder + "[]";
        else
            text += simple;
    }
    return text + ")";
}

FunctionDefinition::SPtr getFirstOverload(const FunctionDefinition::SPtr& definition)
{
    if (!definition)
        return nullptr;
    const Definitions overloads = definition->getOverloads();
    return overloads.empty() ? nullptr : overloads.front();
}

} // namespace Ptv::IRay
