/*
 * Checks how a scene's environment controller mirrors its settings into the attributes of the
 * scene's options element. The controller keeps the last value of each setting, and a setter opens
 * a writing transaction when the new value differs from it. The tests therefore look at two
 * things: the attribute as read back by name from the database, and the number of counted
 * transactions an action took. The environment function is stored as a reference to a material
 * instance, which is looked up by key in the instance manager and shared between scenes.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/scene/Image.h"
#include "iray/scene/Scene.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/SceneEnvironmentController.h"
#include "iray/scene/SceneOptions.h"
#include "iray/scene/Texture.h"
#include "platform/rsdk/SceneElements.h"

using namespace Ptv::IRay;

namespace {

// The key is the function's name, "mdl::base::sun_and_sky", behind the prefix
// "environment_material_". The spherical environment below follows the same pattern.
const std::string SunAndSkyKey = "environment_material_mdl::base::sun_and_sky";

class SceneEnvironmentTest : public RendererTest::RendererFixture
{
protected:
    // The base fixture goes first because the scene is built on its context. The empty last
    // argument gives a new scene; a root group name there would wrap an existing one. If the
    // assertion fails, the test body is skipped.
    void SetUp() override
    {
        RendererFixture::SetUp();
        m_scene = std::make_shared<Scene>(&context(), "preview", nullptr, "");
        m_environment = m_scene->getEnvironmentController();
        ASSERT_TRUE(m_environment);
    }
    // Controller and scene were built on the context, so both are released before the base fixture
    // takes it down.
    void TearDown() override
    {
        m_environment.reset();
        m_scene.reset();
        RendererFixture::TearDown();
    }
    // Makes a fresh wrapper around the scene's options element, found by name. Reading through it
    // shows what the database holds, independent of the values cached in the controller.
    SceneElement<rsdk::IOptions> options() const
    {
        return SceneElement<rsdk::IOptions>(&context(), m_scene->getOptions()->getName(), "Options");
    }
    // A failed read is reported with the attribute name and yields V{}. The check matters where
    // the expected value equals V{}, such as false or 0.0f: without it, a missing attribute would
    // pass as a correct one.
    template<class V>
    V read(const char* attribute) const
    {
        V value{};
        EXPECT_TRUE(options().readAttribute(attribute, value)) << attribute;
        return value;
    }
    /// The counted transactions taken while `action` runs.
    std::uint32_t writesDuring(const std::function<void()>& action) const
    {
        // The time stamp moves by one per counted transaction, so the difference is the number of
        // writes. Unsigned subtraction stays correct if the counter wraps around.
        const std::uint32_t before = context().getTransactionTimeStamp();
        action();
        return context().getTransactionTimeStamp() - before;
    }

    std::shared_ptr<Scene> m_scene;
    std::shared_ptr<SceneEnvironmentController> m_environment;
};

// Reads back all attributes that a new scene writes, then checks what further scenes share and
// what they leave alone.
TEST_F(SceneEnvironmentTest, NewScenesWriteEveryDefault)
{
    const auto sunAndSky = context().getMaterialInstanceMgr().lock()->getMaterialInstanceProxy(SunAndSkyKey);
    ASSERT_TRUE(sunAndSky && sunAndSky->getMaterialInstance());
    // The reference reads back as the name of the instance it points to.
    EXPECT_EQ(read<std::string>("environment_function"), sunAndSky->getMaterialInstance()->getName());
    EXPECT_EQ(read<float>("environment_function_intensity"), 1.0f);
    EXPECT_EQ(read<std::int32_t>("environment_lighting_resolution"), 512);
    EXPECT_FALSE(read<bool>("environment_lighting_blur"));
    EXPECT_EQ(read<std::string>("environment_dome_mode"), "infinite");
    EXPECT_EQ((read<std::array<float, 3>>("environment_dome_position")), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(read<float>("environment_dome_radius"), 100.0f);
    EXPECT_EQ(read<float>("environment_dome_width"), 200.0f);
    EXPECT_EQ(read<float>("environment_dome_height"), 200.0f);
    EXPECT_EQ(read<float>("environment_dome_depth"), 200.0f);
    EXPECT_EQ((read<std::array<float, 3>>("environment_dome_rotation_axis")), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(read<float>("environment_dome_rotation_angle"), 0.0f);
    EXPECT_FALSE(read<bool>("environment_dome_visualize"));
    EXPECT_FALSE(read<bool>("environment_dome_ground"));
    EXPECT_EQ((read<std::array<float, 3>>("environment_dome_ground_position")), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(read<AttributeColor>("environment_dome_ground_reflectivity"), (AttributeColor{-1, -1, -1, 1}));
    EXPECT_EQ(read<float>("environment_dome_ground_glossiness"), 100000.0f);
    EXPECT_EQ(read<float>("environment_dome_ground_shadow_intensity"), 1.0f);
    EXPECT_EQ(read<float>("environment_dome_ground_texturescale"), 0.0f);
    EXPECT_TRUE(read<bool>("environment_dome_ground_visible_from_below"));
    EXPECT_TRUE(read<bool>("environment_dome_ground_legacy_reflection"));

    // Another scene reuses the sun and sky instance.
    const auto instance = sunAndSky->getMaterialInstance();
    // Neither building another scene nor resetting its environment may replace the instance,
    // because the first scene's options still refer to it.
    const auto second = std::make_shared<Scene>(&context(), "second", nullptr, "");
    EXPECT_EQ(sunAndSky->getMaterialInstance(), instance);
    EXPECT_TRUE(second->getEnvironmentController()->resetToDefaults());
    EXPECT_EQ(sunAndSky->getMaterialInstance(), instance);

    // A scene around the existing root group keeps the environment.
    ASSERT_TRUE(m_environment->setEnvironmentDomeRadius(150.0f));
    const std::uint32_t writes = writesDuring([&] {
        const Scene again(&context(), "preview", nullptr, m_scene->getRootGroupName());
        EXPECT_TRUE(again.getMetadata() && again.getMetadata()->empty());
    });
    EXPECT_EQ(writes, 0u);
    EXPECT_EQ(read<float>("environment_dome_radius"), 150.0f);
}

// Setters return true for an unchanged value without a transaction, take one transaction for a
// change, and refuse invalid values before opening any.
TEST_F(SceneEnvironmentTest, SettersWriteOnlyChanges)
{
    // 100 is the default written when the scene was made, so it already is the cached value and
    // nothing has to be written.
    EXPECT_EQ(writesDuring([&] { EXPECT_TRUE(m_environment->setEnvironmentDomeRadius(100.0f)); }), 0u);
    EXPECT_EQ(writesDuring([&] { EXPECT_TRUE(m_environment->setEnvironmentDomeRadius(150.0f)); }), 1u);
    EXPECT_EQ(read<float>("environment_dome_radius"), 150.0f);
    EXPECT_EQ(writesDuring([&] { EXPECT_TRUE(m_environment->setEnvironmentDomeRadius(150.0f)); }), 0u);

    // Both calls fail with a count of zero, so the range check comes before any access to the
    // database.
    EXPECT_EQ(writesDuring([&] {
                  EXPECT_FALSE(m_environment->setEnvironmentDomeMode(6));
                  EXPECT_FALSE(m_environment->setEnvironmentDomeMode(-1));
              }),
              0u);
    // The mode is passed as a number but stored by name: 3 reads back as "box".
    EXPECT_TRUE(m_environment->setEnvironmentDomeMode(3));
    EXPECT_EQ(read<std::string>("environment_dome_mode"), "box");

    EXPECT_EQ(writesDuring([&] { m_environment->setEnvironmentDomeGroundReflectivity(-1, -1, -1, 1); }), 0u);
    // Just the last component differs from the default. A comparison that skipped it would treat
    // the color as unchanged and leave 1 in the database.
    EXPECT_TRUE(m_environment->setEnvironmentDomeGroundReflectivity(-1, -1, -1, 0.5f));
    EXPECT_EQ(read<AttributeColor>("environment_dome_ground_reflectivity"), (AttributeColor{-1, -1, -1, 0.5f}));

    EXPECT_TRUE(m_environment->setEnvironmentDomeRotationAxis(1, 0, 0));
    EXPECT_EQ((read<std::array<float, 3>>("environment_dome_rotation_axis")), (std::array<float, 3>{1, 0, 0}));
    EXPECT_TRUE(m_environment->setEnvironmentLightingResolution(1024));
    EXPECT_EQ(read<std::int32_t>("environment_lighting_resolution"), 1024);
    EXPECT_TRUE(m_environment->setEnvironmentDomeGroundLegacyReflection(false));
    EXPECT_FALSE(read<bool>("environment_dome_ground_legacy_reflection"));

    // A NaN is never the cached value: it is written each time.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(writesDuring([&] { m_environment->setEnvironmentDomeDepth(nan); }), 1u);
    EXPECT_EQ(writesDuring([&] { m_environment->setEnvironmentDomeDepth(nan); }), 1u);

    // resetToDefaults writes all twenty-one attributes again.
    EXPECT_EQ(writesDuring([&] { EXPECT_TRUE(m_environment->resetToDefaults()); }), 21u);
    EXPECT_EQ(read<float>("environment_dome_radius"), 100.0f);
    EXPECT_EQ(read<std::string>("environment_dome_mode"), "infinite");
}

// Uses a controller whose scene does not exist, so every write fails, and tells from the return
// values what the cache holds.
TEST_F(SceneEnvironmentTest, FailedWritesKeepTheCache)
{
    SceneEnvironmentController lost(&context(), "no_such_scene");
    EXPECT_FALSE(lost.setEnvironmentDomeRadius(150.0f));
    // Had the failed call cached 150, then 100 would count as a change, be written and fail. The
    // result true means that 100 was still cached and no write was tried.
    EXPECT_TRUE(lost.setEnvironmentDomeRadius(100.0f)) << "the default is still the cached value";
    EXPECT_FALSE(lost.setEnvironmentDomeMode(2));
    EXPECT_TRUE(lost.setEnvironmentFunction(0)) << "the cached index";
    EXPECT_FALSE(lost.setEnvironmentFunction(2));
    // Resetting writes even when the cache already holds the defaults, so it fails here.
    EXPECT_FALSE(lost.resetToDefaults());
}

// Switches between environment functions and binds an image to the spherical one, before that
// function is selected.
TEST_F(SceneEnvironmentTest, FunctionsAndTheSphericalTexture)
{
    // Index 0 is sun and sky, which a new scene already uses, hence no transaction.
    EXPECT_EQ(writesDuring([&] { EXPECT_TRUE(m_environment->setEnvironmentFunction(0)); }), 0u);
    EXPECT_FALSE(m_environment->getEnvironmentTexture());

    // Index 2 names no function: the reference is cleared.
    EXPECT_TRUE(m_environment->setEnvironmentFunction(2));
    std::string reference;
    options().readAttribute("environment_function", reference);
    EXPECT_EQ(reference, "");

    const auto image = std::make_shared<Image>(&context(), "sky_image");
    EXPECT_FALSE(m_environment->setEnvironmentTexture(nullptr));
    // Binding works while no function is referenced. The texture belongs to the spherical
    // instance, not to the current choice of function.
    ASSERT_TRUE(m_environment->setEnvironmentTexture(image));
    const auto texture = m_environment->getEnvironmentTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getImage(), image);
    const auto other = std::make_shared<Image>(&context(), "other_image");
    EXPECT_TRUE(m_environment->setEnvironmentTexture(other));
    // Keeping the texture object means that a pointer taken earlier remains valid and shows the
    // new image, as the next check confirms.
    EXPECT_EQ(m_environment->getEnvironmentTexture(), texture) << "the bound texture takes the new image";
    EXPECT_EQ(texture->getImage(), other);
    EXPECT_TRUE(m_environment->setEnvironmentTexture(other));

    // Index 1 makes the options refer to the spherical instance, the one that the texture above
    // was bound to.
    ASSERT_TRUE(m_environment->setEnvironmentFunction(1));
    const auto spherical = context().getMaterialInstanceMgr().lock()->getMaterialInstanceProxy(
        "environment_material_mdl::base::environment_spherical");
    ASSERT_TRUE(spherical && spherical->getMaterialInstance());
    options().readAttribute("environment_function", reference);
    EXPECT_EQ(reference, spherical->getMaterialInstance()->getName());
}

TEST_F(SceneEnvironmentTest, ATextureThatCannotBeBoundIsRefused)
{
    // The spherical slot takes the instance registered under its key; one
    // without a "texture" parameter binds no texture.
    const auto sunAndSky =
        context().getFunctionDefinitionMgr().lock()->getFunctionDefinitions("mdl::base::sun_and_sky");
    ASSERT_TRUE(sunAndSky);
    // Registers an instance of the wrong function under the spherical key. This has to happen
    // before the first texture is set, so that the controller picks up this instance instead of
    // making its own.
    const auto registered = context().getMaterialInstanceMgr().lock()->createMaterialInstance(
        "environment_material_mdl::base::environment_spherical", sunAndSky);
    ASSERT_TRUE(registered && registered->getMaterialInstance());
    const auto image = std::make_shared<Image>(&context(), "sky_image");
    EXPECT_FALSE(m_environment->setEnvironmentTexture(image));
    // A refused binding leaves no texture behind in the controller, so callers do not get one that
    // has no effect.
    EXPECT_FALSE(m_environment->getEnvironmentTexture());
}

} // namespace
