/*
 * Fetches the renderer's built-in material structures and enums and returns them as types with a
 * chosen modifier. Both public functions check the kind first, then pass a small fetch function to
 * the shared template, which opens the transaction, converts the result and adjusts the modifier.
 */
#include "iray/types/PredefinedTypes.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/types/DataFactory.h"
#include "iray/types/TypeConversion.h"

namespace Ptv::IRay {

namespace {

/// The converted renderer type of class T with the modifier asked for.
template<class T, class Fetch>
std::shared_ptr<T> predefinedType(Context& context, Type::Modifier modifier, Fetch fetch)
{
    // Declared first so that it is destroyed last: the factory comes from its transaction, and the
    // factory and type handle must be released before it closes.
    TransactionGuard guard(context);
    if (!guard.isValid())
        return nullptr; // a slot of the opening may have ended the context
    const auto factory = context.createTypeFactory(guard.get());
    if (!factory)
        return nullptr;
    const rsdk::Handle<const rsdk::IType> type(fetch(*factory));
    if (!type)
        return nullptr;
    auto converted = std::dynamic_pointer_cast<T>(convertIType(context, type.get()));
    // A type that already has the modifier is returned as converted; otherwise a copy gets it and
    // the converted type stays unchanged.
    if (!converted || converted->getModifier() == modifier)
        return converted;
    return std::dynamic_pointer_cast<T>(converted->cloneWithModifier(DataFactory(&context), modifier));
}

} // namespace

std::shared_ptr<MDLTypeStruct> getPredefinedStructType(Context& context, std::int32_t kind, Type::Modifier modifier)
{
    if (kind < MDLTypeStruct::MaterialEmission || kind > MDLTypeStruct::Material)
        return nullptr;
    return predefinedType<MDLTypeStruct>(context, modifier, [kind](rsdk::IType_factory& factory) {
        // Kinds start at 1 and renderer ids at 0, so kind 5 asks for id 4.
        return static_cast<const rsdk::IType*>(factory.get_predefined_struct(kind - 1));
    });
}

std::shared_ptr<MDLTypeEnum> getPredefinedEnumType(Context& context, std::int32_t kind, Type::Modifier modifier)
{
    if (kind != MDLTypeEnum::GammaMode && kind != MDLTypeEnum::IntensityMode)
        return nullptr;
    return predefinedType<MDLTypeEnum>(context, modifier, [kind](rsdk::IType_factory& factory) {
        return static_cast<const rsdk::IType*>(factory.get_predefined_enum(kind - 1));
    });
}

} // namespace Ptv::IRay
