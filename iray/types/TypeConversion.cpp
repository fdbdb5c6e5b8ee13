#include "iray/types/TypeConversion.h"

#include "iray/runtime/Context.h"
#include "iray/types/AnnotationBlocks.h"
#include "iray/types/DataFactory.h"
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
#include "iray/types/TypeMgr.h"

#include <climits>

namespace Ptv::IRay {

namespace {

using TypeHandle = rsdk::Handle<const rsdk::IType>;

std::shared_ptr<MDLTypeEnum> convertEnum(const rsdk::IType_enum& type, Type::Modifier modifier)
{
    std::vector<MDLTypeEnum::Value> values;
    for (std::size_t i = 0; i < type.get_size(); ++i) {
        MDLTypeEnum::Value value;
        const char* name = type.get_value_name(i);
        value.name = name ? name : "";
        value.code = type.get_value_code(i);
        value.index = static_cast<std::uint32_t>(i);
        const rsdk::Handle<const rsdk::IAnnotation_block> annotations(type.get_value_annotations(i));
        std::string displayName;
        if (getBlockAnnotationString(annotations.get(), "::anno::display_name(string)", 0, displayName) != 0)
            displayName.clear();
        value.displayName = displayName.empty() ? value.name : displayName;
        values.push_back(std::move(value));
    }
    const std::int32_t id = type.get_predefined_id();
    const std::int32_t kind = id == -1 ? MDLTypeEnum::UserDefined
                              : id == 0 ? MDLTypeEnum::GammaMode
                              : id == 1 ? MDLTypeEnum::IntensityMode
                                        : MDLTypeEnum::OtherPredefined;
    const char* symbol = type.get_symbol();
    return std::make_shared<MDLTypeEnum>(MDLPath(toMDLDatabaseName(symbol ? symbol : "")), std::move(values), kind,
                                         modifier);
}

std::shared_ptr<MDLTypeStruct> convertStruct(Context& context, const rsdk::IType_struct& type,
                                             Type::Modifier modifier)
{
    std::vector<MDLTypeStruct::Member> members;
    for (std::size_t i = 0; i < type.get_size(); ++i) {
        const TypeHandle field(type.get_field_type(i));
        const char* name = type.get_field_name(i);
        members.push_back({convertIType(context, field.get()), name ? name : ""});
    }
    const std::int32_t id = type.get_predefined_id();
    const std::int32_t kind = id == -1 ? MDLTypeStruct::UserDefined
                              : (id >= 0 && id <= 4) ? id + 1
                                                     : MDLTypeStruct::OtherPredefined;
    const char* symbol = type.get_symbol();
    return std::make_shared<MDLTypeStruct>(DataFactory(&context), MDLPath(toMDLDatabaseName(symbol ? symbol : "")),
                                           std::move(members), kind, modifier);
}

} // namespace

Type::Modifier toTypeModifier(std::uint32_t bits)
{
    return static_cast<Type::Modifier>(bits & 6u);
}

Type::SPtr convertIType(Context& context, const rsdk::IType* type)
{
    Type::SPtr created = createTypeFromIType(context, type);
    if (!created)
        return nullptr;
    const auto types = context.getTypeMgr().lock();
    return types ? types->registerType(created) : nullptr;
}

Type::SPtr createTypeFromIType(Context& context, const rsdk::IType* type)
{
    if (!type)
        return nullptr;
    const Type::Modifier modifier = toTypeModifier(type->get_all_type_modifiers());
    switch (type->get_kind()) {
    case rsdk::IType::TK_ALIAS: {
        const auto alias = rsdk::queryInterface<const rsdk::IType_alias>(type);
        const TypeHandle aliased(alias ? alias->get_aliased_type() : nullptr);
        const Type::SPtr converted = convertIType(context, aliased.get());
        return converted ? converted->cloneWithModifier(DataFactory(&context), modifier) : nullptr;
    }
    case rsdk::IType::TK_BOOL:
        return MDLTypeBoolean::create(modifier);
    case rsdk::IType::TK_INT:
        return MDLTypeInteger::create(modifier);
    case rsdk::IType::TK_ENUM: {
        const auto enumeration = rsdk::queryInterface<const rsdk::IType_enum>(type);
        return enumeration ? convertEnum(*enumeration, modifier) : nullptr;
    }
    case rsdk::IType::TK_FLOAT:
        return MDLTypeFloat::create(modifier);
    case rsdk::IType::TK_DOUBLE:
        return MDLTypeDouble::create(modifier);
    case rsdk::IType::TK_STRING:
        return MDLTypeString::create(modifier);
    case rsdk::IType::TK_VECTOR: {
        const auto vector = rsdk::queryInterface<const rsdk::IType_vector>(type);
        const TypeHandle element(vector ? vector->get_element_type() : nullptr);
        const Type::SPtr converted = convertIType(context, element.get());
        return converted ? MDLTypeVector::create(converted, vector->get_size(), modifier) : nullptr;
    }
    case rsdk::IType::TK_MATRIX: {
        const auto matrix = rsdk::queryInterface<const rsdk::IType_matrix>(type);
        const rsdk::Handle<const rsdk::IType_vector> column(matrix ? matrix->get_element_type() : nullptr);
        const Type::SPtr converted = convertIType(context, column.get());
        if (!converted)
            return nullptr;
        return MDLTypeMatrix::create(converted, matrix->get_size(), column->get_size(), modifier);
    }
    case rsdk::IType::TK_COLOR:
        return MDLTypeColor::create(modifier);
    case rsdk::IType::TK_ARRAY: {
        const auto array = rsdk::queryInterface<const rsdk::IType_array>(type);
        const TypeHandle element(array ? array->get_element_type() : nullptr);
        const Type::SPtr converted = convertIType(context, element.get());
        if (!converted)
            return nullptr;
        if (!array->is_immediate_sized()) {
            const char* symbol = array->get_deferred_size();
            return std::make_shared<MDLTypeArray>(converted, std::string(symbol ? symbol : ""), modifier);
        }
        // A size no array type can hold does not convert.
        if (array->get_size() > static_cast<std::size_t>(INT32_MAX))
            return nullptr;
        return std::make_shared<MDLTypeArray>(converted, static_cast<std::int32_t>(array->get_size()), modifier);
    }
    case rsdk::IType::TK_STRUCT: {
        const auto structure = rsdk::queryInterface<const rsdk::IType_struct>(type);
        return structure ? convertStruct(context, *structure, modifier) : nullptr;
    }
    case rsdk::IType::TK_TEXTURE: {
        const auto texture = rsdk::queryInterface<const rsdk::IType_texture>(type);
        const std::int32_t shape = texture ? texture->get_shape() : -1;
        if (shape < 0 || shape > 3)
            return nullptr;
        return MDLTypeTextureReference::create(shape, modifier);
    }
    case rsdk::IType::TK_LIGHT_PROFILE:
        return MDLTypeLightProfileReference::create(modifier);
    case rsdk::IType::TK_BSDF_MEASUREMENT:
        return MDLTypeBSDFMeasurementReference::create(modifier);
    case rsdk::IType::TK_BSDF:
        return MDLTypeBSDF::create(modifier);
    case rsdk::IType::TK_HAIR_BSDF:
        return MDLTypeHairBSDF::create(modifier);
    case rsdk::IType::TK_EDF:
        return MDLTypeEDF::create(modifier);
    case rsdk::IType::TK_VDF:
        return MDLTypeVDF::create(modifier);
    }
    return nullptr;
}

} // namespace Ptv::IRay
