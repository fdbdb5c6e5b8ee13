// The standard modules of the stand-in, written for this project in the MDL
// subset its import reads: only the declarations the renderer code and its
// tests use. Bodies are kept as text and never evaluated.

#include "platform/rsdk/src/StandardModules.h"

#include <map>

namespace rsdk::impl {

namespace {

// Annotations have no body, so each declaration ends at its parameter list. Several names are
// overloaded and differ only in their parameters: in_group takes one, two or three strings, and
// soft_range and hard_range exist for six value types each. The text starts right after the
// opening parenthesis so that the version statement is its first line.
const char* const AnnoModule = R"(mdl 1.7;

export annotation description(string description);
export annotation display_name(string name);
export annotation in_group(string group);
export annotation in_group(string group, string subgroup);
export annotation in_group(string group, string subgroup, string subsubgroup);
export annotation hidden();
export annotation unused();
export annotation unused(string description);
export annotation deprecated();
export annotation deprecated(string description);
export annotation author(string name);
export annotation contributor(string name);
export annotation copyright_notice(string copyright);
export annotation created(int year, int month, int day, string notes);
export annotation modified(int year, int month, int day, string notes);
export annotation version(int major, int minor, int patch, string prerelease);
export annotation key_words(string[] words);
export annotation soft_range(int min, int max);
export annotation soft_range(float min, float max);
export annotation soft_range(double min, double max);
export annotation soft_range(float2 min, float2 max);
export annotation soft_range(float3 min, float3 max);
export annotation soft_range(color min, color max);
export annotation hard_range(int min, int max);
export annotation hard_range(float min, float max);
export annotation hard_range(double min, double max);
export annotation hard_range(float2 min, float2 max);
export annotation hard_range(float3 min, float3 max);
export annotation hard_range(color min, color max);
export annotation ui_order(int order);
export annotation usage(string hint);
export annotation enable_if(string condition);
export annotation thumbnail(string name);
export annotation noinline();
)";

// The base module refers to ::tex::wrap_mode and ::tex::wrap_repeat by qualified name in its
// parameter defaults, so renaming either here breaks those declarations.
const char* const TexModule = R"(mdl 1.7;

export enum gamma_mode { gamma_default = 0, gamma_linear = 1, gamma_srgb = 2 };
export enum wrap_mode { wrap_clamp = 0, wrap_repeat = 1, wrap_mirrored_repeat = 2, wrap_clip = 3 };
)";

// Each function has a constant of its return type as its body, and the index parameters are not
// used. Together the constants form a plain frame: tangent u along x, tangent v along y and the
// normal along z. The index parameters have no defaults, so a call must pass one.
const char* const StateModule = R"(mdl 1.7;

export float3 position() = float3(0.0);
export float3 normal() = float3(0.0, 0.0, 1.0);
export float3 texture_coordinate(int index) = float3(0.0);
export float3 texture_tangent_u(int index) = float3(1.0, 0.0, 0.0);
export float3 texture_tangent_v(int index) = float3(0.0, 1.0, 0.0);
export float animation_time() = 0.0;
)";

// Enums and structs come before the functions whose parameters and defaults use them. Every
// function parameter has a default, so a call may leave out any argument, and the struct defaults
// such as texture_coordinate_info() work because each field has its own initializer. Bodies only
// supply an expression of the right type: transform_coordinate returns its coordinate unchanged
// and rotation_translation_scale returns float4x4(1.0). The three imports must stay resolvable
// through standardModuleSource, as the text uses annotations, wrap modes and the state normal from
// them.
const char* const BaseModule = R"(mdl 1.7;

import ::anno::*;
import ::tex::*;
import ::state::*;

export enum mono_mode { mono_alpha = 0, mono_average = 1, mono_luminance = 2, mono_maximum = 3 };

export enum texture_coordinate_system {
    texture_coordinate_object = 0,
    texture_coordinate_world = 1,
    texture_coordinate_uvw = 2
};

export struct texture_coordinate_info {
    float3 position = float3(0.0);
    float3 tangent_u = float3(1.0, 0.0, 0.0);
    float3 tangent_v = float3(0.0, 1.0, 0.0);
};

export struct texture_return {
    color tint = color(0.0);
    float mono = 0.0;
};

export texture_coordinate_info coordinate_source(
    texture_coordinate_system coordinate_system = texture_coordinate_uvw,
    int texture_space = 0)
= texture_coordinate_info();

export float4x4 rotation_translation_scale(
    float3 rotation = float3(0.0),
    float3 translation = float3(0.0),
    float3 scaling = float3(1.0))
[[ ::anno::description("Builds a transformation from rotation, translation and scaling") ]]
= float4x4(1.0);

export texture_coordinate_info transform_coordinate(
    float4x4 transform = float4x4(1.0),
    texture_coordinate_info coordinate = texture_coordinate_info())
= coordinate;

export texture_return file_texture(
    uniform texture_2d texture = texture_2d(),
    color color_offset = color(0.0),
    color color_scale = color(1.0),
    mono_mode mono_source = mono_alpha,
    texture_coordinate_info uvw = texture_coordinate_info(),
    float2 crop_u = float2(0.0, 1.0),
    float2 crop_v = float2(0.0, 1.0),
    uniform ::tex::wrap_mode wrap_u = ::tex::wrap_repeat,
    uniform ::tex::wrap_mode wrap_v = ::tex::wrap_repeat,
    uniform bool clip = false)
[[ ::anno::description("Texture lookup") ]]
= texture_return();

export float3 tangent_space_normal_texture(
    uniform texture_2d texture = texture_2d(),
    float factor = 1.0,
    bool flip_tangent_u = false,
    bool flip_tangent_v = false,
    texture_coordinate_info uvw = texture_coordinate_info(),
    float2 crop_u = float2(0.0, 1.0),
    float2 crop_v = float2(0.0, 1.0),
    uniform ::tex::wrap_mode wrap_u = ::tex::wrap_repeat,
    uniform ::tex::wrap_mode wrap_v = ::tex::wrap_repeat,
    uniform bool clip = false,
    float scale = 1.0,
    float offset = 0.0)
= ::state::normal();

export texture_return environment_spherical(uniform texture_2d texture = texture_2d())
= texture_return();

export color sun_and_sky(
    uniform float multiplier = 0.1,
    uniform color rgb_unit_conversion = color(1.0),
    uniform float haze = 0.0,
    uniform float redblueshift = 0.0,
    uniform float saturation = 1.0,
    uniform float horizon_height = 0.0,
    uniform float horizon_blur = 0.1,
    uniform color ground_color = color(0.4),
    uniform color night_color = color(0.0),
    uniform float3 sun_direction = float3(0.0, 1.0, 0.0),
    uniform float sun_disk_intensity = 1.0,
    uniform float sun_disk_scale = 0.5,
    uniform float sun_glow_intensity = 1.0,
    uniform bool physically_scaled_sun = false)
= color(0.0);
)";

// Imports only the annotation module, which the description on the single function needs. Both
// tint and roughness have defaults, so the function can be called without arguments.
const char* const DfModule = R"(mdl 1.7;

import ::anno::*;

export bsdf diffuse_reflection_bsdf(
    color tint = color(1.0),
    float roughness = 0.0,
    uniform string handle = "")
[[ ::anno::description("Lambertian reflection") ]]
= bsdf();
)";

// The two abs declarations differ only in parameter type, so a lookup by name alone finds more
// than one. Each body names the first argument, which is enough to match the return type.
const char* const MathModule = R"(mdl 1.7;

export int abs(int a) = a;
export float abs(float a) = a;
export float lerp(float a, float b, float l) = a;
)";

// Just the version statement: a module with this text can be imported but brings no names. It
// serves both ::std and ::limits, so adding a declaration here would add it to both.
const char* const EmptyModule = R"(mdl 1.7;
)";

} // namespace

// Matches the full name including the leading colons: "::tex" gives a text, "tex" gives null. The
// returned pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* standardModuleSource(const std::string& mdlName)
{
    // Built once on the first call, which the language makes thread-safe, and only read
    // afterwards. A new module text is found only once it has an entry here, under the same name
    // that import statements use.
    static const std::map<std::string, const char*> sources = {
        {"::base", BaseModule},  {"::std", EmptyModule},   {"::limits", EmptyModule}, {"::anno", AnnoModule},
        {"::state", StateModule}, {"::math", MathModule}, {"::tex", TexModule},       {"::df", DfModule}};
    const auto found = sources.find(mdlName);
    return found == sources.end() ? nullptr : found->second;
}

} // namespace rsdk::impl
