#pragma once

// Plain C++ without Qt: the renderer SDK stand-in compiles it in as well.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ptv::Platform {

/// The resource references MDL source text writes out: a resource
/// constructor (`texture_2d`, `texture_3d`, `texture_cube`, `texture_ptex`,
/// `light_profile`, `bsdf_measurement`) whose file name is a string
/// literal, given by position (the first argument) or by the parameter's
/// name among the other named arguments, in any order
/// (`texture_2d(gamma: ::tex::gamma_srgb, name: "a.png")`), in parentheses
/// or not. Blanks, tabs, line breaks and comments
/// may stand between the constructor's name, its parenthesis and the
/// literal, as MDL allows;
/// constructors inside comments or string literals, and names that only
/// end in a constructor's name, are no references. The literal is read as
/// the MDL reader reads it (escapes decoded, ended by its closing quote;
/// one that a line break or the end cuts off is no reference). Every
/// layer that looks for resources in module text, the stand-in's export
/// included, finds them here, so that they all see the same references.
class MdlResourceReferences
{
public:
    enum class Kind { Texture2d, Texture3d, TextureCube, TexturePtex, LightProfile, BsdfMeasurement };

    struct Reference
    {
        Kind kind = Kind::Texture2d;
        /// The path the literal holds, escapes decoded.
        std::string path;
        /// Offset of the literal's opening quote, and the offset just
        /// after its closing quote.
        std::size_t literalBegin = 0;
        std::size_t literalEnd = 0;
    };

    /// Every reference of the text, in the order of the text.
    static std::vector<Reference> find(std::string_view text);
    /// The text with the literal of each reference for which `newPath`
    /// gives a path replaced by a literal of that path; `newPath` is called
    /// once per reference, in the order of the text.
    static std::string rewrite(std::string_view text,
                               const std::function<std::optional<std::string>(const Reference&)>& newPath);

    /// The constructor's name ("texture_2d", ...).
    static std::string_view constructorName(Kind kind);
    /// Whether the kind is one of the four texture shapes.
    static bool isTexture(Kind kind);
    /// A string literal holding the text: quotes, backslashes, line feeds
    /// and tabs escaped.
    static std::string literal(std::string_view text);
};

} // namespace Ptv::Platform
