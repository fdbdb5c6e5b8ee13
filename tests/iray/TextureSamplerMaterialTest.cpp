// Textures driving material parameters through generated sampler graphs.
#include "MDLFixtures.h"

#include "iray/Image.h"
#include "iray/MDLBoolean.h"
#include "iray/MDLEnum.h"
#include "iray/MDLFloat.h"
#include "iray/MDLNames.h"
#include "iray/MaterialDefinitionMgr.h"
#include "iray/MaterialInstance.h"
#include "iray/MaterialInstanceMgr.h"
#include "iray/MaterialInstanceProxy.h"
#include "iray/Parameter.h"
#include "iray/ParameterAttachmentPtvTangentSpacePluginNormalTexture.h"
#include "iray/ParametersController.h"
#include "iray/TextureAttachments.h"
#include "iray/TransactionGuard.h"

#include <cmath>

using namespace Ptv::IRay;

namespace {

// Binds textures, images and plain values to the parameters of one small material instance and
// checks what comes of it: the sampler calls listed by the instance manager, the attachment data
// that points at them, and the argument text that names the last of them. The fixture imports the
// module below and builds the instance, which the tests then change and read back. Sampler calls
// live in the manager under generated names, so the tests tell them apart by prefix and compare
// the whole list before and after a change. The parameter types and usages in this source select
// the different paths: a float, a normal, a vector without a sampler graph, a real texture, and
// two usages for the gamma rule.
const char* const SampledModule = R"(mdl 1.7;
import ::anno::*;
import ::base::*;
export material sampled(
    float r = 0.0,
    float diffuse_amount = 0.0 [[ ::anno::usage("Base COLOR") ]],
    float weight = 0.0 [[ ::anno::usage("emissive_weight") ]],
    float3 n = float3(0.0),
    float2 uv = float2(0.0),
    texture_2d t = texture_2d()
) = material();
)";

/// The plug-in normal-map lookup of the program's own package.
const char* const CoreModule = R"(mdl 1.7;
import ::base::*;
export enum tangent_space_plugin_mode { None = 0, Mikk = 1, Unreal = 2, Unity = 3 };
export float3 tangent_space_plugin_normal_texture(
    uniform texture_2d texture = texture_2d(),
    tangent_space_plugin_mode mode = None,
    bool force_compute_tangent_space = false,
    bool flip_tangent_u = false,
    bool flip_tangent_v = false,
    ::base::texture_coordinate_info uvw = ::base::texture_coordinate_info()
) = float3(0.0);
)";

class TextureSamplerMaterialTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything is imported or created, and TearDown goes the
        // opposite way.
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("sampled.mdl", SampledModule));
        Context* ctx = &context();
        // The definition is found by its full signature, with the types of all six parameters in
        // declaration order. Adding, moving or retyping a parameter in SampledModule means
        // changing this string too.
        m_material = std::make_shared<MaterialInstance>(
            ctx, "sampled_instance",
            context().getMaterialDefinitionMgr().lock()->getMaterialDefinition(
                "mdl::sampled::sampled(float,float,float,float3,float2,texture_2d)"));
        // The gamma test reads the type of "r" through this controller without a check of its own,
        // so a missing one has to stop the test here.
        ASSERT_TRUE(m_material->getParametersController());
    }
    void TearDown() override
    {
        // The instance is released while the base fixture still stands, since it was created with
        // that fixture's context.
        m_material.reset();
        MDLFixture::TearDown();
    }
    // Collects the sampler names in the order the manager lists them. Tests rely on that order
    // when they take keys[0] for the file texture and keys[3] for the field access.
    std::vector<std::string> samplerKeys() const
    {
        std::vector<std::string> keys;
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // prefix test that does not scan the rest of the name.
        for (const std::string& key : context().getMaterialInstanceMgr().lock()->getMaterialInstanceNames())
            if (key.rfind("texture_sampler_material_", 0) == 0)
                keys.push_back(key);
        return keys;
    }
    // A failed lookup and a null value both give the empty string, so callers can compare texts
    // without testing a pointer first.
    std::string argumentText(const MaterialInstance& instance, const std::string& name) const
    {
        Data::SPtr value;
        return instance.getArgument(name, value) && value ? value->toString() : std::string();
    }

    MaterialInstance::SPtr m_material;
};

// Splits a key behind its last underscore: "a_b_12" gives "a_b_" and the number 12. The part after
// the underscore must begin with a number, because std::stoi throws otherwise.
std::string withoutNumber(const std::string& key, int& number)
{
    const std::size_t underscore = key.rfind('_');
    number = std::stoi(key.substr(underscore + 1));
    return key.substr(0, underscore + 1);
}

} // namespace

// Follows one graph through its whole life: the four calls appear, the attachment data points into
// them, the argument names the last one, and detaching removes them all.
TEST_F(TextureSamplerMaterialTest, FloatParameterGetsTheFileTextureGraph)
{
    auto texture = Texture::create(context());
    ASSERT_TRUE(texture);
    ASSERT_TRUE(m_material->setTexture("r", texture, nullptr)) << ::testing::PrintToString(m_sink->texts());
    EXPECT_EQ(m_material->getTexture("r"), texture);

    const std::vector<std::string> keys = samplerKeys();
    ASSERT_EQ(keys.size(), 4u) << ::testing::PrintToString(keys);
    int first = 0;
    // The number of the first call is read rather than expected, because the counter runs on
    // through a process. The other three are checked as offsets from it: if the first call has 8,
    // they must have 9, 10 and 11.
    EXPECT_EQ(withoutNumber(keys[0], first), "texture_sampler_material_mdl::base::file_texture_");
    // Run alone (its own ctest entry) the counter starts at 0.
    if (qEnvironmentVariableIsSet("KESTRUNE_FRESH_PROCESS")) {
        EXPECT_EQ(first, 0);
    }
    const char* const rest[] = {"texture_sampler_material_mdl::base::rotation_translation_scale_",
                                "texture_sampler_material_mdl::base::transform_coordinate_",
                                "texture_sampler_material_mdl::base::texture_return.mono_"};
    for (int i = 0; i < 3; ++i) {
        int number = 0;
        EXPECT_EQ(withoutNumber(keys[i + 1], number), rest[i]);
        EXPECT_EQ(number, first + i + 1);
    }

    auto data = m_material->getAttachmentData("r");
    ASSERT_TRUE(data);
    const auto manager = context().getMaterialInstanceMgr().lock();
    // Tiling is applied on the second call, the one that scales the coordinates, so its entry must
    // hold that call's proxy and the name of the argument to write. The flip entries stay without
    // a proxy in this graph.
    EXPECT_EQ(manager->getMaterialInstanceName(data->entries[MaterialInstance::Tiling].proxy), keys[1]);
    EXPECT_EQ(data->entries[MaterialInstance::Tiling].parameterName, "scaling");
    EXPECT_FALSE(data->entries[MaterialInstance::FlipU].proxy);
    EXPECT_FALSE(data->entries[MaterialInstance::FlipV].proxy);
    ASSERT_EQ(data->calls.size(), 4u);

    const auto sampler = manager->getMaterialInstanceProxy(keys[0])->getMaterialInstance();
    // The expected mode is built from the enum type by enumerator name and compared as text, so
    // the test does not depend on the number behind "mono_average".
    auto average = MDLEnum::create(context(), toMDLDatabaseName("::base::mono_mode"));
    ASSERT_TRUE(average);
    average->setValueByName("mono_average");
    EXPECT_EQ(argumentText(*sampler, "mono_source"), average->toString());
    const auto field = manager->getMaterialInstanceProxy(keys[3])->getMaterialInstance();
    Data::SPtr value;
    // The parameter must call the end of the chain, the access to the mono field, and not the file
    // texture call itself. The name is searched for within the text because the text may hold more
    // than the name.
    ASSERT_TRUE(m_material->getArgument("r", value));
    EXPECT_NE(value->toString().find(field->getName()), std::string::npos) << value->toString();

    // The material's tiling reaches the scaling call.
    m_material->setTiling(3.0f);
    EXPECT_TRUE(m_material->hasTilingParameter());

    // Detaching drops the graph: its calls go with their proxies.
    data.reset();
    // The attachment data holds proxies of the calls, so the test has to drop its own handle
    // before this step; otherwise the calls could outlive the detaching. The handles to the
    // sampler and field instances may stay, as they do not keep the keys listed.
    m_material->detachTexture("r");
    EXPECT_TRUE(samplerKeys().empty());
}

// Three attempts to replace a bound texture: a refused value, a refused texture and an accepted
// value. The first two must leave everything as it was, the last must clear the whole graph.
TEST_F(TextureSamplerMaterialTest, RefusedValueKeepsTheTextureAndItsGraph)
{
    auto texture = Texture::create(context());
    ASSERT_TRUE(m_material->setTexture("r", texture, nullptr));
    // The argument text and the key list are recorded while the graph is intact and serve as the
    // reference for both refusals.
    const std::string graph = argumentText(*m_material, "r");
    const std::vector<std::string> keys = samplerKeys();
    ASSERT_EQ(keys.size(), 4u);

    // The renderer refuses the new value: the argument still calls the
    // sampler graph, whose calls are still there, and the texture stays.
    control()->script_result("IMaterial_instance::set_argument", -1);
    // The scripted result serves a single call. It is set again before the second attempt, and the
    // last setArgument of the test succeeds without any reset.
    EXPECT_FALSE(m_material->setArgument("r", MDLFloat::create(0.5f)));
    EXPECT_EQ(argumentText(*m_material, "r"), graph);
    EXPECT_EQ(samplerKeys(), keys);
    EXPECT_EQ(m_material->getTexture("r"), texture);
    ASSERT_TRUE(m_material->getAttachmentData("r"));
    const auto manager = context().getMaterialInstanceMgr().lock();
    // A listed name alone does not prove that a call still works, so the check goes on from the
    // proxy to its instance and from there to the database element.
    for (const std::string& key : keys) {
        const auto proxy = manager->getMaterialInstanceProxy(key);
        ASSERT_TRUE(proxy && proxy->getMaterialInstance());
        EXPECT_TRUE(proxy->getMaterialInstance()->existsInDatabase()) << key;
    }

    // A new texture the renderer refuses: the first one and its graph stay.
    control()->script_result("IMaterial_instance::set_argument", -1);
    EXPECT_FALSE(m_material->setTexture("r", Texture::create(context()), nullptr));
    EXPECT_EQ(argumentText(*m_material, "r"), graph);
    EXPECT_EQ(m_material->getTexture("r"), texture);
    // The graph of the refused texture must leave no trace: one leftover call would make this list
    // longer than the four recorded keys.
    EXPECT_EQ(samplerKeys(), keys);
    for (const std::string& key : keys)
        EXPECT_TRUE(manager->getMaterialInstanceProxy(key)->getMaterialInstance()->existsInDatabase()) << key;

    // A value the renderer takes replaces the graph, and the texture goes.
    ASSERT_TRUE(m_material->setArgument("r", MDLFloat::create(0.5f)));
    EXPECT_EQ(argumentText(*m_material, "r"), MDLFloat::create(0.5f)->toString());
    EXPECT_FALSE(m_material->getTexture("r"));
    EXPECT_FALSE(m_material->getAttachmentData("r"));
    EXPECT_TRUE(samplerKeys().empty());
}

TEST_F(TextureSamplerMaterialTest, NormalsGetFlipEntriesAndOtherVectorsNothing)
{
    ASSERT_TRUE(m_material->setTexture("n", Texture::create(context()), nullptr));
    const auto data = m_material->getAttachmentData("n");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->entries[MaterialInstance::FlipU].parameterName, "flip_tangent_u");
    EXPECT_EQ(data->entries[MaterialInstance::FlipV].parameterName, "flip_tangent_v");
    // For a normal the flips are arguments of the lookup call itself, the first in the list,
    // whereas tiling on a float goes to a separate coordinate call.
    EXPECT_EQ(data->entries[MaterialInstance::FlipU].proxy, data->calls.front());
    EXPECT_TRUE(m_material->hasFlipVParameter());

    // A float2 has no sampler graph, so binding fails and leaves no attachment data. A null
    // texture is refused as well, and neither attempt may disturb the attachment already on "n".
    EXPECT_FALSE(m_material->setTexture("uv", Texture::create(context()), nullptr));
    EXPECT_FALSE(m_material->getAttachmentData("uv"));
    EXPECT_FALSE(m_material->setTexture("r", Texture::SPtr(), nullptr));
    EXPECT_TRUE(m_material->getAttachmentData("n"));
}

TEST_F(TextureSamplerMaterialTest, PluginNormalMapsSetTheirModeAndForceFlag)
{
    // The module path gives the package name: "ptv/base/core.mdl" becomes mdl::ptv::base::core,
    // the prefix used for the enum type further down. It has to be imported before the attachment
    // looks for its definition.
    ASSERT_TRUE(importModule("ptv/base/core.mdl", CoreModule)) << ::testing::PrintToString(m_sink->texts());
    // Mode 2 and mode 1 are enumerators of CoreModule. Mode 7 lies outside its range of 0 to 3 and
    // must fall back to None instead of making the binding fail.
    const struct
    {
        std::int32_t mode;
        const char* enumerator;
        bool force;
    } cases[] = {{2, "Unreal", true}, {7, "None", false}, {1, "Mikk", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto plugin = std::make_shared<ParameterAttachmentPtvTangentSpacePluginNormalTexture>(context());
        ASSERT_TRUE(plugin->getDefinition());
        plugin->setTangentSpaceMode(c.mode);
        plugin->setForceComputeTangentSpace(c.force);
        // All rounds bind to the same parameter, so the second and third also replace an earlier
        // graph. The attachment data is therefore fetched anew after each binding.
        ASSERT_TRUE(m_material->setTexture("n", Texture::create(context()), plugin));
        const auto data = m_material->getAttachmentData("n");
        ASSERT_TRUE(data);
        EXPECT_EQ(data->entries[MaterialInstance::FlipU].parameterName, "flip_tangent_u");
        const auto sampler = data->calls.front()->getMaterialInstance();
        auto expected = MDLEnum::create(context(), "mdl::ptv::base::core::tangent_space_plugin_mode");
        ASSERT_TRUE(expected);
        expected->setValueByName(c.enumerator);
        EXPECT_EQ(argumentText(*sampler, "mode"), expected->toString());
        EXPECT_EQ(argumentText(*sampler, "force_compute_tangent_space"), MDLBoolean::create(c.force)->toString());
    }
}

TEST_F(TextureSamplerMaterialTest, ClonesCopyHeldTexturesAndKeepOtherTextureArguments)
{
    auto texture = Texture::create(context());
    ASSERT_TRUE(texture->setGamma(1.0f));
    ASSERT_TRUE(m_material->setTexture("r", texture, nullptr));
    m_material->setFlipV(false);
    m_material->setTiling(4.0f);
    const std::string textureArgument = argumentText(*m_material, "t");

    auto copy = m_material->clone();
    ASSERT_TRUE(copy);
    const Texture::SPtr copied = copy->getTexture("r");
    ASSERT_TRUE(copied);
    // A different name with the same gamma shows that the clone got a texture of its own with the
    // settings carried over, so changing one material's texture does not change the other's.
    EXPECT_NE(copied->getName(), texture->getName());
    EXPECT_FLOAT_EQ(copied->getGamma(), 1.0f);
    EXPECT_FALSE(copy->getFlipV());
    EXPECT_FLOAT_EQ(copy->getTiling(), 4.0f);
    EXPECT_TRUE(copy->getAttachmentData("r"));
    // The texture parameter held no texture: its argument is copied as it is.
    EXPECT_EQ(argumentText(*copy, "t"), textureArgument);
    EXPECT_FALSE(copy->getTexture("t"));
}

TEST_F(TextureSamplerMaterialTest, ImagesReachTheParameterThroughATexture)
{
    auto first = std::make_shared<Image>(&context(), "picture_first");
    auto second = std::make_shared<Image>(&context(), "picture_second");
    // A null image and an unknown parameter are both refused, and the check after them shows that
    // no texture was left on "r" by the attempts.
    EXPECT_FALSE(m_material->setImage("r", nullptr, nullptr));
    EXPECT_FALSE(m_material->setImage("no_such_parameter", first, nullptr));
    EXPECT_FALSE(m_material->getTexture("r"));

    ASSERT_TRUE(m_material->setImage("r", first, nullptr));
    // The parameter held no texture, so setImage made one. The handle is kept to show by pointer
    // comparison that the second image reuses it.
    const Texture::SPtr texture = m_material->getTexture("r");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getImage(), first);
    EXPECT_TRUE(m_material->getAttachmentData("r"));

    // The texture the parameter holds shows the next image.
    ASSERT_TRUE(m_material->setImage("r", second, nullptr));
    EXPECT_EQ(m_material->getTexture("r"), texture);
    EXPECT_EQ(texture->getImage(), second);
    EXPECT_TRUE(m_material->getAttachmentData("r"));
}

TEST_F(TextureSamplerMaterialTest, TextureParametersTakeAReference)
{
    auto texture = Texture::create(context());
    ASSERT_TRUE(m_material->setTexture("t", texture, nullptr));
    // A parameter of texture type needs no sampler graph: there is no attachment data, and the
    // argument names the texture directly.
    EXPECT_FALSE(m_material->getAttachmentData("t"));
    EXPECT_NE(argumentText(*m_material, "t").find(texture->getName()), std::string::npos);
}

TEST_F(TextureSamplerMaterialTest, GammaFollowsUsageWhenUnset)
{
    const struct
    {
        const char* parameter;
        float before;
        float after;
    } cases[] = {
        {"diffuse_amount", 0.0f, 2.2f}, // usage containing "color" in any case
        {"weight", 0.0f, 1.0f},         // merely beginning with "emissive"
        {"r", 0.00005f, 1.0f},          // no usage; a gamma this small is unset
        {"diffuse_amount", 1.0f, 1.0f}, // a gamma already set stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        auto texture = Texture::create(context());
        // A "before" of 0 leaves the new texture untouched, which is the unset state the first two
        // rows are about.
        if (c.before != 0.0f) {
            ASSERT_TRUE(texture->setGamma(c.before));
        }
        ASSERT_TRUE(m_material->setTexture(c.parameter, texture, nullptr));
        EXPECT_NEAR(texture->getGamma(), c.after, 1e-6);
    }
    // These usages count as a whole and in any case: "EMISSIVE" gives 2.2, while "emissive_weight"
    // in the table above gives 1.0.
    for (const char* usage : {"diffuse", "EMISSIVE", "Specular"}) {
        auto texture = Texture::create(context());
        ParameterAttachmentData::SPtr slot;
        // The builder is called directly so that the usage can be passed in freely. Parameter "r"
        // lends its type alone, and the fresh slot keeps the material out of it.
        buildTextureSamplerValue(context(), slot, m_material->getParametersController()->getParameter("r")->getType(),
                                 3, usage, texture, nullptr);
        EXPECT_NEAR(texture->getGamma(), 2.2f, 1e-6) << usage;
    }
    for (std::int32_t type : {1, 2}) {
        auto texture = Texture::create(context());
        ParameterAttachmentData::SPtr slot;
        buildTextureSamplerValue(context(), slot, m_material->getParametersController()->getParameter("r")->getType(),
                                 type, "diffuse", texture, nullptr);
        // The usage does not decide alone. With "diffuse" the value 1 gives 2.2, as 3 did in the
        // loop above, while 2 gives 1.0.
        EXPECT_NEAR(texture->getGamma(), type == 1 ? 2.2f : 1.0f, 1e-6);
    }
}
