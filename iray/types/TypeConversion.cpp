/*
 * Turns a renderer type and its parts into the program's types by recursion over the renderer's
 * kinds. One converter object serves one conversion: create tests for null, an earlier refusal,
 * depth and a part already made, then hands over to createByKind, which sends each part back
 * through convert one level deeper. convert adds the registration that create leaves out. The
 * first refusal is remembered in the converter, so the remaining steps return null and the whole
 * conversion fails, while a part that merely does not convert gives null without stopping the
 * rest.
 */
#include "iray/types/TypeConversion.h"

#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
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
#include <string>
#include <unordered_map>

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
        // Any result but 0 counts as no display name; whatever text was written is dropped so that
        // the value's own name takes its place below.
        if (getBlockAnnotationString(annotations.get(), "::anno::display_name(string)", 0, displayName) != 0)
            displayName.clear();
        value.displayName = displayName.empty() ? value.name : displayName;
        values.push_back(std::move(value));
    }
    const std::int32_t id = type.get_predefined_id();
    // The renderer's ids are matched one by one: -1 is an enum declared in a module, 0 and 1 are
    // the two known predefined ones, and any other id falls into one common kind.
    const std::int32_t kind = id == -1 ? MDLTypeEnum::UserDefined
                              : id == 0 ? MDLTypeEnum::GammaMode
                              : id == 1 ? MDLTypeEnum::IntensityMode
                                        : MDLTypeEnum::OtherPredefined;
    const char* symbol = type.get_symbol();
    return std::make_shared<MDLTypeEnum>(MDLPath(toMDLDatabaseName(symbol ? symbol : "")), std::move(values), kind,
                                         modifier);
}

/// The symbol of a struct or enum type, empty for other kinds.
std::string symbolOf(const rsdk::IType* type)
{
    const char* symbol = nullptr;
    if (const auto structure = rsdk::queryInterface<const rsdk::IType_struct>(type))
        symbol = structure->get_symbol();
    else if (const auto enumeration = rsdk::queryInterface<const rsdk::IType_enum>(type))
        symbol = enumeration->get_symbol();
    return symbol ? symbol : "";
}

/// The name a refused type is reported by: the symbol of the struct or enum
/// it is, aliases, or arrays of, else its kind's word.
std::string reportedName(const rsdk::IType* type)
{
    // The caller's pointer is only borrowed, so the handle takes a reference of its own; the
    // pointers the getters return further down are given to handles as they come.
    TypeHandle part(type ? rsdk::Handle<const rsdk::IType>::retained(type) : TypeHandle());
    // Each step goes one alias or array down; a chain longer than a type
    // may nest is named by what it is there.
    for (std::uint32_t step = 0; part && step <= 2 * MaxTypeDepth + 1; ++step) {
        // The symbol is asked for before stepping down, so an array of an alias of struct '::m::S'
        // is reported as '::m::S' after two steps.
        if (std::string symbol = symbolOf(part.get()); !symbol.empty())
            return symbol;
        if (const auto alias = rsdk::queryInterface<const rsdk::IType_alias>(part.get()))
            part = TypeHandle(alias->get_aliased_type());
        else if (const auto array = rsdk::queryInterface<const rsdk::IType_array>(part.get()))
            part = TypeHandle(array->get_element_type());
        else
            break;
    }
    // Reached with no part when the type was null or when an alias or array on the way had no type
    // below it.
    if (!part)
        return "unknown";
    switch (part->get_kind()) {
    case rsdk::IType::TK_ALIAS:
        return "alias";
    case rsdk::IType::TK_ARRAY:
        return "array";
    case rsdk::IType::TK_VECTOR:
        return "vector";
    case rsdk::IType::TK_MATRIX:
        return "matrix";
    // Scalars, resources and the like end here, and so does a struct or enum whose symbol is
    // empty.
    default:
        return "type of kind " + std::to_string(static_cast<int>(part->get_kind()));
    }
}

/// One conversion of a renderer type and its parts. Parts are converted
/// once per conversion by symbol (a struct of two fields of one struct
/// type converts it once), and no deeper than a type may nest: a part past
/// `MaxTypeDepth` levels, or a type holding more than `MaxTypeValues`
/// values, fails the whole conversion, logged once.
class ITypeConverter
{
public:
    explicit ITypeConverter(Context& context) : m_context(context) {}

    /// The part converted and made known to the type manager.
    Type::SPtr convert(const rsdk::IType* type, std::uint32_t level)
    {
        Type::SPtr created = create(type, level);
        if (!created)
            return nullptr;
        // The manager has to be locked for the call; when it is already gone the part counts as
        // not converted, even though it was created.
        const auto types = m_context.getTypeMgr().lock();
        return types ? types->registerType(created) : nullptr;
    }

    /// The part converted by kind.
    Type::SPtr create(const rsdk::IType* type, std::uint32_t level)
    {
        // After a refusal nothing more is created, so the conversion unwinds quickly through the
        // remaining parts.
        if (!type || m_refused)
            return nullptr;
        // The first call is the outermost type, because parts are reached only from within
        // createByKind; later calls leave the root as it is.
        if (!m_root)
            m_root = type;
        // The type asked for is level 0, so a part at level 64 is still converted and one at level
        // 65 is refused. This stops the recursion before the part is entered, which the bounds
        // test on a finished type could not do.
        if (level > MaxTypeDepth)
            return refuse(type, "nests deeper than " + std::to_string(MaxTypeDepth) + " levels");
        const rsdk::IType::Kind kind = type->get_kind();
        std::string key;
        if (kind == rsdk::IType::TK_STRUCT || kind == rsdk::IType::TK_ENUM) {
            // The modifier bits belong in the key because a built type cannot change its modifier:
            // '::m::S/0' and '::m::S/2' are two objects. Kinds other than struct and enum keep an
            // empty key and are made anew each time.
            key = symbolOf(type) + "/" + std::to_string(type->get_all_type_modifiers());
            if (const auto found = m_made.find(key); found != m_made.end())
                return found->second;
        }
        Type::SPtr made = createByKind(*type, level);
        // The test runs on each part as it is finished, so a part that is too large is refused
        // before anything is built around it, and before it can enter the table of made types.
        if (made && !isWithinTypeBounds(made))
            return refuse(type, "holds more than " + std::to_string(MaxTypeValues) + " values");
        if (made && !key.empty())
            m_made.emplace(std::move(key), made);
        return made;
    }

private:
    // Always gives null, so callers can return its result directly. The flag is set whether or not
    // there is a log manager to write to, since the flag and not the message ends the conversion.
    Type::SPtr refuse(const rsdk::IType* type, const std::string& why)
    {
        if (!m_refused) {
            m_refused = true;
            if (const auto& log = m_context.getLogMgr())
                logError(*log, "MDL type '" + reportedName(m_root ? m_root : type) + "' " + why);
        }
        return nullptr;
    }

    std::shared_ptr<MDLTypeStruct> convertStruct(const rsdk::IType_struct& type, Type::Modifier modifier,
                                                 std::uint32_t level)
    {
        std::vector<MDLTypeStruct::Member> members;
        for (std::size_t i = 0; i < type.get_size(); ++i) {
            const TypeHandle field(type.get_field_type(i));
            const char* name = type.get_field_name(i);
            // A field that gives null is still added, so member positions stay equal to the
            // renderer's field indices.
            members.push_back({convert(field.get(), level + 1), name ? name : ""});
            // Without this test a refused field would look like one that merely does not convert,
            // and the struct would be built around it.
            if (m_refused)
                return nullptr;
        }
        const std::int32_t id = type.get_predefined_id();
        // Predefined ids 0 to 4 move up by one to the program's kinds 1 to 5, so id 0 becomes 1
        // and id 4 becomes 5; an id of 5 or more is an other predefined struct.
        const std::int32_t kind = id == -1 ? MDLTypeStruct::UserDefined
                                  : (id >= 0 && id <= 4) ? id + 1
                                                         : MDLTypeStruct::OtherPredefined;
        const char* symbol = type.get_symbol();
        return std::make_shared<MDLTypeStruct>(DataFactory(&m_context),
                                               MDLPath(toMDLDatabaseName(symbol ? symbol : "")), std::move(members),
                                               kind, modifier);
    }

    Type::SPtr createByKind(const rsdk::IType& type, std::uint32_t level);

    Context& m_context;
    // Structs and enums made so far in this conversion, by symbol and modifier bits.
    std::unordered_map<std::string, Type::SPtr> m_made;
    bool m_refused = false;
    /// The type the conversion began with, which a refusal names.
    const rsdk::IType* m_root = nullptr;
};

} // namespace

Type::Modifier toTypeModifier(std::uint32_t bits)
{
    // The mask 6 is bits 2 and 4 together: 5 becomes 4, varying, and 1 becomes 0, none.
    return static_cast<Type::Modifier>(bits & 6u);
}

Type::SPtr convertIType(Context& context, const rsdk::IType* type)
{
    // A converter made for this call alone keeps a refusal or the made types of one conversion
    // from reaching the next.
    return ITypeConverter(context).convert(type, 0);
}

Type::SPtr createTypeFromIType(Context& context, const rsdk::IType* type)
{
    // Only the outermost type stays unregistered here; its parts still pass through convert.
    return ITypeConverter(context).create(type, 0);
}

Type::SPtr ITypeConverter::createByKind(const rsdk::IType& typeRef, std::uint32_t level)
{
    const rsdk::IType* type = &typeRef;
    const Type::Modifier modifier = toTypeModifier(type->get_all_type_modifiers());
    switch (type->get_kind()) {
    case rsdk::IType::TK_ALIAS: {
        const auto alias = rsdk::queryInterface<const rsdk::IType_alias>(type);
        const TypeHandle aliased(alias ? alias->get_aliased_type() : nullptr);
        const Type::SPtr converted = convert(aliased.get(), level + 1);
        // The alias itself leaves no type behind: the result is the aliased type again with the
        // modifier bits read from the alias. It costs a level all the same, which bounds long
        // alias chains.
        return converted ? converted->cloneWithModifier(DataFactory(&m_context), modifier) : nullptr;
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
        const Type::SPtr converted = convert(element.get(), level + 1);
        // A failed interface query gives a null element, which convert answers with null, so the
        // vector is read only where the query succeeded. The matrix and array cases rest on the
        // same rule.
        return converted ? MDLTypeVector::create(converted, vector->get_size(), modifier) : nullptr;
    }
    case rsdk::IType::TK_MATRIX: {
        const auto matrix = rsdk::queryInterface<const rsdk::IType_matrix>(type);
        const rsdk::Handle<const rsdk::IType_vector> column(matrix ? matrix->get_element_type() : nullptr);
        const Type::SPtr converted = convert(column.get(), level + 1);
        if (!converted)
            return nullptr;
        // A matrix is converted through its column vector: its own size is the number of columns
        // and the column's size the number of rows, so 2 columns of float3 are created with 2 and
        // 3.
        return MDLTypeMatrix::create(converted, matrix->get_size(), column->get_size(), modifier);
    }
    case rsdk::IType::TK_COLOR:
        return MDLTypeColor::create(modifier);
    case rsdk::IType::TK_ARRAY: {
        const auto array = rsdk::queryInterface<const rsdk::IType_array>(type);
        const TypeHandle element(array ? array->get_element_type() : nullptr);
        const Type::SPtr converted = convert(element.get(), level + 1);
        if (!converted)
            return nullptr;
        // A deferred array is settled before any size is read, as it has a symbol in place of a
        // number; a null symbol becomes an empty one.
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
        // The struct's own level is passed on unchanged, because convertStruct adds one for its
        // fields.
        return structure ? convertStruct(*structure, modifier, level) : nullptr;
    }
    case rsdk::IType::TK_TEXTURE: {
        const auto texture = rsdk::queryInterface<const rsdk::IType_texture>(type);
        // A failed query takes the shape -1, so the range test below turns it away together with
        // unknown shapes.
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
    // A kind without a case gives null but no refusal, so a struct with such a field is still
    // built.
    return nullptr;
}

} // namespace Ptv::IRay
