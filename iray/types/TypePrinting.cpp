/*
 * Writes the program's types and the renderer's types as text of one form, such as '[uniform]
 * array[4] of [auto] float', with a modifier before each level. The program's types are told apart
 * by their class and followed in a loop. For the renderer's types the pointer overload writes the
 * modifier and chooses by kind, the reference overloads write the kind itself, and those with an
 * element or aliased type go back to the pointer overload for it. Structs and enums are written by
 * name, without their members or values.
 */
#include "iray/types/TypePrinting.h"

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

// Unlike modifierWord, which picks one word, this writes a tag for each bit: 6 gives both
// '[uniform] ' and '[varying] ', and '[auto] ' appears only when neither bit is set. The trailing
// space separates the tag from what follows.
void printModifier(std::ostream& stream, std::uint32_t modifier)
{
    if (modifier & Type::Uniform)
        stream << "[uniform] ";
    if (modifier & Type::Varying)
        stream << "[varying] ";
    if (!(modifier & (Type::Uniform | Type::Varying)))
        stream << "[auto] ";
}

// A shape outside 0 to 3 still gets a word, so the text stays readable where the conversion would
// give no type.
const char* textureText(std::int32_t shape)
{
    switch (shape) {
    case 0:
        return "texture2D";
    case 1:
        return "texture3D";
    case 2:
        return "textureCUBE";
    case 3:
        return "texturePTEX";
    default:
        return "texture";
    }
}

// The cast is made on a pointer, so another class gives null instead of an exception; the chain of
// tests below uses the result both as the answer and as the typed object.
template<class T>
const T* as(const Type& type)
{
    return dynamic_cast<const T*>(&type);
}

// Dereferencing the typed handle selects the reference overload for the interface. Those overloads
// must be declared before this template, since look-up by argument searches the renderer's
// namespace and not this one. If the query fails, nothing follows the modifier already written.
template<class I>
void printKind(std::ostream& stream, const rsdk::IType* type)
{
    const auto typed = rsdk::queryInterface<const I>(type);
    if (typed)
        stream << *typed;
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const Type& first)
{
    // Vectors, matrices and arrays print their element after them: the
    // chain is followed in a loop, as deep as the type nests.
    for (const Type* next = &first; next;) {
        const Type& type = *next;
        next = nullptr;
        printModifier(stream, static_cast<std::uint32_t>(type.getModifier()));
        Type::SPtr element;
        if (as<MDLTypeBoolean>(type))
            stream << "bool";
        else if (as<MDLTypeInteger>(type))
            stream << "int";
        else if (as<MDLTypeEnum>(type))
            stream << "enum '" << toMDLName(type.getName()) << "'";
        else if (as<MDLTypeFloat>(type))
            stream << "float";
        else if (as<MDLTypeDouble>(type))
            stream << "double";
        else if (as<MDLTypeString>(type))
            stream << "string";
        else if (const auto* vector = as<MDLTypeVector>(type)) {
            stream << "vector[" << vector->getSize() << "] of ";
            // All components share one type, so element 0 stands for them all.
            element = vector->getElementType(0);
        } else if (const auto* matrix = as<MDLTypeMatrix>(type)) {
            stream << "matrix[" << matrix->getColumnCount() << "][" << matrix->getRowCount() << "] of ";
            element = matrix->getElementType(0);
        } else if (as<MDLTypeColor>(type))
            stream << "color";
        else if (const auto* array = as<MDLTypeArray>(type)) {
            // A deferred array shows its size symbol, so one with the symbol N gives 'array[N] of
            // ' and one with an empty symbol 'array[] of '.
            stream << "array[";
            if (array->isDeferredSize())
                stream << array->getSizeSymbol();
            else
                stream << array->getArraySize();
            stream << "] of ";
            element = array->getElementType(0);
        } else if (as<MDLTypeStruct>(type))
            stream << "struct '" << toMDLName(type.getName()) << "'";
        else if (const auto* texture = as<MDLTypeTextureReference>(type))
            stream << textureText(texture->getShape());
        else if (as<MDLTypeLightProfileReference>(type))
            stream << "light_profile";
        else if (as<MDLTypeBSDFMeasurementReference>(type))
            stream << "bsdf_measurement";
        else if (as<MDLTypeBSDF>(type))
            stream << "bsdf";
        else if (as<MDLTypeHairBSDF>(type))
            stream << "hairbsdf";
        else if (as<MDLTypeEDF>(type))
            stream << "edf";
        else if (as<MDLTypeVDF>(type))
            stream << "vdf";
        // The element lives as long as the type it belongs to, which the
        // caller holds.
        next = element.get();
    }
    // A class that none of the tests matches leaves only its modifier tag in the stream.
    return stream;
}

// Null writes nothing at all, not even a modifier, so the overloads below can pass on a missing
// element or aliased type without a test.
std::ostream& operator<<(std::ostream& stream, const rsdk::IType* type)
{
    if (!type)
        return stream;
    // The modifier is written only here for renderer types: a float streamed by pointer gives
    // '[auto] float', but streamed by reference just 'float'.
    printModifier(stream, type->get_all_type_modifiers());
    switch (type->get_kind()) {
    case rsdk::IType::TK_ALIAS:
        printKind<rsdk::IType_alias>(stream, type);
        break;
    case rsdk::IType::TK_BOOL:
        stream << "bool";
        break;
    case rsdk::IType::TK_INT:
        stream << "int";
        break;
    case rsdk::IType::TK_ENUM:
        printKind<rsdk::IType_enum>(stream, type);
        break;
    case rsdk::IType::TK_FLOAT:
        stream << "float";
        break;
    case rsdk::IType::TK_DOUBLE:
        stream << "double";
        break;
    case rsdk::IType::TK_STRING:
        stream << "string";
        break;
    case rsdk::IType::TK_VECTOR:
        printKind<rsdk::IType_vector>(stream, type);
        break;
    case rsdk::IType::TK_MATRIX:
        printKind<rsdk::IType_matrix>(stream, type);
        break;
    case rsdk::IType::TK_COLOR:
        stream << "color";
        break;
    case rsdk::IType::TK_ARRAY:
        printKind<rsdk::IType_array>(stream, type);
        break;
    case rsdk::IType::TK_STRUCT:
        printKind<rsdk::IType_struct>(stream, type);
        break;
    case rsdk::IType::TK_TEXTURE:
        printKind<rsdk::IType_texture>(stream, type);
        break;
    case rsdk::IType::TK_LIGHT_PROFILE:
        stream << "light_profile";
        break;
    case rsdk::IType::TK_BSDF_MEASUREMENT:
        stream << "bsdf_measurement";
        break;
    case rsdk::IType::TK_BSDF:
        stream << "bsdf";
        break;
    case rsdk::IType::TK_HAIR_BSDF:
        stream << "hairbsdf";
        break;
    case rsdk::IType::TK_EDF:
        stream << "edf";
        break;
    case rsdk::IType::TK_VDF:
        stream << "vdf";
        break;
    }
    // A kind without a case ends with its modifier tag alone.
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const rsdk::Handle<const rsdk::IType>& type)
{
    // An empty handle passes null on and so writes nothing.
    return stream << type.get();
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_alias& type)
{
    const char* symbol = type.get_symbol();
    const rsdk::Handle<const rsdk::IType> aliased(type.get_aliased_type());
    // A null character pointer must not be streamed, so a missing symbol becomes an empty text
    // between the quotes. The aliased type brings its own modifier, as in '[uniform] alias 'x' for
    // [auto] float'.
    return stream << "alias '" << (symbol ? symbol : "") << "' for " << aliased.get();
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_array& type)
{
    stream << "array[";
    if (type.is_immediate_sized())
        stream << type.get_size();
    else
        stream << (type.get_deferred_size() ? type.get_deferred_size() : "");
    // The handle holds the element until the nested write has finished, however many levels that
    // write goes down.
    const rsdk::Handle<const rsdk::IType> element(type.get_element_type());
    return stream << "] of " << element.get();
}

// The overloads for kinds without parts repeat the words of the switch in the pointer overload, so
// a word changed in one place has to be changed in the other for both ways of streaming to agree.
std::ostream& operator<<(std::ostream& stream, const rsdk::IType_bool&)
{
    return stream << "bool";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_bsdf&)
{
    return stream << "bsdf";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_bsdf_measurement&)
{
    return stream << "bsdf_measurement";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_color&)
{
    return stream << "color";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_double&)
{
    return stream << "double";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_edf&)
{
    return stream << "edf";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_enum& type)
{
    // The symbol is written as the renderer gives it, while the operator for the program's types
    // turns a database name back with toMDLName.
    return stream << "enum '" << (type.get_symbol() ? type.get_symbol() : "") << "'";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_float&)
{
    return stream << "float";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_hair_bsdf&)
{
    return stream << "hairbsdf";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_int&)
{
    return stream << "int";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_light_profile&)
{
    return stream << "light_profile";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_matrix& type)
{
    const rsdk::Handle<const rsdk::IType_vector> column(type.get_element_type());
    // Columns come first and rows second, the rows being the size of the column vector; without a
    // column the text shows 0 rows and stops after 'of '.
    stream << "matrix[" << type.get_size() << "][" << (column ? column->get_size() : 0) << "] of ";
    if (column) {
        // The column vector is stepped over and its scalar written, so 2 columns of float3 read
        // 'matrix[2][3] of [auto] float' with no vector in between.
        const rsdk::Handle<const rsdk::IType_atomic> element(column->get_element_type());
        stream << static_cast<const rsdk::IType*>(element.get());
    }
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_string&)
{
    return stream << "string";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_struct& type)
{
    // Fields are left out, so the text stays short however deep the struct nests.
    return stream << "struct '" << (type.get_symbol() ? type.get_symbol() : "") << "'";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_texture& type)
{
    // Uses the same words as the program's texture types, so both sides read alike for one shape.
    return stream << textureText(type.get_shape());
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_vdf&)
{
    return stream << "vdf";
}

std::ostream& operator<<(std::ostream& stream, const rsdk::IType_vector& type)
{
    const rsdk::Handle<const rsdk::IType_atomic> element(type.get_element_type());
    // Going through the base pointer brings in the overload that adds the scalar's modifier and
    // picks its word: three floats give 'vector[3] of [auto] float'.
    return stream << "vector[" << type.get_size() << "] of " << static_cast<const rsdk::IType*>(element.get());
}

} // namespace Ptv::IRay
