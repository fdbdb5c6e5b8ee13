/*
 * Presents a type description through the interface that fits its kind. makeTypeView switches on
 * the kind and creates one of the classes below, which hold nothing but the description and read
 * their answers from it. A getter that yields another type passes the nested description back
 * through makeTypeView, so a caller walks a nested type one new object at a time. descOf goes the
 * other way, from an interface pointer back to the description. The caller releases what it is
 * handed, and two calls for one description give two objects, so comparing pointers does not tell
 * whether types are equal.
 */
#include "platform/rsdk/src/TypeViews.h"

namespace rsdk::impl {

namespace {

template<class I>
class TypeView : public Object<I>, public TypeHolder
{
public:
    // The description must not be null, because the getters dereference it unchecked. makeTypeView
    // keeps this rule by returning before it constructs anything.
    explicit TypeView(TypeRef desc) : TypeHolder(std::move(desc)) {}

    IType::Kind get_kind() const override { return desc()->kind; }
    std::uint32_t get_all_type_modifiers() const override { return allModifiers(desc()); }
    // Gives a new object even when there is no alias to strip, so the result needs its own release
    // and is not this object.
    const IType* skip_all_type_aliases() const override { return makeTypeView(stripAliases(desc())); }
};

class AliasTypeView final : public TypeView<IType_alias>
{
public:
    using TypeView::TypeView;
    const IType* get_aliased_type() const override { return makeTypeView(desc()->element); }
    std::uint32_t get_type_modifiers() const override { return desc()->modifiers; }
    // An alias without a symbol answers null, which lets callers tell it from one whose symbol is
    // merely an empty string.
    const char* get_symbol() const override { return desc()->hasSymbol ? desc()->symbol.c_str() : nullptr; }
};

class EnumTypeView final : public TypeView<IType_enum>
{
public:
    using TypeView::TypeView;
    const char* get_symbol() const override { return desc()->symbol.c_str(); }
    std::size_t get_size() const override { return desc()->values.size(); }
    const char* get_value_name(std::size_t index) const override
    {
        return index < desc()->values.size() ? desc()->values[index].name.c_str() : nullptr;
    }
    // Index and code are different numbers: with values a = 5 and b = 9, index 1 gives code 9. An
    // index past the end also returns 0, which may be a real code, so only errors (0 or -1, and
    // optional) tells the two apart.
    std::int32_t get_value_code(std::size_t index, std::int32_t* errors) const override
    {
        const bool inside = index < desc()->values.size();
        if (errors)
            *errors = inside ? 0 : -1;
        return inside ? desc()->values[index].code : 0;
    }
    std::int64_t find_value(const char* name) const override
    {
        const auto& values = desc()->values;
        // The test of name inside the loop condition sends a null name straight to -1, before it
        // could be compared with a string.
        for (std::size_t i = 0; name && i < values.size(); ++i) {
            if (values[i].name == name)
                return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    // The inverse of get_value_code: it returns an index, not a code. If several values share a
    // code, the lowest index wins.
    std::int64_t find_value(std::int32_t code) const override
    {
        const auto& values = desc()->values;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].code == code)
                return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    std::int32_t get_predefined_id() const override { return desc()->predefined; }
    const IAnnotation_block* get_annotations() const override { return nullptr; }
    const IAnnotation_block* get_value_annotations(std::size_t index) const override
    {
        return index < desc()->values.size() ? retained(desc()->values[index].annotations.get()) : nullptr;
    }
};

template<class I>
class CompoundTypeView : public TypeView<I>
{
public:
    using TypeView<I>::TypeView;
    // The this-> is required because the base class depends on I, so a plain desc() would not be
    // looked up there.
    const IType* get_component_type(std::size_t index) const override
    {
        return makeTypeView(componentType(this->desc(), index));
    }
    std::size_t get_size() const override { return componentCount(this->desc()); }
};

class VectorTypeView final : public CompoundTypeView<IType_vector>
{
public:
    using CompoundTypeView::CompoundTypeView;
    // makeTypeViewAs queries the new object for the narrower interface and then drops the first
    // reference, leaving the caller one to release.
    const IType_atomic* get_element_type() const override { return makeTypeViewAs<IType_atomic>(desc()->element); }
};

class MatrixTypeView final : public CompoundTypeView<IType_matrix>
{
public:
    using CompoundTypeView::CompoundTypeView;
    const IType_vector* get_element_type() const override { return makeTypeViewAs<IType_vector>(desc()->element); }
};

class ArrayTypeView final : public CompoundTypeView<IType_array>
{
public:
    using CompoundTypeView::CompoundTypeView;
    const IType* get_element_type() const override { return makeTypeView(desc()->element); }
    bool is_immediate_sized() const override { return desc()->immediate; }
    // Only a deferred-size array has a size symbol; an immediate one answers null here, so check
    // is_immediate_sized first.
    const char* get_deferred_size() const override
    {
        return desc()->immediate ? nullptr : desc()->sizeSymbol.c_str();
    }
};

class StructTypeView final : public CompoundTypeView<IType_struct>
{
public:
    using CompoundTypeView::CompoundTypeView;
    const char* get_symbol() const override { return desc()->symbol.c_str(); }
    const IType* get_field_type(std::size_t index) const override
    {
        return index < desc()->fields.size() ? makeTypeView(desc()->fields[index].type) : nullptr;
    }
    const char* get_field_name(std::size_t index) const override
    {
        return index < desc()->fields.size() ? desc()->fields[index].name.c_str() : nullptr;
    }
    std::int64_t find_field(const char* name) const override
    {
        const auto& fields = desc()->fields;
        for (std::size_t i = 0; name && i < fields.size(); ++i) {
            if (fields[i].name == name)
                return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    std::int32_t get_predefined_id() const override { return desc()->predefined; }
    const IAnnotation_block* get_annotations() const override { return nullptr; }
};

class TextureTypeView final : public TypeView<IType_texture>
{
public:
    using TypeView::TypeView;
    // The description stores the shape as a plain value, which must use the same numbering as
    // Shape for this cast to hold.
    Shape get_shape() const override { return static_cast<Shape>(desc()->shape); }
};

} // namespace

// Kinds with nothing to add to the common getters use TypeView directly. A new kind needs a case
// here, or its descriptions yield null from the return after the switch.
const IType* makeTypeView(const TypeRef& desc)
{
    if (!desc)
        return nullptr;
    switch (desc->kind) {
    case IType::TK_ALIAS:
        return new AliasTypeView(desc);
    case IType::TK_BOOL:
        return new TypeView<IType_bool>(desc);
    case IType::TK_INT:
        return new TypeView<IType_int>(desc);
    case IType::TK_ENUM:
        return new EnumTypeView(desc);
    case IType::TK_FLOAT:
        return new TypeView<IType_float>(desc);
    case IType::TK_DOUBLE:
        return new TypeView<IType_double>(desc);
    case IType::TK_STRING:
        return new TypeView<IType_string>(desc);
    case IType::TK_VECTOR:
        return new VectorTypeView(desc);
    case IType::TK_MATRIX:
        return new MatrixTypeView(desc);
    case IType::TK_COLOR:
        return new CompoundTypeView<IType_color>(desc);
    case IType::TK_ARRAY:
        return new ArrayTypeView(desc);
    case IType::TK_STRUCT:
        return new StructTypeView(desc);
    case IType::TK_TEXTURE:
        return new TextureTypeView(desc);
    case IType::TK_LIGHT_PROFILE:
        return new TypeView<IType_light_profile>(desc);
    case IType::TK_BSDF_MEASUREMENT:
        return new TypeView<IType_bsdf_measurement>(desc);
    case IType::TK_BSDF:
        return new TypeView<IType_bsdf>(desc);
    case IType::TK_HAIR_BSDF:
        return new TypeView<IType_hair_bsdf>(desc);
    case IType::TK_EDF:
        return new TypeView<IType_edf>(desc);
    case IType::TK_VDF:
        return new TypeView<IType_vdf>(desc);
    }
    return nullptr;
}

TypeRef descOf(const IInterface* type)
{
    // The interface and TypeHolder are separate bases of a view, so a static cast cannot get from
    // one to the other. The dynamic cast also turns null and foreign objects into null.
    const auto* holder = dynamic_cast<const TypeHolder*>(type);
    return holder ? holder->desc() : nullptr;
}

} // namespace rsdk::impl
