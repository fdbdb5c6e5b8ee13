/*
 * Pins down the registry of predefined shaders: which types exist, how a shader is found from an
 * identifier, a node, a USD shader or a plug-in description, and what its inputs and extra flags
 * look like. Most tests fetch a shader by type number through the shared registry (0 none, 1
 * preview surface, 2 standard material) and compare its data with literal tables. The registry is
 * built on first use and then shared by the whole process, which is why the final test starts a
 * fresh process to observe concurrent construction.
 */
#include "scene/shaders/PredefinedUSDShader.h"

#include "scene/sync/OSMInputTokens.h"

#include "module/PluginDesc.h"
#include "module/ValueDataT.h"
#include "platform/usd/SdrRegistry.h"
#include "platform/usd/UsdImagingTokens.h"

#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <future>
#include <latch>
#include <set>
#include <vector>

using UsdFixture::path;

namespace Ptv::SceneGraph {

using Shader = PredefinedUSDShader;

namespace {

const Shader::Registry& registry()
{
    return Shader::getRegistry();
}

// Lists names in visiting order and includes the extra flags, which come after the real inputs.
std::vector<std::string> inputNamesOf(const Shader& shader)
{
    std::vector<std::string> names;
    shader.forEachInput([&](const TfToken& name, const Shader::ShaderInputDesc&) {
        names.push_back(name.GetString());
        return true;
    });
    return names;
}

TEST(PredefinedUSDShaderTest, RegistryElementsAndIdentifiers)
{
    // Type 0 and numbers outside the known range all answer the None element instead of failing,
    // so callers can pass an unchecked type. Looking up an input there still gives a usable
    // descriptor, with inputId 0.
    for (int type : {0, 3, -1, 100})
    {
        const Shader& none = Shader::get(registry(), type);
        EXPECT_EQ(none.type(), Shader::None) << type;
        EXPECT_EQ(none.findShaderInputDesc(TfToken("normal")).inputId, 0);
        EXPECT_TRUE(inputNamesOf(none).empty());
    }
    EXPECT_EQ(Shader::get(registry(), 1).type(), Shader::UsdPreviewSurface);
    EXPECT_EQ(Shader::get(registry(), 2).type(), Shader::OstrelStandardMaterial);
    EXPECT_EQ(Shader::getShaderId(1), UsdImagingTokens->UsdPreviewSurface);
    EXPECT_EQ(Shader::getShaderId(2), TfToken("OstrelStandardMaterial_4_0"));
    EXPECT_TRUE(Shader::getShaderId(0).IsEmpty());
    // The order is the preference: the standard material comes before the preview surface.
    EXPECT_EQ(Shader::getPreferredShaderTypes(), (std::vector<int>{2, 1}));
}

TEST(PredefinedUSDShaderTest, FoundByNodeFamilyIdentifierShaderAndPluginDesc)
{
    // Another version of the standard family maps to the standard model too.
    NdrNodeInfo info;
    info.identifier = TfToken("OstrelStandardMaterial_5_1");
    info.family = TfToken("OstrelStandardMaterial");
    info.version = NdrVersion(5, 1, false);
    // The registry owns this node and keeps it after the test, so later tests in the process see a
    // second member of the standard family. It must be added before the loop, whose third case
    // looks it up by identifier.
    const NdrNode* otherVersion =
        SdrRegistry::GetInstance().AddNode(std::make_unique<SdrShaderNode>(info, std::vector<std::unique_ptr<NdrProperty>>{}));

    struct Case
    {
        const char* identifier;
        int expected;
    };
    const Case cases[] = {{"UsdPreviewSurface", 1},
                          {"OstrelStandardMaterial_4_0", 2},
                          {"OstrelStandardMaterial_5_1", 2},
                          {"OstrelStandardMaterial", 0}, // a family, not an identifier
                          {"UsdUVTexture", 0},
                          {"NoSuchShader", 0},
                          {"", 0}};
    UsdStageRefPtr stage = UsdFixture::stage();
    for (const Case& c : cases)
    {
        EXPECT_EQ(Shader::findForIdentifier(registry(), TfToken(c.identifier)).type(), c.expected) << c.identifier;
        // Plug-in identifiers carry the "usd::" prefix, which the lookup has to strip:
        // "usd::UsdPreviewSurface" must give type 1, just as the bare identifier does.
        const auto plugin = std::make_shared<Ptv::Module::PluginDesc>(std::string("usd::") + c.identifier, "usd");
        EXPECT_EQ(Shader::findForPluginDesc(plugin).type(), c.expected) << c.identifier;
        const UsdShadeShader shader = UsdShadeShader::Define(stage, path("/Shader"));
        // For the empty case the shader is left without any identifier, which must also answer
        // None.
        if (*c.identifier)
            shader.SetShaderId(TfToken(c.identifier));
        EXPECT_EQ(Shader::findForShader(registry(), shader).type(), c.expected) << c.identifier;
        // Define() on an existing prim would keep its authored identifier. Without the removal,
        // the empty case would still carry "NoSuchShader" from the case before it.
        stage->RemovePrim(path("/Shader"));
    }
    EXPECT_EQ(Shader::findForShaderNode(registry(), otherVersion).type(), Shader::OstrelStandardMaterial);
    // Null pointers and an invalid shader object are accepted as input and answer None, so callers
    // need no check of their own.
    EXPECT_EQ(Shader::findForShaderNode(registry(), nullptr).type(), Shader::None);
    EXPECT_EQ(Shader::findForShader(registry(), UsdShadeShader()).type(), Shader::None);
    EXPECT_EQ(Shader::findForPluginDesc(nullptr).type(), Shader::None);
}

TEST(PredefinedUSDShaderTest, InputNamesByIdentifier)
{
    const Shader& preview = Shader::get(registry(), 1);
    const Shader& standard = Shader::get(registry(), 2);
    struct Case
    {
        int id;
        const char* preview;
        const char* standard;
    };
    // Both shaders share one range of identifiers, but a name belongs to the shader: 11 is "ior"
    // on one and "IOR" on the other. An identifier the shader lacks, or one out of range such as
    // -1 or 1000, gives an empty token.
    const Case cases[] = {{1, "diffuseColor", ""}, {5, "metallic", "metallic"},  {6, "roughness", "roughness"},
                          {9, "opacity", "opacity"}, {11, "ior", "IOR"},         {12, "normal", "normal"},
                          {14, "occlusion", ""},     {15, "", "baseColor"},      {21, "", "heightScale"},
                          {49, "", "volumeThicknessScale"}, {2, "emissiveColor", ""}, {7, "clearcoat", ""},
                          {50, "", ""},              {-1, "", ""},               {1000, "", ""}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(preview.getInputName(c.id).GetString(), c.preview) << c.id;
        EXPECT_EQ(standard.getInputName(c.id).GetString(), c.standard) << c.id;
    }
    // These nine belong to the preview surface alone. Of 1 to 14 that leaves 5, 6, 9, 11 and 12 as
    // shared; with the 35 identifiers from 15 to 49 they make up the standard material's forty
    // inputs.
    for (int id : {1, 2, 3, 4, 7, 8, 10, 13, 14})
        EXPECT_TRUE(standard.getInputName(id).IsEmpty()) << id;
    for (int id = 15; id < 50; ++id)
        EXPECT_TRUE(preview.getInputName(id).IsEmpty()) << id;
}

TEST(PredefinedUSDShaderTest, PreviewSurfaceDescription)
{
    const Shader& preview = Shader::get(registry(), 1);
    // Compared as a vector, so the order counts too. The flag is_directx_normal stands last,
    // behind the fourteen real inputs.
    const std::vector<std::string> expected{"diffuseColor", "emissiveColor", "useSpecularWorkflow", "specularColor",
                                            "metallic", "roughness", "clearcoat", "clearcoatRoughness", "opacity",
                                            "opacityThreshold", "ior", "normal", "displacement", "occlusion",
                                            "is_directx_normal"};
    EXPECT_EQ(inputNamesOf(preview), expected);
    EXPECT_EQ(preview.metadata().getDescription(), "Preview surface specification.");

    for (const std::string& name : expected)
    {
        const auto& desc = preview.findShaderInputDesc(TfToken(name));
        EXPECT_EQ(desc.groupId, "surface") << name;
        EXPECT_EQ(desc.groupLabel, "Surface") << name;
        EXPECT_FALSE(desc.widgetDesc) << name;
        // The normal map format and the value spaces come as a pair, and "normal" is the one input
        // here that has them.
        EXPECT_EQ(desc.textureSettings.normalMapFormat.has_value(), name == "normal") << name;
        EXPECT_EQ(static_cast<bool>(desc.valueSpaces), name == "normal") << name;
    }
    const auto& diffuse = preview.findShaderInputDesc(TfToken("diffuseColor"));
    EXPECT_EQ(diffuse.inputId, 1);
    EXPECT_EQ(diffuse.label, "Diffuse Color");
    EXPECT_EQ(preview.findShaderInputDesc(TfToken("opacity")).help, "Opacity of the material.");
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
    // help text begins with this phrase.
    EXPECT_EQ(preview.findShaderInputDesc(TfToken("normal")).help.rfind("Expects normal in tangent space", 0), 0u);

    const auto& normal = preview.findShaderInputDesc(TfToken("normal"));
    // Ties the input to its flag: the value space of "normal" is held in the separate property
    // is_directx_normal, which isExtraProperty() must recognise. An unknown name answers false
    // there.
    EXPECT_EQ(normal.valueSpaceProperty, "is_directx_normal");
    EXPECT_EQ(normal.textureSettings.normalMapFormat, (NormalMapFormat{1, 1}));
    EXPECT_EQ(normal.textureSettings.colorSpace, 0);
    EXPECT_EQ(normal.valueSpaces->enumDesc->getName(), "normal_map_format");
    EXPECT_TRUE(preview.isExtraProperty(TfToken("is_directx_normal")));
    EXPECT_FALSE(preview.isExtraProperty(TfToken("normal")));
    EXPECT_FALSE(preview.isExtraProperty(TfToken("missing")));
}

TEST(PredefinedUSDShaderTest, StandardMaterialDescription)
{
    const Shader& standard = Shader::get(registry(), 2);
    const std::vector<std::string> names = inputNamesOf(standard);
    // Forty inputs plus two flags. This has to be an assertion that stops the test, because the
    // checks below index up to 41.
    ASSERT_EQ(names.size(), 42u);
    EXPECT_EQ(names.front(), "baseColor");
    EXPECT_EQ(names[39], "volumeThicknessScale");
    EXPECT_EQ(names[40], "is_directx_normal");
    EXPECT_EQ(names[41], "is_directx_coat_normal");
    // The forty inputs are exactly the model's input names, each with its own identifier.
    const std::set<std::string> inputs(names.begin(), names.begin() + 40);
    const std::vector<TfToken>& modelNames = OSMInputTokens->allTokens;
    ASSERT_EQ(modelNames.size(), 40u);
    std::set<int> ids;
    for (const TfToken& name : modelNames)
    {
        EXPECT_TRUE(inputs.count(name.GetString())) << name;
        const auto& desc = standard.findShaderInputDesc(name);
        ids.insert(desc.inputId);
        // The standard material has two normal inputs, and each has its own flag, so the normal
        // map settings are expected on both and nowhere else.
        const bool isNormal = name == "normal" || name == "coatNormal";
        EXPECT_EQ(desc.textureSettings.normalMapFormat.has_value(), isNormal) << name;
        EXPECT_EQ(static_cast<bool>(desc.valueSpaces), isNormal) << name;
        EXPECT_EQ(static_cast<bool>(desc.widgetDesc), name == "ambientOcclusion") << name;
        if (isNormal)
        {
            EXPECT_EQ(desc.textureSettings.normalMapFormat, (NormalMapFormat{1, 1}));
        }
    }
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_EQ(standard.findShaderInputDesc(TfToken("ambientOcclusion")).widgetDesc->getKey(), "color_lum_float");
    EXPECT_EQ(standard.findShaderInputDesc(TfToken("IOR")).label, "Specular Index of Refraction");
    EXPECT_EQ(standard.findShaderInputDesc(TfToken("heightScale")).groupId, "surface_detail");
    EXPECT_EQ(standard.findShaderInputDesc(TfToken("coatNormal")).valueSpaceProperty, "is_directx_coat_normal");
    EXPECT_EQ(standard.findShaderInputDesc(TfToken("anisotropyAngle")).help.find("0\u00b0 to 360\u00b0") !=
                  std::string::npos,
              true);
    EXPECT_EQ(standard.metadata().getDescription().rfind("The Ostrel Standard Material (OSM) is a material model, ", 0),
              0u);

    // A flag appears in a group of its own shader: the coat flag in "coat", the other in
    // "surface_detail", while the preview surface keeps its flag in "surface".
    const auto& coatFlag = standard.findShaderInputDesc(TfToken("is_directx_coat_normal"));
    EXPECT_EQ(coatFlag.groupId, "coat");
    EXPECT_EQ(coatFlag.groupLabel, "Coat");
    EXPECT_EQ(coatFlag.label, "DirectX Coat Normal");
    EXPECT_EQ(standard.findShaderInputDesc(TfToken("is_directx_normal")).groupId, "surface_detail");
}

TEST(PredefinedUSDShaderTest, ExtraPropertiesAreHiddenTrueFlags)
{
    struct Case
    {
        int type;
        const char* input;
        const char* flag;
        const char* displayName;
    };
    // One row for each flag. The name is_directx_normal occurs in both shaders, so a flag has to
    // be looked up through its shader and not by name alone.
    const Case cases[] = {{1, "normal", "is_directx_normal", "DirectX Normal"},
                          {2, "normal", "is_directx_normal", "DirectX Normal"},
                          {2, "coatNormal", "is_directx_coat_normal", "DirectX Coat Normal"}};
    for (const Case& c : cases)
    {
        const Shader& shader = Shader::get(registry(), c.type);
        const auto& desc = shader.findShaderInputDesc(TfToken(c.flag));
        // Stops the test if the flag is missing, since the property is dereferenced below.
        ASSERT_TRUE(desc.propertyDesc) << c.flag;
        // Flags have no input identifier. A lookup on the None shader yields 0 as well, so the
        // number alone does not tell a flag from a missing input.
        EXPECT_EQ(desc.inputId, 0);
        EXPECT_EQ(desc.label, c.displayName);
        EXPECT_TRUE(desc.help.empty());
        // A flag can name two inputs, but here both are the same one. That is why the lookups by
        // first and by second input below must each return this single property.
        EXPECT_EQ(desc.firstInput, TfToken(c.input));
        EXPECT_EQ(desc.secondInput, TfToken(c.input));
        EXPECT_EQ(desc.propertyKind, 1);
        const auto& property = *desc.propertyDesc;
        EXPECT_EQ(property.getName(), c.flag);
        EXPECT_EQ(property.getType().getKind(), Ptv::Module::Type::KindBool);
        // get<bool>() gives a pointer that is null when the value holds no bool, so it is checked
        // before being read. The default is true, and the property is hidden from the user
        // although it has a display name.
        ASSERT_NE(property.getDefaultValue().get<bool>(), nullptr);
        EXPECT_TRUE(*property.getDefaultValue().get<bool>());
        EXPECT_FALSE(property.getMetadata().isVisible());
        EXPECT_EQ(property.getMetadata().getDisplayName(), c.displayName);
        for (const auto* list : {&shader.getPropertiesByFirstInput(TfToken(c.input)),
                                 &shader.getPropertiesBySecondInput(TfToken(c.input))})
        {
            ASSERT_EQ(list->size(), 1u);
            EXPECT_EQ(list->front(), desc.propertyDesc);
        }
    }
    // An input without flags, and any input of the None shader, gives an empty list rather than an
    // error.
    EXPECT_TRUE(Shader::get(registry(), 1).getPropertiesByFirstInput(TfToken("diffuseColor")).empty());
    EXPECT_TRUE(Shader::get(registry(), 0).getPropertiesBySecondInput(TfToken("normal")).empty());
}

TEST(PredefinedUSDShaderTest, ForEachInputStopsAndRejectsEmptyVisitor)
{
    const Shader& standard = Shader::get(registry(), 2);
    int calls = 0;
    // Returning false must end the walk at once: one call, where a full walk would make 42.
    standard.forEachInput([&](const TfToken&, const Shader::ShaderInputDesc&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
    // The braces make an empty std::function, and calling it throws. The exception has to reach
    // the caller instead of the walk being skipped silently.
    EXPECT_THROW(standard.forEachInput({}), std::bad_function_call);
}

/// What a thread sees of the registry: its address and, per type, the
/// shader elements and their input count.
struct RegistryView
{
    // Pointers are kept, not copies, so the defaulted comparison tells whether two threads got the
    // very same objects and not merely equal ones.
    const Shader::Registry* registry = nullptr;
    std::array<const Shader*, 3> shaders{};
    std::array<int, 3> inputs{};

    bool operator==(const RegistryView&) const = default;
};

// Does the first access and the reading in one go, so a thread that received a half-built registry
// would show it as a null element or a differing count.
RegistryView viewRegistry()
{
    RegistryView view;
    view.registry = &Shader::getRegistry();
    for (int type = 0; type < 3; ++type) {
        view.shaders[std::size_t(type)] = view.registry->shaders[std::size_t(type)].get();
        Shader::get(*view.registry, type).forEachInput([&](const TfToken&, const Shader::ShaderInputDesc&) {
            // Counts the flags too, so a complete registry gives 0, 15 and 42 for types 0, 1 and
            // 2.
            ++view.inputs[std::size_t(type)];
            return true;
        });
    }
    return view;
}

/// Eight threads released at once ask for the registry first; answers
/// whether all of them saw one complete registry.
bool concurrentFirstUseSeesOneRegistry()
{
    constexpr int threads = 8;
    // The count must equal the number of threads started: with fewer arrivals all of them would
    // wait forever. The latch is declared before the futures, so it is destroyed after them, and a
    // future from std::async waits for its thread when destroyed.
    std::latch start(threads);
    std::vector<std::future<RegistryView>> views;
    // The async policy is required. A deferred task would run inside get() on the calling thread
    // and block at the latch, with the others not yet started.
    for (int i = 0; i < threads; ++i)
        views.push_back(std::async(std::launch::async, [&start] {
            start.arrive_and_wait();
            return viewRegistry();
        }));
    // get() may be called once per future, so the first view is stored and the loop starts at 1.
    const RegistryView first = views.front().get();
    // Equal views alone would not be enough, because eight equally empty ones would pass. The
    // first view must therefore hold both real shaders with at least one input each.
    bool same = first.shaders[1] && first.shaders[2] && first.inputs[1] > 0 && first.inputs[2] > 0;
    // get() stands to the left of &&, so each result is still collected after a mismatch has been
    // found.
    for (std::size_t i = 1; i < views.size(); ++i)
        same = views[i].get() == first && same;
    return same;
}

TEST(PredefinedUSDShaderTest, ConcurrentFirstUseBuildsOnce)
{
    // The first use must happen in the test: in this process earlier tests
    // built the registry already, so the check runs in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test binary again for the child process, which executes this
    // test up to the statement, so no registry exists there yet. The statement has to end the
    // process, and the exit code carries the answer back: 0 when all threads agreed, 1 otherwise.
    EXPECT_EXIT(std::exit(concurrentFirstUseSeesOneRegistry() ? 0 : 1), testing::ExitedWithCode(0), "");
    // And in this one, where the registry exists.
    EXPECT_TRUE(concurrentFirstUseSeesOneRegistry());
}

} // namespace
} // namespace Ptv::SceneGraph
