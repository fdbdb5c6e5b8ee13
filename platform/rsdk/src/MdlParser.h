#pragma once

// The MDL source subset the stand-in's import reads, as a syntax tree: the
// version line, imports, and struct, enum, annotation, function and
// material declarations with typed parameters, defaults and annotations.
// Bodies are kept as text. Nothing here knows other modules; the loader
// resolves names.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rsdk::impl::mdl {

/// The largest array size a module text may declare.
inline constexpr std::size_t MaxArraySize = 1u << 20;
/// The deepest nesting of expressions a module text may hold.
inline constexpr std::size_t MaxExpressionDepth = 256;
/// The most arguments a call or array constructor may take (as many as an
/// array may hold elements).
inline constexpr std::size_t MaxArguments = MaxArraySize;
/// The most array dimensions a type may be written with.
inline constexpr std::size_t MaxArrayDimensions = 64;

/// A type as written: modifiers, a (qualified) name and array dimensions.
struct TypeSpec
{
    struct Dimension
    {
        bool deferred = false;
        /// Size symbol of a deferred dimension written with one ("N").
        std::string symbol;
        std::size_t size = 0;
    };

    /// Modifier bits: 2 uniform, 4 varying.
    std::uint32_t modifiers = 0;
    std::string name;
    std::vector<Dimension> dimensions;
    int line = 0;
};

/// The type as written ("uniform S[2]", "float[N]", "color[]"): what a
/// message about it names.
std::string writtenName(const TypeSpec& spec);

struct Argument;

/// The elements of an array constructor when each is written as a plain
/// literal (a number, a negated number, a string, true or false): where
/// they stand in the module text rather than an expression each, so that a
/// long list costs what its text costs. `readLiterals` reads them again,
/// one at a time, as the expressions the parser makes of them.
struct LiteralRun
{
    /// The text from the first element's first character to the last
    /// element's last one, and the line it starts on.
    std::size_t begin = 0;
    std::size_t end = 0;
    int line = 0;
    std::size_t count = 0;
};

/// A default or annotation argument expression.
struct Expression
{
    enum Kind { Literal, Name, Call, ArrayConstructor, Negate };
    enum LiteralKind { Integer, Float, Double, String, Boolean };

    Kind kind = Literal;
    LiteralKind literal = Integer;
    int line = 0;
    /// Literal text (strings unescaped), or the (qualified) name.
    std::string text;
    /// The arguments of a call or array constructor (unless its elements
    /// are `literals`); the operand of a negation.
    std::vector<Argument> arguments;
    /// Element type and size of an array constructor, null for other kinds
    /// (an expression is kept per element of a constructor: it stays small).
    std::unique_ptr<TypeSpec> arrayType;
    /// The elements of an array constructor of plain literals (then
    /// `arguments` is empty), null otherwise.
    std::unique_ptr<LiteralRun> literals;

    /// The number of elements of an array constructor.
    std::size_t elementCount() const;

    /// The operand of a negation.
    const Expression& operand() const;
};

/// An argument of a call or annotation; the name is empty for a positional
/// one.
struct Argument
{
    std::string name;
    Expression value;
};

inline std::size_t Expression::elementCount() const
{
    return literals ? literals->count : arguments.size();
}

inline const Expression& Expression::operand() const
{
    return arguments.front().value;
}

struct Annotation
{
    std::string name;
    std::vector<Argument> arguments;
    int line = 0;
};

struct Parameter
{
    TypeSpec type;
    std::string name;
    std::optional<Expression> defaultValue;
    std::vector<Annotation> annotations;
    int line = 0;
};

struct EnumValue
{
    std::string name;
    std::optional<Expression> code;
    std::vector<Annotation> annotations;
    int line = 0;
};

struct Declaration
{
    enum Kind { Struct, Enum, Function, Material, AnnotationDeclaration };

    Kind kind = Function;
    bool exported = false;
    std::string name;
    /// Functions: the return type and its annotations.
    TypeSpec returnType;
    std::vector<Annotation> returnAnnotations;
    /// Parameters, or the fields of a struct.
    std::vector<Parameter> parameters;
    std::vector<EnumValue> values;
    std::vector<Annotation> annotations;
    /// Function and material bodies as written ("= expr" or "{ ... }").
    std::string body;
    int line = 0;
};

/// `import ::a::b::*;` (name "*"), `import ::a::b::c;` (name "c") or
/// `using ::a::b import c;`.
struct Import
{
    std::string module;
    std::string name;
    bool usingForm = false;
    int line = 0;
};

struct ParsedModule
{
    /// The module text, which literal runs refer to.
    std::string source;
    std::string version;
    std::vector<Import> imports;
    std::vector<Declaration> declarations;
};

/// Why a text is not in the subset.
struct ParseError
{
    int line = 0;
    std::string message;
};

/// The syntax tree of a module text, which it keeps; throws `ParseError`.
ParsedModule parseModule(std::string text);

/// Hands the elements of a literal run of the module's text to `each`, one
/// at a time, each as the expression the parser makes of such an element.
void readLiterals(const std::string& source, const LiteralRun& run, const std::function<void(Expression&)>& each);

} // namespace rsdk::impl::mdl
