#pragma once

#include "scene/entities/ValueSpaceListDesc.h"
#include "scene/sync/TextureEncoding.h"
#include "scene/usdtools/USDNamespace.h"

#include "module/Metadata.h"
#include "module/PropertyDesc.h"
#include "module/WidgetDesc.h"
#include "platform/usd/NdrNode.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdShadeShader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ptv::Module {
class PluginDesc;
}

namespace Ptv::SceneGraph {

/// The built-in description of a surface shader the scene side knows by
/// heart (the USD preview surface or the standard material model): its
/// inputs in their designed order with a stable identifier, group, label,
/// help text and texture encoding each, and the extra module properties
/// that live beside the USD inputs. Immutable once built; the three
/// descriptions (none, preview surface, standard material model) form the
/// process-wide `Registry`.
class PredefinedUSDShader
{
public:
    enum ShaderType : int
    {
        None = 0,
        UsdPreviewSurface = 1,
        OstrelStandardMaterial = 2
    };

    /// Meaning of an input across both shaders: 1-14 preview surface, 15-49
    /// standard material model, 0 extra properties and nothing.
    using InputId = std::int32_t;
    static constexpr InputId inputIdCount = 50;

    using PropertyDescList = std::vector<std::shared_ptr<Module::PropertyDesc>>;

    /// One input (or extra property) of a description.
    struct ShaderInputDesc
    {
        InputId inputId = 0;
        std::string groupId;
        std::string groupLabel;
        std::string label;
        std::string help;
        std::shared_ptr<const ValueSpaceListDesc> valueSpaces;
        std::string valueSpaceProperty;
        TextureEncoding textureSettings;
        std::shared_ptr<Module::PropertyDesc> propertyDesc;
        TfToken firstInput;
        TfToken secondInput;
        std::int32_t propertyKind = 0;
        std::shared_ptr<const Module::WidgetDesc> widgetDesc;

        ShaderInputDesc() = default;
        /// A USD input.
        ShaderInputDesc(InputId id, std::pair<std::string, std::string> group, std::string label, std::string help,
                        std::shared_ptr<const ValueSpaceListDesc> valueSpaces, std::string valueSpaceProperty,
                        TextureEncoding textureSettings, std::shared_ptr<const Module::WidgetDesc> widgetDesc);
        /// An extra property: label and help come from the description's
        /// "displayName" and "description" metadata as they are now.
        ShaderInputDesc(std::shared_ptr<Module::PropertyDesc> propertyDesc, std::pair<std::string, std::string> group,
                        TfToken firstInput, TfToken secondInput, std::int32_t propertyKind);

        bool isExtraProperty() const { return propertyDesc != nullptr; }
    };

    /// Input descriptions by name plus the names in the order they were added.
    class InputTable
    {
    public:
        void add(const std::string& name, ShaderInputDesc desc);
        const ShaderInputDesc* find(const TfToken& name) const;
        const std::vector<TfToken>& names() const { return m_names; }

    private:
        std::unordered_map<TfToken, ShaderInputDesc, TfToken::HashFunctor> m_descs;
        std::vector<TfToken> m_names;
    };

    PredefinedUSDShader(ShaderType type, InputTable inputs, Module::Metadata metadata);
    PredefinedUSDShader(const PredefinedUSDShader&) = delete;
    PredefinedUSDShader& operator=(const PredefinedUSDShader&) = delete;

    ShaderType type() const { return m_type; }
    const Module::Metadata& metadata() const { return m_metadata; }

    /// The named input or extra property, or the empty description.
    const ShaderInputDesc& findShaderInputDesc(const TfToken& name) const;
    /// The name of the input with that identifier; the empty token for
    /// identifiers without input and outside 0-49.
    const TfToken& getInputName(InputId id) const;
    bool isExtraProperty(const TfToken& name) const { return findShaderInputDesc(name).isExtraProperty(); }
    /// Visits the inputs in their declared order until the visitor answers
    /// false. An empty visitor throws std::bad_function_call.
    void forEachInput(const std::function<bool(const TfToken&, const ShaderInputDesc&)>& visitor) const;
    const PropertyDescList& getPropertiesByFirstInput(const TfToken& input) const;
    const PropertyDescList& getPropertiesBySecondInput(const TfToken& input) const;

    /// The three descriptions indexed by ShaderType.
    struct Registry
    {
        std::array<std::unique_ptr<const PredefinedUSDShader>, 3> shaders;
    };

    /// The process-wide registry, built on first use from any thread.
    static const Registry& getRegistry();
    /// Element 1 or 2 for those types, the `None` element for any other.
    static const PredefinedUSDShader& get(const Registry& registry, int type);
    /// Told apart by the node's family (every version of a family maps to it).
    static const PredefinedUSDShader& findForShaderNode(const Registry& registry, const NdrNode* node);
    static const PredefinedUSDShader& findForIdentifier(const Registry& registry, const TfToken& identifier);
    static const PredefinedUSDShader& findForShader(const Registry& registry, const UsdShadeShader& shader);
    static const PredefinedUSDShader& findForPluginDesc(const std::shared_ptr<Module::PluginDesc>& pluginDesc);
    /// The identifier a new shader of the type is made with; empty for others.
    static const TfToken& getShaderId(int type);
    /// 2 then 1: the order in which materials try the kinds.
    static const std::vector<int>& getPreferredShaderTypes();
    /// A bool property of that name, default true, with the display name.
    static std::shared_ptr<Module::PropertyDesc> makeFlagPropertyDesc(const std::string& name,
                                                                      const std::string& displayName);

private:
    using PropertyDescsByInput = std::unordered_map<TfToken, PropertyDescList, TfToken::HashFunctor>;

    ShaderType m_type;
    InputTable m_inputs;
    std::array<TfToken, inputIdCount> m_inputNames;
    ShaderInputDesc m_defaultInputDesc;
    Module::Metadata m_metadata;
    PropertyDescsByInput m_propertiesByFirstInput;
    PropertyDescsByInput m_propertiesBySecondInput;
    PropertyDescList m_emptyPropertyDescs;
};

/// The preview surface description (element 1 of the registry).
std::unique_ptr<const PredefinedUSDShader> buildUsdPreviewSurface();
/// The standard material model description (element 2 of the registry).
std::unique_ptr<const PredefinedUSDShader> buildOstrelStandardMaterial();

} // namespace Ptv::SceneGraph
