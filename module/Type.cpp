/*
 * Builds, compares, prints and parses module types. The make functions wrap a description or
 * element in immutable metadata, and the getters find it again by dynamic_cast. toString joins the
 * modifier, the kind name and whatever the metadata reports, while fromString locates the
 * brackets, looks up the kind and rebuilds metadata from the bracket parts, calling itself for
 * element types. Custom kinds get their metadata from the provider registry.
 */
#include "module/Type.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "module/EnumDesc.h"
#include "module/MatrixDesc.h"
#include "module/MetaProviderRegistry.h"
#include "module/OpaqueMetaCustom.h"
#include "module/PluginDesc.h"
#include "module/StructDesc.h"
#include "module/TypeMetaEnum.h"
#include "module/TypeMetaList.h"
#include "module/TypeMetaMatrix.h"
#include "module/TypeMetaPlugin.h"
#include "module/TypeMetaStruct.h"

namespace Ptv::Module {

namespace {

// Entry n names kind n + 1, so the order must follow Type::Kind: entry 30 is "list" and KindList
// is 31. A new kind needs its name at the matching place.
const char* const moduleTypeKindNames[] = {
    "void",      "bool",     "bool2",    "bool3",     "bool4",    "int",      "int2",     "int3",   "int4",
    "uint",      "uint2",    "uint3",    "uint4",     "float",    "float2",   "float3",   "float4", "double",
    "double2",   "double3",  "double4",  "ColorRGB",  "ColorRGBA", "SpotColor", "Matrix3f", "Matrix4f",
    "Matrix4d",  "Transform", "string",  "Plugin",    "list",     "enum",     "struct",   "matrix", "custom",
};
constexpr int moduleTypeKindCount = int(sizeof(moduleTypeKindNames) / sizeof(moduleTypeKindNames[0]));

/// The text strictly between `open` and the last `close` at or before
/// `searchFrom`; everything after `open` when there is no such `close`.
std::string moduleTypeBracketPart(const std::string& text, std::size_t open, char close, std::size_t searchFrom)
{
    const std::size_t end = text.rfind(close, searchFrom);
    // An `end` at or before `open` would make the length below wrap around, so it counts as no
    // closing bracket.
    if (end == std::string::npos || end <= open)
        return text.substr(open + 1);
    return text.substr(open + 1, end - open - 1);
}

/// The sizes of "[a][b]...": one per group; a group without a leading
/// number ends the list.
std::vector<std::uint64_t> moduleTypeSizes(const std::string& text, std::size_t open)
{
    // For "[4][4]" the inner text is "4][4", which the loop below cuts at "][" into "4" and "4".
    const std::size_t close = text.rfind(']');
    const std::string inner =
        close == std::string::npos || close <= open ? text.substr(open + 1) : text.substr(open + 1, close - open - 1);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t next = inner.find("][", from);
        if (next == std::string::npos) {
            parts.push_back(inner.substr(from));
            break;
        }
        parts.push_back(inner.substr(from, next - from));
        from = next + 2;
    }
    std::vector<std::uint64_t> sizes;
    for (const std::string& part : parts) {
        // An empty group counts as size 0, so "[]" gives one size rather than none.
        if (part.empty()) {
            sizes.push_back(0);
            continue;
        }
        errno = 0;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(part.c_str(), &end, 10);
        // Sizes read so far are kept, and the caller's check on their number does the refusing:
        // "[4][x]" yields one size where a matrix needs two. A number too large for 64 bits ends
        // the list the same way.
        if (end == part.c_str() || errno == ERANGE)
            break;
        sizes.push_back(std::uint64_t(value));
    }
    return sizes;
}

} // namespace

// Stores the parts as given. Nothing here checks that the metadata fits the kind, so code that
// calls this directly must pair them itself.
Type::Type(int kind, int modifier, std::shared_ptr<const Meta> meta)
    : m_kind(kind)
    , m_modifier(modifier)
    , m_meta(std::move(meta))
{
}

bool Type::operator==(const Type& other) const
{
    if (m_kind != other.m_kind || m_modifier != other.m_modifier)
        return false;
    // Equal only when both sides lack metadata; past this point both pointers can be followed.
    if (!m_meta || !other.m_meta)
        return !m_meta && !other.m_meta;
    // The metadata class decides what equality means; for descriptions compared by
    // TypeMetaCompound it is the name alone.
    return m_meta->equals(*other.m_meta);
}

bool Type::isCompatibleWith(const Type& other) const
{
    if (m_kind != other.m_kind)
        return false;
    // A list of size 0 accepts lists of any size, but a list of size 3 does not accept one of size
    // 0, so the relation is not symmetric. Modifiers, element types and description names are not
    // compared.
    if (m_kind == KindList && getListSize() != 0)
        return other.getListSize() == getListSize();
    return true;
}

bool Type::isBaseType(int kind)
{
    // Relies on the base kinds having consecutive codes from KindVoid to KindString.
    return kind >= KindVoid && kind <= KindString;
}

std::uint64_t Type::getListSize() const
{
    // The metadata's class decides, not the kind code. dynamic_cast of a null pointer gives null,
    // so a type without metadata needs no separate test; the getters below rely on this too.
    const auto* list = dynamic_cast<const TypeMetaList*>(m_meta.get());
    return list ? list->getSize() : 0;
}

Type Type::getListElementType() const
{
    const auto* list = dynamic_cast<const TypeMetaList*>(m_meta.get());
    return list ? list->getElement() : Type();
}

std::shared_ptr<EnumDesc> Type::getEnumDesc() const
{
    const auto* meta = dynamic_cast<const TypeMetaEnum*>(m_meta.get());
    return meta ? meta->getEnumDesc() : nullptr;
}

std::shared_ptr<StructDesc> Type::getStructDesc() const
{
    const auto* meta = dynamic_cast<const TypeMetaStruct*>(m_meta.get());
    return meta ? meta->getStructDesc() : nullptr;
}

std::shared_ptr<MatrixDesc> Type::getMatrixDesc() const
{
    const auto* meta = dynamic_cast<const TypeMetaMatrix*>(m_meta.get());
    return meta ? meta->getMatrixDesc() : nullptr;
}

std::shared_ptr<PluginDesc> Type::getPluginDesc() const
{
    const auto* meta = dynamic_cast<const TypeMetaPlugin*>(m_meta.get());
    return meta ? meta->getPluginDesc() : nullptr;
}

Type Type::makeList(const Type& element, std::uint64_t size)
{
    // Lists are always made without a modifier, unlike the other make functions, which take one.
    return Type(KindList, ModifierNone, std::make_shared<const TypeMetaList>(element, size));
}

Type Type::makeEnum(std::shared_ptr<EnumDesc> desc, int modifier)
{
    return Type(KindEnum, modifier, std::make_shared<const TypeMetaEnum>(std::move(desc)));
}

Type Type::makeStruct(std::shared_ptr<StructDesc> desc, int modifier)
{
    return Type(KindStruct, modifier, std::make_shared<const TypeMetaStruct>(std::move(desc)));
}

Type Type::makeMatrix(std::shared_ptr<MatrixDesc> desc, int modifier)
{
    return Type(KindMatrix, modifier, std::make_shared<const TypeMetaMatrix>(std::move(desc)));
}

Type Type::makePlugin(std::shared_ptr<PluginDesc> desc, int modifier)
{
    return Type(KindPlugin, modifier, std::make_shared<const TypeMetaPlugin>(std::move(desc)));
}

std::string Type::kindName(int kind)
{
    // Kind 0 and codes past the table give the empty text instead of reading outside it.
    return kind >= 1 && kind <= moduleTypeKindCount ? std::string(moduleTypeKindNames[kind - 1]) : std::string();
}

int Type::kindFromName(const std::string& name)
{
    // Starts at 1 because kind 0 has no name; it is the answer when the scan finds nothing.
    for (int kind = 1; kind <= moduleTypeKindCount; ++kind) {
        if (name == moduleTypeKindNames[kind - 1])
            return kind;
    }
    return KindEmpty;
}

std::string Type::modifierToString(int modifier)
{
    switch (modifier) {
    case ModifierUniform:
        return "uniform";
    case ModifierVarying:
        return "varying";
    default:
        return std::string();
    }
}

std::string Type::toString() const
{
    // A described plug-in returns early, so its text carries neither modifier nor kind name.
    // Without a description it goes on and is written under the plain kind name.
    if (m_kind == KindPlugin) {
        const auto* plugin = dynamic_cast<const TypeMetaPlugin*>(m_meta.get());
        if (plugin && plugin->getPluginDesc())
            return plugin->getPluginDesc()->getIdentifier();
    }
    std::string text = kindName(m_kind);
    if (m_meta) {
        const std::string name = m_meta->getName();
        // An enum or struct description of no name is written "{}": "enum"
        // alone reads as no type.
        const bool described = (m_kind == KindEnum && getEnumDesc()) || (m_kind == KindStruct && getStructDesc());
        if (!name.empty() || described)
            text += "{" + name + "}";
        // The parts follow the order fromString expects: an element name "float" and a single
        // dimension 3 turn "list" into "list<float>[3]".
        const std::string element = m_meta->getElementTypeName();
        if (!element.empty())
            text += "<" + element + ">";
        const std::uint64_t count = m_meta->getDimensionCount();
        for (std::uint64_t i = 0; i < count; ++i)
            text += "[" + std::to_string(m_meta->getDimension(i)) + "]";
    }
    if (m_modifier != ModifierNone) {
        const std::string word = modifierToString(m_modifier);
        text = word + " " + text;
    }
    return text;
}

Type Type::fromString(const std::string& text)
{
    return fromString(text, 0);
}

Type Type::fromString(const std::string& text, int depth)
{
    // The public overload starts at 0 and each element type adds one, so this bounds the recursion
    // on deeply nested text.
    if (depth > maxTextDepth)
        return Type();
    constexpr std::size_t none = std::string::npos;
    const std::size_t blank = text.find(' ');
    const std::size_t brace = text.find('{');
    const std::size_t angle = text.find('<');
    const std::size_t square = text.find('[');
    // npos is the largest size_t, so a bracket that is absent never wins the minimum, and the
    // result is npos only when all three are absent.
    const std::size_t bracket = std::min({brace, angle, square});

    const std::size_t start = brace != none ? 0 : (blank != none ? blank + 1 : 0);
    const std::size_t end = bracket != none ? bracket : text.size();
    const std::string kindText = start <= end ? text.substr(start, end - start) : std::string();
    const int kind = kindFromName(kindText);

    int modifier = ModifierNone;
    // The word before the first blank. In "varying float3" the blank is at 7, so the word is
    // "varying" and the kind name runs from 8 to the end. Any other word leaves the modifier at
    // none.
    if (blank != none) {
        const std::string word = text.substr(0, blank);
        modifier = word == "uniform" ? ModifierUniform : word == "varying" ? ModifierVarying : ModifierNone;
    }

    std::string bracePart;
    std::string anglePart;
    std::vector<std::uint64_t> sizes;
    if (bracket != none) {
        const std::size_t last = text.empty() ? 0 : text.size() - 1;
        // Braces that come first hold a name, which may hold "<" and "[":
        // it ends at the last "}".
        if (brace != none)
            bracePart = moduleTypeBracketPart(text, brace, '}', brace == bracket ? last : std::min({last, angle, square}));
        // The search for ">" runs backwards from the first "[": in "list<float>[3]" it starts at
        // 11, finds ">" at 10 and yields "float".
        if (angle != none)
            anglePart = moduleTypeBracketPart(text, angle, '>', std::min(last, square));
        if (square != none)
            sizes = moduleTypeSizes(text, square);
    }

    // Metadata come only from bracket parts: a bare "enum" names no type.
    std::shared_ptr<const Meta> meta;
    // Without brackets the switch sees the empty kind and builds nothing, whatever the name was.
    switch (bracket != none ? kind : int(KindEmpty)) {
    case KindList: {
        // A list takes exactly one size group; with none or several no metadata is built and the
        // text is refused below.
        if (sizes.size() != 1)
            break;
        const Type element = anglePart.empty() ? Type() : fromString(anglePart, depth + 1);
        // A list may leave its element out and then holds the empty type, but an element that is
        // written and cannot be read refuses the whole list.
        if (anglePart.empty() || element.getKind() != KindEmpty)
            meta = std::make_shared<const TypeMetaList>(element, sizes[0]);
        break;
    }
    case KindEnum:
        // This is a new description holding only the name, not one already known elsewhere under
        // that name.
        meta = std::make_shared<const TypeMetaEnum>(std::make_shared<EnumDesc>(bracePart));
        break;
    case KindStruct:
        meta = std::make_shared<const TypeMetaStruct>(std::make_shared<StructDesc>(bracePart));
        break;
    case KindMatrix: {
        // Two sizes are required, passed on in the order written. Unlike a list, a matrix must
        // also name a readable element type.
        if (sizes.size() != 2)
            break;
        const Type element = fromString(anglePart, depth + 1);
        if (element.getKind() != KindEmpty)
            meta = std::make_shared<const TypeMetaMatrix>(std::make_shared<MatrixDesc>(element, sizes[0], sizes[1]));
        break;
    }
    case KindCustom:
        // Gives metadata only if the registry can make it for this name; otherwise the type is
        // returned below as a custom kind without metadata.
        meta = customMetaProviders().createMeta(bracePart);
        break;
    default:
        break;
    }
    if (meta)
        return Type(kind, modifier, std::move(meta));
    // List, enum, struct and matrix mean nothing without metadata, so they become the empty type.
    // The range test relies on their codes being consecutive, 31 to 34.
    if (kind >= KindList && kind <= KindMatrix)
        return Type();
    // Base kinds end here, and so do plug-in and custom kinds without metadata. An unknown name
    // arrives with kind 0 but keeps its modifier, so isEmpty is the test for failure, not
    // comparison with Type().
    return Type(kind, modifier);
}

} // namespace Ptv::Module

namespace Ptv::Module {

MetaProviderRegistry& Type::customMetaProviders()
{
    // One registry serves the whole process. It is asked at the moment a type is made, so a
    // provider registered later does not change existing types.
    return MetaProviderRegistry::instance();
}

Type Type::makeCustom(const std::string& name, int modifier)
{
    std::shared_ptr<const Meta> meta = customMetaProviders().createMeta(name);
    if (!meta)
        meta = std::make_shared<const OpaqueMetaCustom>(name);
    return Type(KindCustom, modifier, std::move(meta));
}

} // namespace Ptv::Module
