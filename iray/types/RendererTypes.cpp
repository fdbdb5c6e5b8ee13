/*
 * Translates the program's types into renderer types and uses the renderer's own rules to compare
 * them. A type is first built without its modifier, recursing into the elements of vectors,
 * matrices and arrays, and is then wrapped in an alias if it has a modifier. The assignability and
 * equivalence checks convert both sides through one factory, strip the aliases again and compare
 * what is left, with a separate rule for arrays.
 */
#include "iray/types/RendererTypes.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeBSDF.h"
#include "iray/types/MDLTypeBSDFMeasurementReference.h"
#include "iray/types/MDLTypeBoolean.h"
#include "iray/types/MDLTypeColor.h"
#include "iray/types/MDLTypeDouble.h"
#include "iray/types/MDLTypeEDF.h"
#include "iray/types/MDLTypeEnum.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeHairBSDF.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/types/MDLTypeLightProfileReference.h"
#include "iray/types/MDLTypeMatrix.h"
#include "iray/types/MDLTypeString.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVDF.h"
#include "iray/types/MDLTypeVector.h"

namespace Ptv::IRay {

namespace {

using TypeHandle = rsdk::Handle<const rsdk::IType>;

template<class T>
bool is(const Type& type)
{
    return dynamic_cast<const T*>(&type) != nullptr;
}

/// The atomic element a vector, matrix or array needs: converted and
/// without aliases.
TypeHandle strippedElement(rsdk::IType_factory* factory, const Type::SPtr& element)
{
    // Converting an element with a modifier yields an alias, which is not an atomic type; without
    // the stripping, the vector and matrix branches would find no atomic type and give an empty
    // handle.
    const TypeHandle converted = toRendererType(factory, element);
    return converted ? TypeHandle(converted->skip_all_type_aliases()) : TypeHandle();
}

// Chooses the factory call by the C++ class of the type. Enums and structures are looked up by
// their MDL name, and a class that fits no branch gives an empty handle, which callers take as not
// convertible.
TypeHandle withoutModifier(rsdk::IType_factory* factory, const Type& type)
{
    if (is<MDLTypeBoolean>(type))
        return TypeHandle(factory->create_bool());
    if (is<MDLTypeInteger>(type))
        return TypeHandle(factory->create_int());
    if (is<MDLTypeFloat>(type))
        return TypeHandle(factory->create_float());
    if (is<MDLTypeDouble>(type))
        return TypeHandle(factory->create_double());
    if (is<MDLTypeString>(type))
        return TypeHandle(factory->create_string());
    if (is<MDLTypeColor>(type))
        return TypeHandle(factory->create_color());
    if (is<MDLTypeEnum>(type))
        return TypeHandle(factory->create_enum(toMDLName(type.getName()).c_str()));
    if (const auto* vector = dynamic_cast<const MDLTypeVector*>(&type)) {
        const auto atomic = strippedElement(factory, vector->getElementType(0)).as<const rsdk::IType_atomic>();
        return atomic ? TypeHandle(factory->create_vector(atomic.get(), vector->getSize())) : TypeHandle();
    }
    if (const auto* matrix = dynamic_cast<const MDLTypeMatrix*>(&type)) {
        const auto atomic = strippedElement(factory, matrix->getElementType(0)).as<const rsdk::IType_atomic>();
        if (!atomic)
            return {};
        // A matrix is built from its column type: 4 rows and 3 columns become a vector of 4 and
        // then a matrix of 3 such columns.
        const rsdk::Handle<const rsdk::IType_vector> column(
            factory->create_vector(atomic.get(), matrix->getRowCount()));
        return column ? TypeHandle(factory->create_matrix(column.get(), matrix->getColumnCount())) : TypeHandle();
    }
    if (const auto* array = dynamic_cast<const MDLTypeArray*>(&type)) {
        const TypeHandle element = strippedElement(factory, array->getElementType(0));
        if (!element)
            return {};
        // A negative size marks a deferred-size array, which is identified by its size symbol; 0
        // and above give an immediate size.
        if (array->getArraySize() < 0)
            return TypeHandle(factory->create_deferred_sized_array(element.get(), array->getSizeSymbol().c_str()));
        return TypeHandle(factory->create_immediate_sized_array(element.get(),
                                                                static_cast<std::size_t>(array->getArraySize())));
    }
    if (const auto* structure = dynamic_cast<const MDLTypeStruct*>(&type)) {
        const std::int32_t kind = structure->getPredefinedKind();
        // Predefined structures are fetched by id, which is one below the kind; other structures
        // are found by name.
        if (kind >= MDLTypeStruct::MaterialEmission && kind <= MDLTypeStruct::Material)
            return TypeHandle(factory->get_predefined_struct(kind - 1));
        return TypeHandle(factory->create_struct(toMDLName(type.getName()).c_str()));
    }
    if (const auto* texture = dynamic_cast<const MDLTypeTextureReference*>(&type)) {
        const std::int32_t shape = texture->getShape();
        // A shape outside 0 to 3 falls back to 0 so that the cast does not produce a value beyond
        // the handled shapes: 7 becomes 0, 2 stays 2.
        return TypeHandle(factory->create_texture(
            static_cast<rsdk::IType_texture::Shape>(shape >= 0 && shape <= 3 ? shape : 0)));
    }
    if (is<MDLTypeLightProfileReference>(type))
        return TypeHandle(factory->create_light_profile());
    if (is<MDLTypeBSDFMeasurementReference>(type))
        return TypeHandle(factory->create_bsdf_measurement());
    if (is<MDLTypeBSDF>(type))
        return TypeHandle(factory->create_bsdf());
    if (is<MDLTypeHairBSDF>(type))
        return TypeHandle(factory->create_hair_bsdf());
    if (is<MDLTypeEDF>(type))
        return TypeHandle(factory->create_edf());
    if (is<MDLTypeVDF>(type))
        return TypeHandle(factory->create_vdf());
    return {};
}

/// Both renderer types of a comparison, or false.
bool rendererPair(rsdk::IType_factory* factory, const Type::SPtr& lhs, const Type::SPtr& rhs, TypeHandle& left,
                  TypeHandle& right)
{
    // Both handles are written even when the result is false, so they may be used only after true.
    left = toRendererType(factory, lhs);
    right = toRendererType(factory, rhs);
    return left && right;
}

} // namespace

rsdk::Handle<const rsdk::IType> toRendererType(rsdk::IType_factory* factory, const Type::SPtr& type)
{
    // A level per element: a type past the bounds has no renderer type.
    if (!factory || !isWithinTypeBounds(type))
        return {};
    TypeHandle base = withoutModifier(factory, *type);
    // Without a modifier the plain type is returned, so an alias appears only where there is a
    // modifier to carry.
    if (!base || type->getModifier() == 0)
        return base;
    const std::int32_t modifier = type->getModifier();
    return TypeHandle(factory->create_alias(base.get(), static_cast<std::uint32_t>(modifier), modifierWord(modifier)));
}

rsdk::Handle<const rsdk::IType> toRendererType(Context& context, rsdk::ITransaction* transaction,
                                               const Type::SPtr& type)
{
    const auto factory = context.createTypeFactory(transaction);
    if (!factory || !type)
        return {};
    return toRendererType(factory.get(), type);
}

// Element types must be identical, with no conversion between them. A deferred-size target then
// takes an array of any size, while an immediate-sized one needs the same immediate size: float[3]
// fits float[N] and float[3], but float[N] and float[4] do not fit float[3].
bool areArrayTypesCompatible(rsdk::IType_factory* factory, const rsdk::IType_array* source,
                             const rsdk::IType_array* target)
{
    // Also covers a comparison of an array with something else: the cast to an array type gives
    // null for the other side, and the answer is false.
    if (!factory || !source || !target)
        return false;
    const TypeHandle sourceElement(source->get_element_type());
    const TypeHandle targetElement(target->get_element_type());
    if (factory->compare(sourceElement.get(), targetElement.get()) != 0)
        return false;
    if (!target->is_immediate_sized())
        return true;
    return source->is_immediate_sized() && source->get_size() == target->get_size();
}

bool isTypeAssignable(Context& context, const Type::SPtr& source, const Type::SPtr& target)
{
    // Held for the whole check and declared first, so the factory and the type handles are
    // released before it ends.
    const TransactionGuard guard = TransactionGuard::plain(context);
    const auto factory = context.createTypeFactory(guard.get());
    TypeHandle left;
    TypeHandle right;
    if (!factory || !rendererPair(factory.get(), source, target, left, right))
        return false;
    // Must come before the aliases are stripped, because the modifiers sit on them. Only varying
    // into uniform is refused here; an unmodified source passes.
    if ((right->get_all_type_modifiers() & rsdk::MK_UNIFORM) && (left->get_all_type_modifiers() & rsdk::MK_VARYING))
        return false;
    const TypeHandle strippedLeft(left->skip_all_type_aliases());
    const TypeHandle strippedRight(right->skip_all_type_aliases());
    if (strippedLeft->get_kind() == rsdk::IType::TK_ARRAY) {
        return areArrayTypesCompatible(factory.get(), strippedLeft.as<const rsdk::IType_array>().get(),
                                       strippedRight.as<const rsdk::IType_array>().get());
    }
    // The renderer reports incompatible types with a negative value; 0 and above cover both
    // compatible and identical types.
    return factory->is_compatible(strippedLeft.get(), strippedRight.get()) >= 0;
}

// Stricter than assignability for types other than arrays: they must be identical once the aliases
// are gone, so a type that merely converts to the other does not count. Modifiers are not
// compared, so uniform float and varying float are equivalent. Arrays follow the same element and
// size rule as in assignment.
bool isTypeEquivalent(Context& context, const Type::SPtr& lhs, const Type::SPtr& rhs)
{
    const TransactionGuard guard = TransactionGuard::plain(context);
    const auto factory = context.createTypeFactory(guard.get());
    TypeHandle left;
    TypeHandle right;
    if (!factory || !rendererPair(factory.get(), lhs, rhs, left, right))
        return false;
    const TypeHandle strippedLeft(left->skip_all_type_aliases());
    const TypeHandle strippedRight(right->skip_all_type_aliases());
    if (strippedLeft->get_kind() == rsdk::IType::TK_ARRAY) {
        return areArrayTypesCompatible(factory.get(), strippedLeft.as<const rsdk::IType_array>().get(),
                                       strippedRight.as<const rsdk::IType_array>().get());
    }
    return factory->compare(strippedLeft.get(), strippedRight.get()) == 0;
}

} // namespace Ptv::IRay
