/*
 * Holds the table of prim types and the properties each one declares, built once and only read
 * afterwards. The constructor adds each type after its base, and add() copies the base's ancestry
 * and property lists into the new type, so a lookup is a search by type name with no climb through
 * bases. The registry owns the property objects, and a base and its derived types point to the
 * same ones.
 */
#include "platform/usd/UsdSchemaRegistry.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/VtArray.h"

#include <algorithm>

namespace Ptv::Usd::Detail {

namespace {

// Without a fallback the value stays empty: the schema then declares the property but offers no
// value for it.
SchemaProperty attribute(const char* name, const SdfValueTypeName& type, VtValue fallback = VtValue(),
                         SdfVariability variability = SdfVariabilityVarying)
{
    SchemaProperty property;
    property.name = TfToken(name);
    property.typeName = type;
    property.fallback = std::move(fallback);
    property.variability = variability;
    return property;
}

// Uniform marks a property whose value is not meant to vary over time.
SchemaProperty uniform(const char* name, const SdfValueTypeName& type, VtValue fallback = VtValue())
{
    return attribute(name, type, std::move(fallback), SdfVariabilityUniform);
}

SchemaProperty relationship(const char* name)
{
    SchemaProperty property;
    property.name = TfToken(name);
    // This flag is what UsdProperty::definedKind() reads when no record exists; a relationship has
    // no value type or fallback.
    property.isRelationship = true;
    property.variability = SdfVariabilityUniform;
    return property;
}

VtValue tokenValue(const char* text)
{
    // Properties of type t.Token need a fallback that holds a TfToken, so the text is made a token
    // before it is wrapped.
    return VtValue(TfToken(text));
}

// Both light bases declare these inputs, because one derives from Boundable and the other from
// Xformable and they have no common light ancestor. Each call builds new objects, so the two bases
// do not share them.
std::vector<SchemaProperty> lightInputs()
{
    // Calling the arrow operator by hand yields the set of type names itself, which keeps the
    // entries below short.
    const auto& t = *SdfValueTypeNames.operator->();
    return {
        attribute("inputs:intensity", t.Float, VtValue(1.0f)),
        attribute("inputs:exposure", t.Float, VtValue(0.0f)),
        attribute("inputs:diffuse", t.Float, VtValue(1.0f)),
        attribute("inputs:specular", t.Float, VtValue(1.0f)),
        attribute("inputs:normalize", t.Bool, VtValue(false)),
        attribute("inputs:color", t.Color3f, VtValue(GfVec3f(1.0f, 1.0f, 1.0f))),
        attribute("inputs:enableColorTemperature", t.Bool, VtValue(false)),
        attribute("inputs:colorTemperature", t.Float, VtValue(6500.0f)),
    };
}

} // namespace

SchemaRegistry::SchemaRegistry()
{
    const auto& t = *SdfValueTypeNames.operator->();
    // The order of these calls matters: a base must be added before the types that name it. Typed
    // has no base and starts the tree.
    add("Typed", "", {});
    add("Imageable", "Typed",
        {attribute("visibility", t.Token, tokenValue("inherited")), uniform("purpose", t.Token, tokenValue("default")),
         relationship("proxyPrim")});
    add("Scope", "Imageable", {});
    add("Xformable", "Imageable", {uniform("xformOpOrder", t.TokenArray)});
    add("Xform", "Xformable", {});
    add("Boundable", "Xformable", {attribute("extent", t.Float3Array)});
    add("Gprim", "Boundable",
        {attribute("primvars:displayColor", t.Color3fArray), attribute("primvars:displayOpacity", t.FloatArray),
         uniform("doubleSided", t.Bool, VtValue(false)), uniform("orientation", t.Token, tokenValue("rightHanded"))});
    add("PointBased", "Gprim",
        {attribute("points", t.Point3fArray), attribute("velocities", t.Vector3fArray),
         attribute("normals", t.Normal3fArray)});
    // An empty array is still a value, so holeIndices has a fallback, while faceVertexIndices and
    // faceVertexCounts have none.
    add("Mesh", "PointBased",
        {attribute("faceVertexIndices", t.IntArray), attribute("faceVertexCounts", t.IntArray),
         uniform("subdivisionScheme", t.Token, tokenValue("catmullClark")),
         attribute("interpolateBoundary", t.Token, tokenValue("edgeAndCorner")),
         attribute("faceVaryingLinearInterpolation", t.Token, tokenValue("cornersPlus1")),
         attribute("triangleSubdivisionRule", t.Token, tokenValue("catmullClark")),
         attribute("holeIndices", t.IntArray, VtValue(VtArray<int>()))});
    // Only the ratio of aperture to focal length sets the view angle: 20.955 over 50 gives 2 *
    // atan(20.955 / 100), about 23.7 degrees across.
    add("Camera", "Xformable",
        {attribute("projection", t.Token, tokenValue("perspective")),
         attribute("horizontalAperture", t.Float, VtValue(20.955f)),
         attribute("verticalAperture", t.Float, VtValue(15.2908f)),
         attribute("horizontalApertureOffset", t.Float, VtValue(0.0f)),
         attribute("verticalApertureOffset", t.Float, VtValue(0.0f)), attribute("focalLength", t.Float, VtValue(50.0f)),
         attribute("clippingRange", t.Float2, VtValue(GfVec2f(1.0f, 1000000.0f))),
         attribute("clippingPlanes", t.Float4Array, VtValue(VtArray<GfVec4f>())),
         attribute("fStop", t.Float, VtValue(0.0f)), attribute("focusDistance", t.Float, VtValue(0.0f)),
         attribute("exposure", t.Float, VtValue(0.0f)), uniform("stereoRole", t.Token, tokenValue("mono")), attribute("shutter:open", t.Double, VtValue(0.0)),
         attribute("shutter:close", t.Double, VtValue(0.0))});
    // A subset derives straight from Typed, so it has no visibility, purpose or transform
    // properties of its own.
    add("GeomSubset", "Typed",
        {uniform("elementType", t.Token, tokenValue("face")), attribute("indices", t.IntArray, VtValue(VtArray<int>())),
         uniform("familyName", t.Token, VtValue(TfToken()))});
    std::vector<SchemaProperty> boundableLight = lightInputs();
    add("BoundableLightBase", "Boundable", boundableLight);
    add("NonboundableLightBase", "Xformable", lightInputs());
    // The finished ancestry is Typed, Imageable, Xformable, Boundable, BoundableLightBase,
    // SphereLight.
    add("SphereLight", "BoundableLightBase",
        {attribute("inputs:radius", t.Float, VtValue(0.5f)), attribute("treatAsPoint", t.Bool, VtValue(false))});
    // A dome light comes through the nonboundable base, so it has the shared light inputs but no
    // extent.
    add("DomeLight", "NonboundableLightBase",
        {attribute("inputs:texture:file", t.Asset), attribute("inputs:texture:format", t.Token, tokenValue("automatic")),
         attribute("guideRadius", t.Float, VtValue(100000.0f)), relationship("portals")});
    add("LightFilter", "Xformable", {});
    // The data window runs from (0, 0) to (1, 1), the whole frame.
    add("RenderSettingsBase", "Typed",
        {uniform("resolution", t.Int2, VtValue(GfVec2i(2048, 1080))),
         uniform("pixelAspectRatio", t.Float, VtValue(1.0f)),
         uniform("aspectRatioConformPolicy", t.Token, tokenValue("expandAperture")),
         uniform("dataWindowNDC", t.Float4, VtValue(GfVec4f(0.0f, 0.0f, 1.0f, 1.0f))),
         uniform("instantaneousShutter", t.Bool, VtValue(false)), relationship("camera")});
    // These three properties join the six of RenderSettingsBase, so RenderSettings has nine in
    // all.
    add("RenderSettings", "RenderSettingsBase",
        {relationship("products"),
         uniform("includedPurposes", t.TokenArray, VtValue(VtArray<TfToken>{TfToken("default"), TfToken("render")})),
         uniform("materialBindingPurposes", t.TokenArray,
                 VtValue(VtArray<TfToken>{TfToken("full"), TfToken()}))});
    add("Shader", "Typed",
        {uniform("info:id", t.Token), uniform("info:implementationSource", t.Token, tokenValue("id"))});
    add("NodeGraph", "Typed", {});
    // Deriving from NodeGraph makes isA() true for a material when it is asked about NodeGraph.
    add("Material", "NodeGraph",
        {attribute("outputs:surface", t.Token), attribute("outputs:displacement", t.Token),
         attribute("outputs:volume", t.Token)});
}

void SchemaRegistry::add(const char* name, const char* base, std::vector<SchemaProperty> properties)
{
    Schema schema;
    schema.name = TfToken(name);
    const TfToken baseName(base);
    if (!baseName.IsEmpty()) {
        // at() throws std::out_of_range when the base has not been added yet.
        const Schema& parent = m_schemas.at(baseName);
        schema.ancestry = parent.ancestry;
        // This copies pointers, so the property objects themselves stay shared with the base.
        schema.properties = parent.properties;
        schema.byName = parent.byName;
    }
    // The type ends its own ancestry, which lets isA() accept a type as itself.
    schema.ancestry.push_back(schema.name);
    for (SchemaProperty& property : properties) {
        // Each property has its own heap allocation, so the raw pointers taken below stay valid as
        // m_properties grows.
        m_properties.push_back(std::make_unique<SchemaProperty>(std::move(property)));
        const SchemaProperty* raw = m_properties.back().get();
        schema.properties.push_back(raw);
        // For a name the base already has, this entry would point to the new property while the
        // list above kept both.
        schema.byName[raw->name] = raw;
    }
    // emplace() does not overwrite, so a name added twice keeps its first schema.
    m_schemas.emplace(schema.name, std::move(schema));
}

const SchemaRegistry& SchemaRegistry::instance()
{
    // The table is built on the first call, and C++ makes that initialization happen once even
    // with several threads.
    static const SchemaRegistry registry;
    return registry;
}

bool SchemaRegistry::isA(const TfToken& typeName, const TfToken& schemaName) const
{
    auto found = m_schemas.find(typeName);
    if (found == m_schemas.end())
        return false;
    const std::vector<TfToken>& ancestry = found->second.ancestry;
    // For example, SphereLight is a Boundable and DomeLight is not, though both are Xformable. An
    // unknown type has already returned false, even when asked about its own name.
    return std::find(ancestry.begin(), ancestry.end(), schemaName) != ancestry.end();
}

bool SchemaRegistry::isKnown(const TfToken& typeName) const
{
    return m_schemas.count(typeName) > 0;
}

const SchemaProperty* SchemaRegistry::findProperty(const TfToken& typeName, const TfToken& propertyName) const
{
    auto found = m_schemas.find(typeName);
    if (found == m_schemas.end())
        return nullptr;
    auto property = found->second.byName.find(propertyName);
    // Null stands for an unknown type as well as an undeclared property. Inherited properties are
    // found too, since byName began as a copy of the base's map.
    return property == found->second.byName.end() ? nullptr : property->second;
}

const std::vector<const SchemaProperty*>& SchemaRegistry::properties(const TfToken& typeName) const
{
    // The result is a reference, so an unknown type needs an empty list that outlives the call.
    static const std::vector<const SchemaProperty*> none;
    auto found = m_schemas.find(typeName);
    // Inherited properties come first, from the root type down, followed by the type's own in the
    // order declared.
    return found == m_schemas.end() ? none : found->second.properties;
}

} // namespace Ptv::Usd::Detail
