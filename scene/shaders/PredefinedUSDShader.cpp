/*
 * Holds the fixed descriptions of the known surface shaders and finds the one that fits a node,
 * identifier, shader prim or plug-in description. Each description is built from an ordered input
 * table, from which its constructor derives lookups by id and by related input. The lookups for
 * identifiers, prims and plug-in descriptions all end in findForShaderNode, which decides by the
 * node's family. Whatever is not recognised gets the None description, so callers receive a valid
 * reference and never a null. The registry is created once and lives until the process ends, which
 * keeps those references usable.
 */
#include "scene/shaders/PredefinedUSDShader.h"

#include "scene/shaders/SdrShaderNodeLookup.h"
#include "scene/sync/USDMaterialTokens.h"

#include "module/ValueDataT.h"
#include "platform/usd/UsdImagingTokens.h"

namespace Ptv::SceneGraph {

PredefinedUSDShader::ShaderInputDesc::ShaderInputDesc(InputId id, std::pair<std::string, std::string> group,
                                                      std::string label, std::string help,
                                                      std::shared_ptr<const ValueSpaceListDesc> valueSpaces,
                                                      std::string valueSpaceProperty, TextureEncoding textureSettings,
                                                      std::shared_ptr<const Module::WidgetDesc> widgetDesc)
    : inputId(id)
    , groupId(std::move(group.first))
    , groupLabel(std::move(group.second))
    , label(std::move(label))
    , help(std::move(help))
    , valueSpaces(std::move(valueSpaces))
    , valueSpaceProperty(std::move(valueSpaceProperty))
    , textureSettings(std::move(textureSettings))
    , widgetDesc(std::move(widgetDesc))
{
}

// The id keeps its default of 0, since an extra property is not a USD input. What marks the entry
// as extra is the property pointer.
PredefinedUSDShader::ShaderInputDesc::ShaderInputDesc(std::shared_ptr<Module::PropertyDesc> property,
                                                      std::pair<std::string, std::string> group, TfToken first,
                                                      TfToken second, std::int32_t kind)
    : groupId(std::move(group.first))
    , groupLabel(std::move(group.second))
    , propertyDesc(std::move(property))
    , firstInput(std::move(first))
    , secondInput(std::move(second))
    , propertyKind(kind)
{
    // Tests the member because the parameter has been moved from. Label and help are copies, so
    // later changes to the property's metadata do not show up in them.
    if (propertyDesc)
    {
        label = propertyDesc->getMetadata().get("displayName");
        help = propertyDesc->getMetadata().get("description");
    }
}

void PredefinedUSDShader::InputTable::add(const std::string& name, ShaderInputDesc desc)
{
    const TfToken token(name);
    // The first entry under a name wins. A repeated name leaves both the map and the name list
    // untouched, so the two hold the same names and each name is visited once.
    if (m_descs.emplace(token, std::move(desc)).second)
        m_names.push_back(token);
}

const PredefinedUSDShader::ShaderInputDesc* PredefinedUSDShader::InputTable::find(const TfToken& name) const
{
    const auto found = m_descs.find(name);
    return found == m_descs.end() ? nullptr : &found->second;
}

PredefinedUSDShader::PredefinedUSDShader(ShaderType type, InputTable inputs, Module::Metadata metadata)
    : m_type(type)
    , m_inputs(std::move(inputs))
    , m_metadata(std::move(metadata))
{
    // Reads the member, as the parameter is already moved from. Each listed name has a map entry,
    // so the lookup below can be dereferenced directly.
    for (const TfToken& name : m_inputs.names())
    {
        const ShaderInputDesc& desc = *m_inputs.find(name);
        if (desc.inputId >= 0 && desc.inputId < inputIdCount)
            m_inputNames[static_cast<std::size_t>(desc.inputId)] = name;
        if (desc.propertyDesc)
        {
            // Lists grow in table order. For the standard material, the list under "normal" holds
            // the is_directx_normal property.
            m_propertiesByFirstInput[desc.firstInput].push_back(desc.propertyDesc);
            m_propertiesBySecondInput[desc.secondInput].push_back(desc.propertyDesc);
        }
    }
}

const PredefinedUSDShader::ShaderInputDesc& PredefinedUSDShader::findShaderInputDesc(const TfToken& name) const
{
    const ShaderInputDesc* desc = m_inputs.find(name);
    // The fallback is a member, so the returned reference is valid as long as this shader, found
    // or not.
    return desc ? *desc : m_defaultInputDesc;
}

const TfToken& PredefinedUSDShader::getInputName(InputId id) const
{
    static const TfToken empty;
    if (id < 0 || id >= inputIdCount)
        return empty;
    return m_inputNames[static_cast<std::size_t>(id)];
}

void PredefinedUSDShader::forEachInput(
    const std::function<bool(const TfToken&, const ShaderInputDesc&)>& visitor) const
{
    // Checked up front so that an empty visitor also throws when the table has no inputs; without
    // this, that case would pass unnoticed.
    if (!visitor)
        throw std::bad_function_call();
    for (const TfToken& name : m_inputs.names())
        if (!visitor(name, *m_inputs.find(name)))
            return;
}

const PredefinedUSDShader::PropertyDescList& PredefinedUSDShader::getPropertiesByFirstInput(const TfToken& input) const
{
    const auto found = m_propertiesByFirstInput.find(input);
    // An input without extra properties gets the shared empty list, and the lookup adds nothing to
    // the map.
    return found == m_propertiesByFirstInput.end() ? m_emptyPropertyDescs : found->second;
}

const PredefinedUSDShader::PropertyDescList& PredefinedUSDShader::getPropertiesBySecondInput(const TfToken& input) const
{
    const auto found = m_propertiesBySecondInput.find(input);
    return found == m_propertiesBySecondInput.end() ? m_emptyPropertyDescs : found->second;
}

const PredefinedUSDShader::Registry& PredefinedUSDShader::getRegistry()
{
    // Initialisation of a local static runs once, with other threads waiting for it to finish. The
    // builders must not call getRegistry, as that would re-enter the initialisation.
    static const Registry registry = [] {
        Registry made;
        // This element has to exist, because get dereferences it for every type it does not know.
        made.shaders[None] = std::make_unique<const PredefinedUSDShader>(None, InputTable(), Module::Metadata());
        made.shaders[UsdPreviewSurface] = buildUsdPreviewSurface();
        made.shaders[OstrelStandardMaterial] = buildOstrelStandardMaterial();
        return made;
    }();
    return registry;
}

const PredefinedUSDShader& PredefinedUSDShader::get(const Registry& registry, int type)
{
    // Checking the two values also guards the array index: a type of -1 or 7 goes to the None
    // element.
    if (type == UsdPreviewSurface || type == OstrelStandardMaterial)
        return *registry.shaders[static_cast<std::size_t>(type)];
    return *registry.shaders[None];
}

const PredefinedUSDShader& PredefinedUSDShader::findForShaderNode(const Registry& registry, const NdrNode* node)
{
    if (!node)
        return get(registry, None);
    // Comparing the family instead of the identifier lets all versions of a shader share one
    // description.
    if (node->GetFamily() == UsdImagingTokens->UsdPreviewSurface)
        return get(registry, UsdPreviewSurface);
    if (node->GetFamily() == USDMaterialTokens->OstrelStandardMaterial)
        return get(registry, OstrelStandardMaterial);
    return get(registry, None);
}

const PredefinedUSDShader& PredefinedUSDShader::findForIdentifier(const Registry& registry, const TfToken& identifier)
{
    if (identifier.IsEmpty())
        return get(registry, None);
    return findForShaderNode(registry, findSdrShaderNode(identifier, {}));
}

const PredefinedUSDShader& PredefinedUSDShader::findForShader(const Registry& registry, const UsdShadeShader& shader)
{
    TfToken identifier;
    // A prim that is invalid, has no shader id or has an empty one is answered here without a
    // registry lookup.
    if (!shader || !shader.GetShaderId(&identifier) || identifier.IsEmpty())
        return get(registry, None);
    return findForIdentifier(registry, identifier);
}

const PredefinedUSDShader& PredefinedUSDShader::findForPluginDesc(const std::shared_ptr<Module::PluginDesc>& pluginDesc)
{
    // Takes no registry argument and works on the process-wide one, unlike the lookups above.
    return findForShaderNode(getRegistry(), findSdrShaderNode(pluginDesc, {}));
}

const TfToken& PredefinedUSDShader::getShaderId(int type)
{
    static const TfToken empty;
    switch (type)
    {
    case UsdPreviewSurface: return UsdImagingTokens->UsdPreviewSurface;
    // Names one specific version, whereas recognition goes by family. New shaders get this
    // identifier, while nodes of other versions still match.
    case OstrelStandardMaterial: return USDMaterialTokens->OstrelStandardMaterial_4_0;
    default: return empty;
    }
}

const std::vector<int>& PredefinedUSDShader::getPreferredShaderTypes()
{
    static const std::vector<int> types{OstrelStandardMaterial, UsdPreviewSurface};
    return types;
}

std::shared_ptr<Module::PropertyDesc> PredefinedUSDShader::makeFlagPropertyDesc(const std::string& name,
                                                                                 const std::string& displayName)
{
    // The declared bool type and the type of the stored default have to agree.
    auto desc = std::make_shared<Module::PropertyDesc>(
        name, Module::Type(Module::Type::KindBool),
        Module::Value(std::make_unique<Module::Value::DataT<bool>>(true)));
    // Only the display name is set here. An entry made from this property copies it as its label,
    // so it has to be in place before that entry is constructed.
    desc->getMetadata().set("displayName", displayName);
    return desc;
}

} // namespace Ptv::SceneGraph
