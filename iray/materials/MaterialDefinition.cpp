/*
 * Answers questions about one material definition element by forwarding them to a record built for
 * that element type. The name, controllers and return value come out as references into the
 * record, so they stay valid no longer than this object. Only the export flag opens a transaction
 * in the code here.
 */
#include "iray/materials/MaterialDefinition.h"

#include "iray/materials/DefinitionRecord.h"
#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLNames.h"
#include "iray/types/PredefinedTypes.h"

namespace Ptv::IRay {

class MaterialDefinition::Data : public DefinitionRecord
{
public:
    using DefinitionRecord::DefinitionRecord;
};

MaterialDefinition::MaterialDefinition(Context& context, const std::string& name)
    : d(std::make_unique<Data>(context, name, rsdk::ELEMENT_TYPE_MATERIAL_DEFINITION))
{
}

MaterialDefinition::~MaterialDefinition() = default;

const std::string& MaterialDefinition::getName() const
{
    return d->getName();
}

Context* MaterialDefinition::getContext() const
{
    return d->getContext();
}

std::string MaterialDefinition::getModuleName() const
{
    return getModuleDatabaseName(getName()).str();
}

const std::shared_ptr<ParametersController>& MaterialDefinition::getParametersController() const
{
    return d->parameters();
}

const std::shared_ptr<AnnotationsController>& MaterialDefinition::getAnnotationsController() const
{
    return d->annotations();
}

const ReturnValue& MaterialDefinition::getReturnValue() const
{
    return d->returnValue([this] {
        Context* context = d->getContext();
        // Without a context the type is null, but the return value still carries the annotations.
        Type::SPtr type = context ? getPredefinedStructType(*context, MDLTypeStruct::Material, Type::None) : nullptr;
        return ReturnValue{std::move(type), d->returnAnnotations()};
    });
}

bool MaterialDefinition::isExported() const
{
    Context* context = d->getContext();
    if (!context)
        return false;
    // Declared before the access and the handle so that it is destroyed after them: both use its
    // transaction. A context that is gone, or a name that yields no material definition, reads as
    // not exported.
    const TransactionGuard guard = TransactionGuard::plain(*context);
    const ElementReadAccess access(guard.get(), getName(), nullptr);
    const auto material = access.materialDefinition();
    return material && material->is_exported();
}

} // namespace Ptv::IRay
