/*
 * Builds the predefined description of the USD preview surface shader: 14 inputs from a static
 * table, all in one "surface" group, and one hidden flag property tied to the "normal" input. The
 * table holds untranslated texts, which are translated each time the description is built. The
 * flag is added after the loop because it takes its group from the finished "normal" entry.
 */
#include "scene/shaders/PredefinedUSDShader.h"

#include "scene/entities/TextureEncodingValues.h"

#include <QCoreApplication>

namespace Ptv::SceneGraph {

namespace {

// The source text itself is the translation key within this context, and Qt returns it unchanged
// when there is no translation. The language is therefore fixed at the moment of building, and a
// description already made does not follow a later change.
std::string previewSurfaceText(const char* source)
{
    return QCoreApplication::translate("Ptv::SceneGraph", source).toStdString();
}

// One input before translation. Plain character pointers let the static table refer to string
// literals without copying them.
struct PreviewSurfaceRow
{
    const char* name;
    PredefinedUSDShader::InputId id;
    const char* label;
    const char* help;
};

} // namespace

std::unique_ptr<const PredefinedUSDShader> buildUsdPreviewSurface()
{
    using Desc = PredefinedUSDShader::ShaderInputDesc;
    // Rewording a label or help text also changes its translation key, so an existing translation
    // no longer applies until it is updated. The ids run from 1 to 14 in table order.
    static const PreviewSurfaceRow rows[] = {
        {"diffuseColor", 1, "Diffuse Color",
         "Parameter used as diffuseColor when using the specular workflow, when using metallic workflow this is "
         "interpreted as albedo."},
        {"emissiveColor", 2, "Emissive Color", "Emissive component."},
        {"useSpecularWorkflow", 3, "Use Specular Workflow",
         "This node can fundamentally operate in two modes:<br>Specular workflow where you provide a texture/value "
         "to the \"specularColor\" input.<br>Or, Metallic workflow where you provide a texture/value to the "
         "\"metallic\" input."},
        {"specularColor", 4, "Specular Color",
         "Used only in the specular workflow.<br>Specular color to be used.<br>This is the color at 0 incidence. "
         "Edge color is assumed white."},
        {"metallic", 5, "Metallic",
         "Used only in the metalness workflow.<br>1 for metallic surfaces and 0 for non-metallic.<br>If metallic "
         "is 1, then both F0 (reflectivity at 0 degree incidence) and edge F90 reflectivity will simply be the "
         "albedo.<br>If metallic is 0, then albedo is ignored in the calculation of F0 and F90."},
        {"roughness", 6, "Roughness",
         "Roughness for the specular lobe.<br>The value ranges from 0 to 1, which goes from a perfectly specular "
         "surface at 0.0 to maximum roughness of the specular lobe."},
        {"clearcoat", 7, "Clearcoat", "Second specular lobe amount.<br>The color is white."},
        {"clearcoatRoughness", 8, "Clearcoat Roughness", "Roughness for the second specular lobe."},
        {"opacity", 9, "Opacity", "Opacity of the material."},
        {"opacityThreshold", 10, "Opacity Threshold",
         "Threshold used to determine opacity values that will be considered fully transparent.<br>A value of 0.0 "
         "indicates that no masking is applied to the opacity input."},
        {"ior", 11, "IOR", "Index of Refraction to be used for translucent objects."},
        {"normal", 12, "Normal",
         "Expects normal in tangent space [(-1,-1,-1), (1,1,1)].<br>This means your texture reader implementation "
         "should provide data to this node that is properly scaled and ready to be consumed as a tangent space "
         "normal.<br>For 8-bit textures use scale (2.0, 2.0, 2.0, 1.0) and bias (-1, -1, -1, 0) on the texture "
         "reader, and set its source colour space to \"raw\"."},
        {"displacement", 13, "Displacement", "Displacement in the direction of the normal."},
        {"occlusion", 14, "Occlusion",
         "Occlusion signal.<br>This provides extra information about the occlusion of different parts of the "
         "mesh that this material is applied to."},
    };

    PredefinedUSDShader::InputTable inputs;
    // Translated once and shared by all rows, so that every input carries the same group id and
    // label.
    const std::pair<std::string, std::string> surfaceGroup{"surface", previewSurfaceText("Surface")};
    for (const PreviewSurfaceRow& row : rows)
    {
        // Only the "normal" row gets a normal map format, a value space and the name of a flag
        // property. The other 13 rows pass a default encoding, a null value space and an empty
        // name.
        const bool isNormal = std::string(row.name) == "normal";
        TextureEncoding settings;
        if (isNormal)
            settings.normalMapFormat = NormalMapFormat{1, 1};
        inputs.add(row.name, Desc(row.id, surfaceGroup, previewSurfaceText(row.label), previewSurfaceText(row.help),
                                  isNormal ? getNormalMapFormatValueSpace() : nullptr,
                                  isNormal ? "is_directx_normal" : "", settings, nullptr));
    }

    Module::Metadata metadata;
    metadata.setDescription(previewSurfaceText("Preview surface specification."));

    // This name has to match the one given to the "normal" row above, because the input refers to
    // its flag by that text.
    auto flag = PredefinedUSDShader::makeFlagPropertyDesc("is_directx_normal", previewSurfaceText("DirectX Normal"));
    // Hidden through its metadata, yet still part of the input table.
    flag->getMetadata().setVisible(false);
    const TfToken normal("normal");
    // The loop has just added "normal", so the pointer is not null; renaming or removing that row
    // would break the dereference below. The group texts are read while the argument is built,
    // before add changes the table.
    const Desc* normalDesc = inputs.find(normal);
    inputs.add(flag->getName(), Desc(flag, {normalDesc->groupId, normalDesc->groupLabel}, normal, normal, 1));

    // The table is moved out here, so normalDesc must not be used past this point.
    return std::make_unique<const PredefinedUSDShader>(PredefinedUSDShader::UsdPreviewSurface, std::move(inputs),
                                                       std::move(metadata));
}

} // namespace Ptv::SceneGraph
