/*
 * Converts values both ways between the renderer's interfaces and the program's Data classes.
 * Towards the program, a switch on the value's kind makes scalars directly, while most compounds
 * start as the default value of their converted type and are overwritten part by part, with a
 * recursive call for each part. Towards the renderer, dataToValue first walks the whole value to
 * check array sizes and only then lets convertValue build it, testing one Data class after
 * another. The context passed through supplies the data factory, the value factory and the log. A
 * step that cannot convert gives an empty result rather than an exception, so callers have to test
 * what they get.
 */
#include "iray/types/ValueConversion.h"

#include "iray/modules/MDLModuleLocation.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLBSDF.h"
#include "iray/types/MDLBSDFMeasurementReference.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLColor.h"
#include "iray/types/MDLDouble.h"
#include "iray/types/MDLEDF.h"
#include "iray/types/MDLEnum.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLHairBSDF.h"
#include "iray/types/MDLInteger.h"
#include "iray/types/MDLLightProfileReference.h"
#include "iray/types/MDLMatrix.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/MDLTextureReference.h"
#include "iray/types/MDLVDF.h"
#include "iray/types/MDLVector.h"
#include "iray/types/RendererTypes.h"
#include "iray/types/TypeConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Ptv::IRay {

namespace {

// A null text becomes an empty string, because constructing a std::string from a null pointer is
// undefined behaviour.
std::string textOf(const char* text)
{
    return text ? text : "";
}

/// The converted and registered type of a value, and its default value.
Data::SPtr defaultOfValueType(Context& context, const rsdk::IValue& value)
{
    const rsdk::Handle<const rsdk::IType> type(value.get_type());
    const Type::SPtr converted = convertIType(context, type.get());
    // The data factory is held weakly, so it can be gone by now. Then, or when the type does not
    // convert, the caller receives no default and its cast to the concrete class yields null as
    // well.
    const auto factory = context.getDataFactory().lock();
    return converted && factory ? factory->createData(converted) : nullptr;
}

// Passes shapes 1 to 3 through and turns everything else into 0: a shape of 4, a negative one, or
// a type that is no texture.
std::int32_t textureShape(const rsdk::IType* type)
{
    const auto texture = rsdk::queryInterface<const rsdk::IType_texture>(type);
    const std::int32_t shape = texture ? texture->get_shape() : 0;
    return shape >= 1 && shape <= 3 ? shape : 0;
}

// One value kind stands for several sorts of empty reference, so the kind says nothing about which
// is meant. The value's type decides the class to create; a type outside the listed kinds gives
// null.
Data::SPtr invalidDistribution(const rsdk::IValue& value)
{
    const rsdk::Handle<const rsdk::IType> type(value.get_type());
    // The switch has no case for an alias kind, so an aliased type has to be reduced to the type
    // behind it first.
    const rsdk::Handle<const rsdk::IType> stripped(type ? type->skip_all_type_aliases() : nullptr);
    if (!stripped)
        return nullptr;
    switch (stripped->get_kind()) {
    case rsdk::IType::TK_TEXTURE:
        return createEmptyTextureReference(stripped.as<const rsdk::IType_texture>().get());
    case rsdk::IType::TK_LIGHT_PROFILE:
        return MDLLightProfileReference::create();
    case rsdk::IType::TK_BSDF_MEASUREMENT:
        return MDLBSDFMeasurementReference::create();
    case rsdk::IType::TK_BSDF:
        return MDLBSDF::create();
    case rsdk::IType::TK_HAIR_BSDF:
        return MDLHairBSDF::create();
    case rsdk::IType::TK_EDF:
        return MDLEDF::create();
    case rsdk::IType::TK_VDF:
        return MDLVDF::create();
    default:
        return nullptr;
    }
}

/// The renderer type of a value's type, without aliases, as the interface.
template<class T>
rsdk::Handle<const T> rendererTypeOf(Context& context, rsdk::ITransaction* transaction, const Type::SPtr& type)
{
    // Converts the type, strips its aliases, then asks for the interface T. The callers test the
    // handle before they create a value from it, since a type that does not convert or is of
    // another kind leaves it empty.
    const auto converted = toRendererType(context, transaction, type);
    const rsdk::Handle<const rsdk::IType> stripped(converted ? converted->skip_all_type_aliases() : nullptr);
    return stripped.as<const T>();
}

// Puts the result code of a set_value call into words. Codes other than -1, -2 and -3, including 0
// for success, log nothing, and the caller's loop goes on in either case.
void logSetResult(Context& context, std::int32_t result)
{
    const char* text = result == -1 ? "Invalid parameter(NULL pointer)."
                       : result == -2 ? "index is out of bounds."
                       : result == -3 ? "Incorrect type of value."
                                      : nullptr;
    if (text && context.getLogMgr())
        logError(*context.getLogMgr(), text);
}

/// Element `index` of the list, empty outside it.
Data::SPtr elementAt(const DataList& list, std::size_t index)
{
    return index < list.size() ? list[index] : nullptr;
}

} // namespace

Data::SPtr valueToData(Context& context, const rsdk::IValue* value)
{
    if (!value)
        return nullptr;
    // The kind vouches for the interface: each case queries the one that belongs to its kind and
    // uses the result without a null test. A new case has to keep that pairing.
    switch (value->get_kind()) {
    case rsdk::IValue::VK_BOOL:
        return MDLBoolean::create(rsdk::queryInterface<const rsdk::IValue_bool>(value)->get_value());
    case rsdk::IValue::VK_INT:
        return MDLInteger::create(rsdk::queryInterface<const rsdk::IValue_int>(value)->get_value());
    case rsdk::IValue::VK_ENUM: {
        // An enum value needs its type to know the valid codes, so it starts from the type's
        // default and only then takes the code. Without a default the cast gives null, and null is
        // returned.
        auto data = std::dynamic_pointer_cast<MDLEnum>(defaultOfValueType(context, *value));
        if (data) // an unknown code keeps the first
            data->setValue(rsdk::queryInterface<const rsdk::IValue_enum>(value)->get_value());
        return data;
    }
    case rsdk::IValue::VK_FLOAT: {
        const float number = rsdk::queryInterface<const rsdk::IValue_float>(value)->get_value();
        // Positive infinity becomes FLT_MAX and negative infinity -FLT_MAX. NaN goes round the
        // clamp, because std::clamp needs values that can be ordered.
        return MDLFloat::create(std::isnan(number) ? number : std::clamp(number, -FLT_MAX, FLT_MAX));
    }
    case rsdk::IValue::VK_DOUBLE: {
        const double number = rsdk::queryInterface<const rsdk::IValue_double>(value)->get_value();
        // Doubles are held to their own limit, not that of float: 1e300 passes unchanged and only
        // the infinities are altered.
        return MDLDouble::create(std::isnan(number) ? number : std::clamp(number, -DBL_MAX, DBL_MAX));
    }
    case rsdk::IValue::VK_STRING:
        return MDLString::create(textOf(rsdk::queryInterface<const rsdk::IValue_string>(value)->get_value()));
    case rsdk::IValue::VK_VECTOR: {
        auto data = std::dynamic_pointer_cast<MDLVector>(defaultOfValueType(context, *value));
        const auto vector = rsdk::queryInterface<const rsdk::IValue_compound>(value);
        // Testing data in the loop condition covers a failed default: the loop is skipped and the
        // null is returned below.
        for (std::size_t i = 0; data && i < vector->get_size(); ++i) {
            const rsdk::Handle<const rsdk::IValue> component(vector->get_value(i));
            data->setComponent(i, valueToData(context, component.get())); // refused past the components
        }
        return data;
    }
    case rsdk::IValue::VK_MATRIX: {
        auto data = std::dynamic_pointer_cast<MDLMatrix>(defaultOfValueType(context, *value));
        const auto matrix = rsdk::queryInterface<const rsdk::IValue_compound>(value);
        for (std::size_t column = 0; data && column < matrix->get_size(); ++column) {
            const rsdk::Handle<const rsdk::IValue> renderColumn(matrix->get_value(column));
            // A matrix hands out its columns as values of their own, so each goes through the
            // vector case above and comes back as an MDLVector.
            const auto converted = std::dynamic_pointer_cast<MDLVector>(valueToData(context, renderColumn.get()));
            if (!converted)
                continue; // the column keeps its defaults
            const std::size_t rows = static_cast<std::size_t>(data->getRowCount());
            DataList& elements = data->getElements();
            for (std::size_t row = 0; row < converted->getComponents().size(); ++row) {
                // Elements lie column after column in one flat list. With 4 rows, row 1 of column
                // 2 lands at 2 * 4 + 1 = 9. convertValue reads with the same formula, so the two
                // must change together.
                const std::size_t index = column * rows + row;
                // The row test keeps an overlong column out of its neighbour: with 3 rows, row 3
                // of column 0 would have index 3, the first element of column 1. The second test
                // guards the end of the list.
                if (row < rows && index < elements.size())
                    elements[index] = converted->getComponents()[row];
            }
        }
        return data;
    }
    case rsdk::IValue::VK_COLOR: {
        const auto color = rsdk::queryInterface<const rsdk::IValue_compound>(value);
        // Every component starts at 0, so one that is not a float value stays 0 instead of
        // shifting those after it. The list is as long as the renderer's color.
        std::vector<float> components(color->get_size(), 0.0f);
        for (std::size_t i = 0; i < components.size(); ++i) {
            const rsdk::Handle<const rsdk::IValue> component(color->get_value(i));
            if (const auto number = component.as<const rsdk::IValue_float>())
                components[i] = number->get_value();
        }
        return MDLColor::create(std::move(components));
    }
    case rsdk::IValue::VK_ARRAY: {
        auto data = std::dynamic_pointer_cast<MDLArray>(defaultOfValueType(context, *value));
        const auto array = rsdk::queryInterface<const rsdk::IValue_compound>(value);
        // An early return is needed here, unlike in the vector case, because the array's type is
        // read before the loop.
        if (!data)
            return nullptr;
        // Only an array type without a fixed length takes its length from the renderer value. An
        // array of fixed size keeps the length its default came with.
        if (data->getArrayType()->isDeferredSize())
            data->resize(array->get_size());
        DataList& elements = data->getElements();
        // Both lengths bound the loop. If a fixed array has 4 elements and the renderer value 3,
        // element 3 keeps its default; in the opposite case the surplus renderer element is
        // dropped.
        for (std::size_t i = 0; i < array->get_size() && i < elements.size(); ++i) {
            const rsdk::Handle<const rsdk::IValue> element(array->get_value(i));
            elements[i] = valueToData(context, element.get());
        }
        return data;
    }
    case rsdk::IValue::VK_STRUCT: {
        // Members are matched by position, not by name, so the converted struct type must list
        // them in the renderer's order.
        auto data = std::dynamic_pointer_cast<MDLStruct>(defaultOfValueType(context, *value));
        const auto structure = rsdk::queryInterface<const rsdk::IValue_compound>(value);
        for (std::size_t i = 0; data && i < structure->get_size(); ++i) {
            const rsdk::Handle<const rsdk::IValue> member(structure->get_value(i));
            data->setMember(i, valueToData(context, member.get()));
        }
        return data;
    }
    case rsdk::IValue::VK_INVALID_DF:
        return invalidDistribution(*value);
    case rsdk::IValue::VK_TEXTURE: {
        const rsdk::Handle<const rsdk::IType> type(value->get_type());
        // The reference is made from the shape alone, without the default value of the type that
        // the enum and the other compounds start from.
        auto data = MDLTextureReference::create(textureShape(type.get()), Type::None);
        data->setValue(textOf(rsdk::queryInterface<const rsdk::IValue_texture>(value)->get_value()));
        return data;
    }
    case rsdk::IValue::VK_LIGHT_PROFILE:
        return MDLLightProfileReference::create(
            textOf(rsdk::queryInterface<const rsdk::IValue_light_profile>(value)->get_value()));
    case rsdk::IValue::VK_BSDF_MEASUREMENT:
        return MDLBSDFMeasurementReference::create(
            textOf(rsdk::queryInterface<const rsdk::IValue_bsdf_measurement>(value)->get_value()));
    }
    // Reached for a kind that has no case above.
    return nullptr;
}

namespace {

/// Whether every array the value holds, at any depth, holds at most
/// `MaxTypeValues` values; the first that holds more is logged. Walked with
/// a work list: the elements put in by hand may nest as deep as a caller
/// made them.
bool holdsWithinValueBounds(Context& context, const Data::SPtr& data)
{
    // The list holds plain pointers without ownership. That is enough because the caller's value
    // keeps all its parts alive and nothing is changed during the walk.
    std::vector<const Data*> work{data.get()};
    while (!work.empty()) {
        // Taken from the back, so the parts pushed last are looked at first: of two oversized
        // arrays side by side in a struct, the later one is logged. A null part fails both casts
        // below and is passed over.
        const Data* raw = work.back();
        work.pop_back();
        if (const auto* array = dynamic_cast<const MDLArray*>(raw)) {
            const DataList& elements = array->getElements();
            // Checked before the elements are pushed, so an oversized array is refused without
            // first copying all its pointers into the list.
            if (!array->holdsWithinBounds(elements.size())) {
                if (context.getLogMgr())
                    logError(*context.getLogMgr(), "The array of " + std::to_string(elements.size())
                                                       + " elements holds more than "
                                                       + std::to_string(MaxTypeValues) + " values");
                return false;
            }
            for (const Data::SPtr& element : elements)
                work.push_back(element.get());
        } else if (const auto* structure = dynamic_cast<const MDLStruct*>(raw)) {
            for (const Data::SPtr& member : structure->getMembers())
                work.push_back(member.get());
        }
    }
    return true;
}

// Tries the Data classes one after another and builds the matching renderer value, calling itself
// for the parts of compounds. Enums, compounds and typed references need their renderer type first
// and give an empty handle when it cannot be had.
rsdk::Handle<rsdk::IValue> convertValue(Context& context, rsdk::ITransaction* transaction, const Data::SPtr& data)
{
    // Missing components, members and elements arrive here as null through the recursive calls and
    // come back as empty handles.
    if (!data)
        return {};
    const auto factory = context.createValueFactory(transaction);
    if (!factory)
        return {};
    const Data* raw = data.get();
    if (const auto* value = dynamic_cast<const MDLBoolean*>(raw))
        return rsdk::Handle<rsdk::IValue>(factory->create_bool(value->getValue()));
    if (const auto* value = dynamic_cast<const MDLInteger*>(raw))
        return rsdk::Handle<rsdk::IValue>(factory->create_int(value->getValue()));
    if (const auto* value = dynamic_cast<const MDLFloat*>(raw))
        return rsdk::Handle<rsdk::IValue>(factory->create_float(value->getValue()));
    if (const auto* value = dynamic_cast<const MDLDouble*>(raw))
        return rsdk::Handle<rsdk::IValue>(factory->create_double(value->getValue()));
    if (const auto* value = dynamic_cast<const MDLColor*>(raw)) {
        const std::vector<float>& c = value->getValue();
        // The renderer color takes exactly three numbers. A shorter list is filled up with 0, so
        // {0.5} becomes (0.5, 0, 0), and entries after the third are ignored.
        auto at = [&c](std::size_t i) { return i < c.size() ? c[i] : 0.0f; };
        return rsdk::Handle<rsdk::IValue>(factory->create_color(at(0), at(1), at(2)));
    }
    if (const auto* value = dynamic_cast<const MDLString*>(raw))
        return rsdk::Handle<rsdk::IValue>(factory->create_string(value->getValue().c_str()));
    if (const auto* value = dynamic_cast<const MDLEnum*>(raw)) {
        // The value is created from the index into the enum's list, whereas valueToData sets it by
        // code. The two numbers can differ, so they must not be swapped.
        const auto type = rendererTypeOf<rsdk::IType_enum>(context, transaction, data->getType());
        return type ? rsdk::Handle<rsdk::IValue>(factory->create_enum(type.get(), value->getValueIndex()))
                    : rsdk::Handle<rsdk::IValue>();
    }
    if (const auto* value = dynamic_cast<const MDLVector*>(raw)) {
        const auto type = rendererTypeOf<rsdk::IType_vector>(context, transaction, data->getType());
        rsdk::Handle<rsdk::IValue_vector> vector(type ? factory->create_vector(type.get()) : nullptr);
        // The renderer vector's size drives the loop. Surplus components of the program's value
        // are ignored, and a missing one is handed to set_value as null, with the returned code
        // going to logSetResult.
        for (std::size_t i = 0; vector && i < vector->get_size(); ++i) {
            const auto component = convertValue(context, transaction, elementAt(value->getComponents(), i));
            logSetResult(context, vector->set_value(i, component.get()));
        }
        return vector;
    }
    if (const auto* value = dynamic_cast<const MDLMatrix*>(raw)) {
        const auto type = rendererTypeOf<rsdk::IType_matrix>(context, transaction, data->getType());
        rsdk::Handle<rsdk::IValue_matrix> matrix(type ? factory->create_matrix(type.get()) : nullptr);
        const std::size_t rows = static_cast<std::size_t>(value->getRowCount());
        for (std::size_t i = 0; matrix && i < matrix->get_size(); ++i) {
            // Entries are written straight into the column the matrix hands out. Nothing puts the
            // column back afterwards, so this relies on the handle referring to the matrix's own
            // column and not to a copy.
            const rsdk::Handle<rsdk::IValue> column(matrix->get_value(i));
            const auto entries = column.as<rsdk::IValue_compound>();
            for (std::size_t j = 0; entries && j < entries->get_size(); ++j) {
                const auto entry = convertValue(context, transaction, elementAt(value->getElements(), i * rows + j));
                entries->set_value(j, entry.get());
            }
        }
        return matrix;
    }
    if (const auto* value = dynamic_cast<const MDLStruct*>(raw)) {
        const auto type = rendererTypeOf<rsdk::IType_struct>(context, transaction, data->getType());
        rsdk::Handle<rsdk::IValue_struct> structure(type ? factory->create_struct(type.get()) : nullptr);
        for (std::size_t i = 0; structure && i < structure->get_size(); ++i) {
            const auto member = convertValue(context, transaction, elementAt(value->getMembers(), i));
            // A member that does not convert is logged and skipped, so the struct keeps there
            // whatever create_struct put in. The remaining members are still set.
            if (!member) {
                if (context.getLogMgr())
                    logError(*context.getLogMgr(), "Fail to convert Data to IValue");
                continue;
            }
            logSetResult(context, structure->set_value(i, member.get()));
        }
        return structure;
    }
    if (const auto* value = dynamic_cast<const MDLLightProfileReference*>(raw)) {
        const std::string& text = value->getValue();
        // An empty text goes out as a null pointer, the reverse of textOf on the way in, so a
        // reference without a name survives a round trip. The measurement and texture branches
        // below do the same.
        return rsdk::Handle<rsdk::IValue>(factory->create_light_profile(text.empty() ? nullptr : text.c_str()));
    }
    if (const auto* value = dynamic_cast<const MDLBSDFMeasurementReference*>(raw)) {
        const std::string& text = value->getValue();
        return rsdk::Handle<rsdk::IValue>(factory->create_bsdf_measurement(text.empty() ? nullptr : text.c_str()));
    }
    if (const auto* value = dynamic_cast<const MDLTextureReference*>(raw)) {
        const auto type = rendererTypeOf<rsdk::IType_texture>(context, transaction, data->getType());
        const std::string& text = value->getValue();
        return type ? rsdk::Handle<rsdk::IValue>(factory->create_texture(type.get(), text.empty() ? nullptr
                                                                                                 : text.c_str()))
                    : rsdk::Handle<rsdk::IValue>();
    }
    // Light profile, measurement and texture references have been dealt with above, so only the
    // other references get here. They can be expressed only when empty, as an invalid value of
    // their type, which invalidDistribution turns back; one with a text gives no value.
    if (const auto* value = dynamic_cast<const MDLReference*>(raw)) {
        if (!value->getValue().empty())
            return {};
        const auto type = rendererTypeOf<rsdk::IType_reference>(context, transaction, data->getType());
        return type ? rsdk::Handle<rsdk::IValue>(factory->create_invalid_df(type.get()))
                    : rsdk::Handle<rsdk::IValue>();
    }
    if (const auto* value = dynamic_cast<const MDLArray*>(raw)) {
        const auto type = rendererTypeOf<rsdk::IType_array>(context, transaction, data->getType());
        rsdk::Handle<rsdk::IValue_array> array(type ? factory->create_array(type.get()) : nullptr);
        // Left early because everything below calls the array, and creating it fails when its type
        // does not convert.
        if (!array)
            return {};
        const DataList& elements = value->getElements();
        // Elements put in by hand past what a value may hold make no value
        // (and no message per element): the conversion fails as a whole.
        if (!value->holdsWithinBounds(elements.size())) {
            if (context.getLogMgr())
                logError(*context.getLogMgr(), "The array of " + std::to_string(elements.size())
                                                   + " elements holds more than "
                                                   + std::to_string(MaxTypeValues) + " values");
            return {};
        }
        // The length has to be set before the elements, since an array of deferred size has no
        // places for them until then.
        if (value->getArrayType()->isDeferredSize()) {
            const std::int32_t sized = array->set_size(elements.size());
            // This refusal is only logged and the elements are still set, into the places the
            // array already has. Any other nonzero code ends the conversion below.
            if (sized == -1 && context.getLogMgr())
                logError(*context.getLogMgr(), "The array is a static array");
            // Any other refusal leaves the array without the elements'
            // places: setting them one by one would only fail each.
            if (sized != 0 && sized != -1) {
                if (context.getLogMgr())
                    logError(*context.getLogMgr(), "The array cannot take " + std::to_string(elements.size())
                                                       + " elements");
                return {};
            }
        }
        // Here the program's elements drive the loop, not the renderer's size as for vectors and
        // structs. An index that set_value reports as out of bounds is logged with code -2, and
        // the loop continues.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const auto element = convertValue(context, transaction, elements[i]);
            logSetResult(context, array->set_value(i, element.get()));
        }
        return array;
    }
    // No branch took the value, as with a call or a parameter reference.
    return {};
}

} // namespace

// Checks the value once as a whole and then converts it. The recursion runs through convertValue,
// not through here, so the walk over all parts is not repeated at every level.
rsdk::Handle<rsdk::IValue> dataToValue(Context& context, rsdk::ITransaction* transaction, const Data::SPtr& data)
{
    // A value past the bounds anywhere in it (an array inside a struct too)
    // makes no renderer value at all: converting the rest would set an
    // argument that is not the value given.
    if (!data || !holdsWithinValueBounds(context, data))
        return {};
    return convertValue(context, transaction, data);
}

// Looks only at the outermost class: a struct is accepted even if one of its members is a call.
// Null fails every cast and gives false. The list must be kept in step with the branches of
// convertValue, and true is no promise of a value, since conversion can still fail on the type,
// the array bounds or a reference with a text.
bool isConstantData(const Data::SPtr& data)
{
    const Data* raw = data.get();
    return dynamic_cast<const MDLBoolean*>(raw) || dynamic_cast<const MDLInteger*>(raw)
           || dynamic_cast<const MDLFloat*>(raw) || dynamic_cast<const MDLDouble*>(raw)
           || dynamic_cast<const MDLColor*>(raw) || dynamic_cast<const MDLString*>(raw)
           || dynamic_cast<const MDLEnum*>(raw) || dynamic_cast<const MDLVector*>(raw)
           || dynamic_cast<const MDLMatrix*>(raw) || dynamic_cast<const MDLStruct*>(raw)
           || dynamic_cast<const MDLArray*>(raw) || dynamic_cast<const MDLReference*>(raw);
}

} // namespace Ptv::IRay
