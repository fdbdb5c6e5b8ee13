#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::Module {

class PluginDesc;
class CompoundDesc;
class EnumDesc;
class StructDesc;
class MatrixDesc;
class MetaProviderRegistry;
class Value;

/// The type of every property, struct member and list element of the module
/// layer: a kind code, a modifier ("uniform", "varying") and, for compound
/// kinds, shared immutable metadata saying what the type is made of. Value
/// semantics; copying shares the metadata. A default-built Type is the empty
/// type (kind 0), the answer of a failed lookup or parse.
class Type
{
public:
    enum Kind : int {
        KindEmpty = 0,
        KindVoid = 1,
        KindBool = 2,
        KindBool2 = 3,
        KindBool3 = 4,
        KindBool4 = 5,
        KindInt = 6,
        KindInt2 = 7,
        KindInt3 = 8,
        KindInt4 = 9,
        KindUInt = 10,
        KindUInt2 = 11,
        KindUInt3 = 12,
        KindUInt4 = 13,
        KindFloat = 14,
        KindFloat2 = 15,
        KindFloat3 = 16,
        KindFloat4 = 17,
        KindDouble = 18,
        KindDouble2 = 19,
        KindDouble3 = 20,
        KindDouble4 = 21,
        KindColorRGB = 22,
        KindColorRGBA = 23,
        KindSpotColor = 24,
        KindMatrix3f = 25,
        KindMatrix4f = 26,
        KindMatrix4d = 27,
        KindTransform = 28,
        KindString = 29,
        KindPlugin = 30,
        KindList = 31,
        KindEnum = 32,
        KindStruct = 33,
        KindMatrix = 34,
        KindCustom = 35,
    };
    enum Modifier : int { ModifierNone = 0, ModifierUniform = 1, ModifierVarying = 2 };

    class Meta;
    class TypeMetaList;
    class TypeMetaCompound;
    class TypeMetaEnum;
    class TypeMetaStruct;
    class TypeMetaMatrix;
    class TypeMetaPlugin;
    template <typename T>
    class TypeMetaCustom;

    Type() = default;
    explicit Type(int kind, int modifier = ModifierNone, std::shared_ptr<const Meta> meta = {});

    int getKind() const { return m_kind; }
    int getModifier() const { return m_modifier; }
    const std::shared_ptr<const Meta>& getMeta() const { return m_meta; }
    bool isEmpty() const { return m_kind == KindEmpty; }

    /// Kinds, modifiers and metadata equal (a missing meta equals only a
    /// missing meta).
    bool operator==(const Type& other) const;
    bool operator!=(const Type& other) const { return !(*this == other); }

    /// Whether a value of `other` may stand where this type is declared:
    /// equal kinds, and for a list of non-zero size the same size.
    bool isCompatibleWith(const Type& other) const;

    /// Kinds 1 ("void") to 29 ("string").
    static bool isBaseType(int kind);

    /// Size of a list type; 0 for any other type.
    std::uint64_t getListSize() const;
    /// Element type of a list type; the empty type for any other type.
    Type getListElementType() const;
    std::shared_ptr<EnumDesc> getEnumDesc() const;
    std::shared_ptr<StructDesc> getStructDesc() const;
    std::shared_ptr<MatrixDesc> getMatrixDesc() const;
    std::shared_ptr<PluginDesc> getPluginDesc() const;

    static Type makeList(const Type& element, std::uint64_t size);
    static Type makeEnum(std::shared_ptr<EnumDesc> desc, int modifier = ModifierNone);
    static Type makeStruct(std::shared_ptr<StructDesc> desc, int modifier = ModifierNone);
    static Type makeMatrix(std::shared_ptr<MatrixDesc> desc, int modifier = ModifierNone);
    static Type makePlugin(std::shared_ptr<PluginDesc> desc, int modifier = ModifierNone);

    /// Text form: optional qualifier and blank, kind name, "{name}",
    /// "<element>", "[size]"...; a plug-in type is its description's
    /// identifier alone.
    std::string toString() const;
    /// Reads the text form back; kind 0 for a text that names no kind. Enum
    /// and struct types get a description that holds only the name. Types
    /// nested deeper than `maxTextDepth` read as the empty type.
    static Type fromString(const std::string& text);
    static constexpr int maxTextDepth = 32;

    /// Name of a kind code; "" outside 1 to 35.
    static std::string kindName(int kind);
    /// Kind code of a name (exact); 0 when it names no kind.
    static int kindFromName(const std::string& name);
    /// "uniform" for 1, "varying" for 2, "" otherwise.
    static std::string modifierToString(int modifier);

    /// The process-wide makers of custom-kind metadata by custom type name,
    /// used when reading "custom{Name}" (`MetaProviderRegistry::instance`).
    static MetaProviderRegistry& customMetaProviders();
    /// Custom type of `name`: metadata from the registered provider, or
    /// opaque metadata carrying the name when there is none (or it gives
    /// none).
    static Type makeCustom(const std::string& name, int modifier = ModifierNone);

    // The custom hooks of the type's metadata (see `Type::Meta`), answering
    // none, none, the empty text and false for a type without metadata.

    /// A value holding the metadata's default record of this type.
    Value createDefault() const;
    /// A value holding the metadata's default record of `listType`, a list
    /// whose element type is this type.
    Value createDefaultList(const Type& listType) const;
    /// The text of the payload at `payload`.
    std::string valueToString(const void* payload) const;
    /// Reads `text` into the payload at `payload`.
    bool valueFromString(void* payload, const std::string& text) const;

private:
    static Type fromString(const std::string& text, int depth);

    int m_kind = KindEmpty;
    int m_modifier = ModifierNone;
    std::shared_ptr<const Meta> m_meta;
};

} // namespace Ptv::Module
