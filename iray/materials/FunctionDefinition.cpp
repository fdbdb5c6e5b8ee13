/*
 * Answers questions about one function definition by reading its database element in short plain
 * transactions. The wrapper holds no element between calls: it keeps the name and the context in
 * its record, and Data::read() finds the element anew for each question. Return value and exported
 * flag pass through the record, which calls the given lambda to obtain them. Overload searches are
 * handed to the loaded module, which is looked up by the name that the database reports.
 */
#include "iray/materials/FunctionDefinition.h"

#include "iray/materials/DefinitionRecord.h"
#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLNames.h"
#include "iray/types/TypeConversion.h"

namespace Ptv::IRay {

// Adds typed access to function definitions to the shared record. What the callback returns must
// not point into the element, because the element and the transaction are released when read()
// returns.
class FunctionDefinition::Data : public DefinitionRecord
{
public:
    using DefinitionRecord::DefinitionRecord;

    /// Reads the function definition element in a plain transaction.
    template<class Read>
    auto read(Read read) const -> decltype(read(static_cast<const rsdk::IFunction_definition*>(nullptr)))
    {
        using Result = decltype(read(static_cast<const rsdk::IFunction_definition*>(nullptr)));
        Context* context = getContext();
        if (!context)
            return Result();
        // The guard is declared before the access so that it is destroyed after it: the element is
        // released while its transaction still exists.
        const TransactionGuard guard = TransactionGuard::plain(*context);
        const ElementReadAccess access(guard.get(), getName(), nullptr);
        const auto function = access.functionDefinition();
        // A context that is gone and an element that is no function definition give the same
        // default result: false for a flag, an empty pointer for a type.
        return function ? read(function.get()) : Result();
    }
};

FunctionDefinition::FunctionDefinition(Context& context, const std::string& name)
    : d(std::make_unique<Data>(context, name, rsdk::ELEMENT_TYPE_FUNCTION_DEFINITION))
{
}

FunctionDefinition::~FunctionDefinition() = default;

const std::string& FunctionDefinition::getName() const
{
    return d->getName();
}

Context* FunctionDefinition::getContext() const
{
    return d->getContext();
}

std::string FunctionDefinition::getModuleName() const
{
    Context* context = d->getContext();
    if (!context)
        return std::string();
    const TransactionGuard guard = TransactionGuard::plain(*context);
    const ElementReadAccess access(guard.get(), getName(), nullptr);
    const char* module = nullptr;
    // Material definitions are accepted here too, which is why this method opens the element
    // itself instead of using Data::read().
    if (const auto function = access.functionDefinition())
        module = function->get_module();
    else if (const auto material = access.materialDefinition())
        module = material->get_module();
    // The name belongs to the element, so it is converted to a string of its own while the access
    // is still alive.
    return module ? toMDLDatabaseName(module) : std::string();
}

const std::shared_ptr<ParametersController>& FunctionDefinition::getParametersController() const
{
    return d->parameters();
}

const std::shared_ptr<AnnotationsController>& FunctionDefinition::getAnnotationsController() const
{
    return d->annotations();
}

const ReturnValue& FunctionDefinition::getReturnValue() const
{
    // The lambda runs when the record has no return value yet. The type is converted inside the
    // read, while the renderer's type is still held; if the context is gone, the type stays empty
    // and the annotations are still asked for.
    return d->returnValue([this] {
        Type::SPtr type;
        if (Context* context = d->getContext()) {
            type = d->read([context](const rsdk::IFunction_definition* function) {
                const rsdk::Handle<const rsdk::IType> returned(function->get_return_type());
                return convertIType(*context, returned.get());
            });
        }
        return ReturnValue{std::move(type), d->returnAnnotations()};
    });
}

bool FunctionDefinition::isExported() const
{
    return d->exported(
        [this] { return d->read([](const rsdk::IFunction_definition* function) { return function->is_exported(); }); });
}

std::shared_ptr<MDLModule> FunctionDefinition::getModule() const
{
    Context* context = d->getContext();
    // The module manager is held only weakly by the context, so the lock can come back empty;
    // callers must expect a null module.
    const auto modules = context ? context->getMDLModuleMgr().lock() : nullptr;
    return modules ? modules->getModule(getModuleName()) : nullptr;
}

FunctionDefinition::SPtr FunctionDefinition::findOverloadForArgumentTypes(
    const std::unordered_map<std::string, Type::SPtr>& argumentTypes) const
{
    const auto module = getModule();
    // A null result can mean that the module is not loaded or that no overload was resolved; the
    // two cases look alike to the caller.
    return module ? module->resolveFunctionOverload(*this, argumentTypes) : nullptr;
}

std::vector<FunctionDefinition::SPtr> FunctionDefinition::getOverloads(const OverloadFilter& filter) const
{
    const auto module = getModule();
    return module ? module->getFunctionOverloads(*this, filter) : std::vector<SPtr>();
}

bool FunctionDefinition::hasSemantic(std::int32_t code) const
{
    // False can also mean that the definition could not be read, so a negative answer does not
    // prove that the function has another semantic.
    return d->read([code](const rsdk::IFunction_definition* function) { return function->get_semantic() == code; });
}

bool FunctionDefinition::isCast() const
{
    return hasSemantic(rsdk::DS_CAST);
}

bool FunctionDefinition::isArrayIndex() const
{
    return hasSemantic(rsdk::DS_ARRAY_INDEX);
}

bool FunctionDefinition::isTernary() const
{
    return hasSemantic(rsdk::DS_TERNARY);
}

bool FunctionDefinition::isFieldAccess() const
{
    return hasSemantic(rsdk::DS_INTRINSIC_DAG_FIELD_ACCESS);
}

bool FunctionDefinition::isArrayLength() const
{
    return hasSemantic(rsdk::DS_INTRINSIC_DAG_ARRAY_LENGTH);
}

bool FunctionDefinition::isArrayConstructor() const
{
    return d->read([](const rsdk::IFunction_definition* function) {
        const char* name = function->get_mdl_name();
        // The whole name must match, so a name that merely contains this text does not count. The
        // null test comes first because a std::string cannot be built from null.
        return name && std::string(name) == "T[](...)";
    });
}

bool FunctionDefinition::needsArguments() const
{
    // Each test reads the database by itself and the chain stops at the first match: a cast takes
    // one read, while an ordinary function takes all five.
    return isCast() || isTernary() || isArrayConstructor() || isArrayIndex() || isArrayLength();
}

} // namespace Ptv::IRay
