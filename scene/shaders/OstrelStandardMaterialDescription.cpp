/*
 * Turns a static table of inputs into the immutable description of the standard material model.
 * The builder walks the rows in order, translates their texts and adds one entry per row to an
 * input table, with special treatment for the two normal maps and for ambient occlusion. It then
 * adds two hidden boolean properties that sit beside the normal inputs and borrow their groups, so
 * the rows have to be in the table first. The finished table and a translated description are
 * moved into the shader object, whose constructor derives its lookup indexes from them. Row order
 * matters, because visitors of the description see the inputs in that order.
 */
#include "scene/shaders/PredefinedUSDShader.h"

#include "scene/entities/TextureEncodingValues.h"

#include "module/WidgetDescColorLumFloat.h"

#include <QCoreApplication>

namespace Ptv::SceneGraph {

namespace {

// Looks up the text in the translators installed at the moment of the call and falls back to the
// source text when there is no translation. The result is a plain string, so a language change
// after the description is built does not reach it.
std::string standardMaterialText(const char* source)
{
    // Catalogue entries are keyed by this context together with the exact English text. Rewording
    // a row therefore loses its translation until the catalogue is updated. Qt reads the source as
    // UTF-8 and toStdString writes UTF-8, which the degree sign in the anisotropyAngle help relies
    // on.
    return QCoreApplication::translate("Ptv::SceneGraph", source).toStdString();
}

// One input as untranslated literals. The table is constant data, and translation waits until the
// builder runs, when an application can already have installed its translators.
struct StandardMaterialRow
{
    // Key of the input in the table, compared by exact spelling. The builder also tests it to pick
    // out normal, coatNormal and ambientOcclusion, so renaming one of those rows means changing
    // the tests too.
    const char* name;
    // Has to be unique among the rows and below inputIdCount, which is 50. The shader keeps one
    // name per id, so with a repeated id the later row would replace the earlier name. Ids under
    // 15 are shared with the preview surface: roughness is 6 here, and getInputName(6) answers
    // "roughness".
    PredefinedUSDShader::InputId id;
    // Untranslated, so it can serve as a stable key whatever the language. Rows of one group stand
    // next to each other, which lets the builder translate the group label once per run.
    const char* groupId;
    // Read from the first row of a run only; a different label further down the same group would
    // be ignored.
    const char* groupLabel;
    const char* label;
    // May contain HTML break tags, which pass through to the description unchanged.
    const char* help;
};

// clang-format off
const StandardMaterialRow standardMaterialRows[] = {
    {"baseColor", 15, "surface", "Surface", "Base Color",
     "The ideal color at normal incidence of diffuse reflection for dielectrics and metallic specular reflection."},
    {"roughness", 6, "surface", "Surface", "Roughness",
     "Roughness of the surface reflections, for dielectrics and metals."},
    {"metallic", 5, "surface", "Surface", "Metallic",
     "Whether the surface behaves as a dielectric or a conductor.<br>0 is dielectric, 1 is metal; values in between "
     "blend the two."},
    {"opacity", 9, "surface", "Surface", "Opacity",
     "Cut-through opacity, i.e., non-refractive transparency (0 = transparent, 1 = opaque).<br>Use translucency for "
     "refractive transparency."},
    {"specularLevel", 16, "surface", "Surface", "Specular Level",
     "A texturable modifier of the specular index of refraction allowing linear variation in specular reflectivity "
     "for dielectric surfaces.<br>0.5 keeps the index of refraction as it is."},
    {"specularEdgeColor", 17, "surface", "Surface", "Specular Edge Color",
     "Tints dielectric specular reflections and the grazing edges of metallic specular reflections.<br>White leaves "
     "them untinted."},
    {"normal", 12, "surface_detail", "Surface Detail", "Normal",
     "Tangent-space normal map for the surface.<br>Normal maps are assumed to be in the OpenGL format unless "
     "alternate orientations are also supported."},
    {"normalScale", 18, "surface_detail", "Surface Detail", "Normal Scale",
     "Multiplier of the surface normal map effect.<br>0 disables the normal map."},
    {"combineNormalAndHeight", 19, "surface_detail", "Surface Detail", "Combine Normal and Height",
     "Indicates how the normal map should be interpreted when there is also a height map.<br>When set, both "
     "perturb the surface; otherwise the height map is used alone."},
    {"height", 20, "surface_detail", "Surface Detail", "Height",
     "Displacement (or bump) amount in the direction of the normal.<br>Measured relative to the height level."},
    {"heightScale", 21, "surface_detail", "Surface Detail", "Height Scale",
     "Scale of displacement or bump in scene space units.<br>The magnitude and direction of scale is independent "
     "of the value of height level."},
    {"heightLevel", 22, "surface_detail", "Surface Detail", "Height Level",
     "Value of height corresponding to no displacement (zero-level value).<br>Heights above it raise the surface, "
     "heights below it lower it."},
    {"anisotropyLevel", 23, "anisotropy", "Anisotropy", "Anisotropy Level",
     "Specifies the degree to which the specular highlight is stretched in the direction of anisotropic rotation."
     "<br>0 gives an isotropic highlight."},
    {"anisotropyAngle", 24, "anisotropy", "Anisotropy", "Anisotropy Angle",
     "Counterclockwise rotation of anisotropy of surface layer from the tangent direction, normalized from 0\u00b0 "
     "to 360\u00b0.<br>0 and 1 are the tangent direction."},
    {"emissiveIntensity", 25, "emission", "Emission", "Emissive Intensity",
     "Emissive intensity multiplier, in units of radiance."},
    {"emissive", 26, "emission", "Emission", "Emissive Color", "Color of emitted light when emissive intensity is 1."},
    {"sheenOpacity", 27, "sheen", "Sheen", "Sheen Opacity", "The amount of sheen in the material."},
    {"sheenColor", 28, "sheen", "Sheen", "Sheen Color", "The color of the sheen."},
    {"sheenRoughness", 29, "sheen", "Sheen", "Sheen Roughness",
     "The size of the range of incident angles at which sheen is visible.<br>Low values keep the sheen at grazing "
     "angles."},
    {"translucency", 30, "interior_properties", "Interior Properties", "Translucency",
     "Amount of refractive transmission through the surface.<br>0 is fully reflective, 1 fully transmissive."},
    {"IOR", 11, "interior_properties", "Interior Properties", "Specular Index of Refraction",
     "Dielectric index of refraction (IOR) for specular surface reflection and transmission.<br>Typical values lie "
     "between 1.3 and 1.8."},
    {"dispersion", 31, "interior_properties", "Interior Properties", "Dispersion",
     "A reparameterization of the Abbe number, controlling the amount of chromatic dispersion in the volume.<br>0 "
     "disables dispersion."},
    {"absorptionColor", 32, "absorption", "Absorption", "Absorption Color",
     "Color of attenuated white light in volume after it has reached the absorption distance.<br>White means no "
     "absorption."},
    {"absorptionDistance", 33, "absorption", "Absorption", "Absorption Distance",
     "Depth in the volume at which the absorption color is matched, in scene units.<br>0 disables absorption."},
    {"scatter", 34, "subsurface_scattering", "Subsurface Scattering", "Scatter",
     "The scatter property enables scattering for materials where translucency is greater than 0 or opacity is "
     "less than 1.<br>It has no effect on other materials."},
    {"scatteringColor", 35, "subsurface_scattering", "Subsurface Scattering", "Scattering Color",
     "Overall color of scattering media in volume.<br>It tints the light that leaves the volume."},
    {"scatteringDistance", 36, "subsurface_scattering", "Subsurface Scattering", "Scattering Distance",
     "Average baseline depth of all scattering in the volume, in scene units.<br>Larger values let light travel "
     "further."},
    {"scatteringDistanceScale", 37, "subsurface_scattering", "Subsurface Scattering", "Scattering Distance Scale",
     "Scales the scattering distance by channel, with texture support.<br>White keeps the distance as it is."},
    {"scatteringRedShift", 38, "subsurface_scattering", "Subsurface Scattering", "Scattering Red Shift",
     "Allows red light to travel further in the volume, resulting in a reddish tint in thin backlit areas and "
     "shadowed areas.<br>0 disables the shift."},
    {"scatteringRayleigh", 39, "subsurface_scattering", "Subsurface Scattering", "Scattering Rayleigh",
     "In real-world materials, light often scatters differently according to its wavelength.<br>Higher values "
     "scatter blue light more than red light."},
    {"coatOpacity", 40, "coat", "Coat", "Coat Opacity",
     "Coat presence opacity.<br>0 removes the coat, 1 covers the surface fully."},
    {"coatColor", 41, "coat", "Coat", "Coat Color",
     "Color of all surface reflections beneath the coat.<br>Note that it does not tint the reflections on the coat "
     "itself."},
    {"coatRoughness", 42, "coat", "Coat", "Coat Roughness",
     "Roughness of coat layer.<br>0 gives a mirror-like coat."},
    {"coatIOR", 43, "coat", "Coat", "Coat Index of Refraction",
     "Index of refraction of the coat.<br>It sets how strongly the coat reflects."},
    {"coatSpecularLevel", 44, "coat", "Coat", "Coat Specular Level",
     "Modifier of coat specularity, behaving in the same way as the underlying surface\u2019s specular level and "
     "IOR."},
    {"coatNormal", 45, "coat", "Coat", "Coat Normal",
     "Tangent-space normal map for the coat.<br>Normal maps are assumed to be in the OpenGL format unless alternate "
     "orientations are also supported."},
    {"coatNormalScale", 46, "coat", "Coat", "Coat Normal Scale",
     "Multiplier of the coat normal map effect.<br>0 disables the coat normal map."},
    {"ambientOcclusion", 47, "auxiliary_properties", "Auxiliary Properties", "Ambient Occlusion",
     "Pre-computed ambient occlusion coefficient for the surface.<br>1 is unoccluded."},
    {"volumeThickness", 48, "auxiliary_properties", "Auxiliary Properties", "Volume Thickness",
     "Pre-computed measure of average thickness of the volume beneath the surface as a fraction of the bounding "
     "box width.<br>Used where no real volume is traced."},
    {"volumeThicknessScale", 49, "auxiliary_properties", "Auxiliary Properties", "Volume Thickness Scale",
     "A multiplier of the volume thickness texture to modify its overall effect."},
};
// clang-format on

void addStandardMaterialFlag(PredefinedUSDShader::InputTable& inputs, const char* name, const char* displayName,
                             const TfToken& input)
{
    // The property takes its default of true and its display name from the helper. The display
    // name must be set before the entry below is constructed, since that constructor copies it
    // into the label.
    auto flag = PredefinedUSDShader::makeFlagPropertyDesc(name, standardMaterialText(displayName));
    // The entry shares this property object instead of copying it, so whoever obtains the property
    // through the shader sees it as hidden too.
    flag->getMetadata().setVisible(false);
    // The result is dereferenced without a test, so the named input must already be in the table.
    // The flag takes over its group: is_directx_normal lands in surface_detail beside normal, and
    // is_directx_coat_normal in coat beside coatNormal.
    const PredefinedUSDShader::ShaderInputDesc* inputDesc = inputs.find(input);
    // The same input is passed as first and second input, so the shader lists the flag under that
    // input in both of its property indexes.
    inputs.add(flag->getName(),
               PredefinedUSDShader::ShaderInputDesc(flag, {inputDesc->groupId, inputDesc->groupLabel}, input, input, 1));
}

} // namespace

// Runs while the process-wide registry is being initialised, so it must not ask for that registry
// itself.
std::unique_ptr<const PredefinedUSDShader> buildOstrelStandardMaterial()
{
    PredefinedUSDShader::InputTable inputs;
    std::string currentGroup;
    std::string currentGroupLabel;
    for (const StandardMaterialRow& row : standardMaterialRows)
    {
        // Compares the characters, not the pointers. The current group starts out empty, so the
        // first row always loads a label. The six rows from baseColor to specularEdgeColor then
        // share one translation, and normal triggers the next.
        if (currentGroup != row.groupId)
        {
            currentGroup = row.groupId;
            currentGroupLabel = standardMaterialText(row.groupLabel);
        }
        const std::string name(row.name);
        const bool isNormal = name == "normal" || name == "coatNormal";
        // Declared inside the loop so that each row starts from default settings; a normal map
        // format set for one row cannot carry over to the next.
        TextureEncoding settings;
        if (isNormal)
            settings.normalMapFormat = NormalMapFormat{1, 1};
        // Stays null for every row but ambientOcclusion, which leaves those entries without a
        // widget of their own.
        std::shared_ptr<const Module::WidgetDesc> widget;
        if (name == "ambientOcclusion")
            widget = std::make_shared<Module::WidgetDescColorLumFloat>();
        // These names must match the flags added after the loop letter for letter, because the
        // entry refers to its flag by name alone. For example, the normal row stores
        // "is_directx_normal", and the first flag call below registers a property under that same
        // name.
        const char* valueSpaceProperty = name == "normal" ? "is_directx_normal"
                                         : name == "coatNormal" ? "is_directx_coat_normal"
                                                                : "";
        // Only the two normal inputs get a list of value spaces; the others pass null.
        inputs.add(name, PredefinedUSDShader::ShaderInputDesc(
                             row.id, {currentGroup, currentGroupLabel}, standardMaterialText(row.label),
                             standardMaterialText(row.help), isNormal ? getNormalMapFormatValueSpace() : nullptr,
                             valueSpaceProperty, settings, std::move(widget)));
    }

    Module::Metadata metadata;
    metadata.setDescription(standardMaterialText(
        "The Ostrel Standard Material (OSM) is a material model, designed to be the common interface for materials "
        "used by Ostrel apps and services for physically-based rendering(PBR)."));

    // Both flags follow the loop because each looks up its input for the group. It also puts them
    // behind all the inputs in the visiting order.
    addStandardMaterialFlag(inputs, "is_directx_normal", "DirectX Normal", TfToken("normal"));
    addStandardMaterialFlag(inputs, "is_directx_coat_normal", "DirectX Coat Normal", TfToken("coatNormal"));

    // The constructor builds its indexes once from the table it receives, so anything to be found
    // by id or by related input has to be added before this point.
    return std::make_unique<const PredefinedUSDShader>(PredefinedUSDShader::OstrelStandardMaterial, std::move(inputs),
                                                       std::move(metadata));
}

} // namespace Ptv::SceneGraph
