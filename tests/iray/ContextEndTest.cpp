// Objects of the renderer layer that outlive the renderer context: each is
// made while the context lives, the context is stopped, released and
// destroyed, and the object is then used and destroyed. What holds the
// context holds it weakly: it finds none, answers empty or false, and dies
// without touching the destroyed context.
#include "MDLFixtures.h"

#include "iray/BSDFMeasurement.h"
#include "iray/BSDFMeasurementMgr.h"
#include "iray/Camera.h"
#include "iray/DataFactory.h"
#include "iray/DefinitionInstance.h"
#include "iray/FunctionCall.h"
#include "iray/FunctionDefinitionMgr.h"
#include "iray/IRayRenderTarget.h"
#include "iray/Image.h"
#include "iray/ImageMgr.h"
#include "iray/Instance.h"
#include "iray/Light.h"
#include "iray/LightProfile.h"
#include "iray/LightProfileMgr.h"
#include "iray/MDLTypeEnumMgr.h"
#include "iray/MDLTypeFactory.h"
#include "iray/MaterialDefinitionMgr.h"
#include "iray/MaterialInstance.h"
#include "iray/MaterialInstanceMgr.h"
#include "iray/MaterialInstanceProxy.h"
#include "iray/ResourceMgr.h"
#include "iray/Scene.h"
#include "iray/SceneEnvironmentController.h"
#include "iray/SceneOptions.h"
#include "iray/SceneRenderer.h"
#include "iray/Texture.h"
#include "iray/TransactionGuard.h"
#include "iray/TriangleMesh.h"
#include "iray/TypeMgr.h"
#include "iray/modules/PathMgr.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/modules/saver/MaterialPreset.h"
#include "iray/runtime/BridgeMgr.h"
#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/Database.h"
#include "iray/runtime/HardwareMgr.h"
#include "iray/runtime/PluginMgr.h"
#include "iray/runtime/RenderingConfigurationMgr.h"

#include <QTemporaryDir>

#include <functional>

using namespace Ptv::IRay;

namespace {

// The import in SetUp names this module ends, and function() and material() look its two
// definitions up by full signature, so a changed parameter list has to be changed there too. Both
// parameters have defaults, which lets the cases make instances from a definition without passing
// arguments.
const char* const EndsModule = R"(mdl 1.7;
export float f(float a = 1.0) = a;
export material m(float r = 0.5) = material();
)";

/// What a case keeps beyond the context: the object, and the checks run on
/// it once the context is gone (before the object is dropped).
struct Kept
{
    // Holds objects of unrelated types under one type. A shared_ptr<void> made from a
    // shared_ptr<T> keeps the deleter of T, so dropping it still runs the right destructor.
    std::shared_ptr<void> object;
    // Works on a plain pointer to the object, so it must run before object is reset.
    std::function<void()> checkAfterEnd;
};

// Declared ahead because Case::make takes the fixture, while the fixture needs the complete Case
// for its parameter interface.
class ContextEndTest;

// One row of the table. Building a row runs nothing of the renderer: make is stored at start-up
// and called in the test body, when the context is up.
struct Case
{
    // Ends up in the name of the test, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Makes the object while the context lives and returns it with its checks. Whatever the checks
    // need besides the object has to be captured by value here, as the locals of make are gone by
    // then.
    std::function<Kept(ContextEndTest&)> make;
};

// The case lambdas are not members, so the using declarations and the small accessors below open
// to them what they need of the base fixtures.
class ContextEndTest : public RendererTest::MDLFixture, public ::testing::WithParamInterface<Case>
{
public:
    using RendererFixture::context;
    using MDLFixture::modules;
    // The context in the pointer form that the constructors in the table take. It is good until
    // endContext, so no check may capture it.
    Context* ctx() const { return &context(); }
    FunctionDefinition::SPtr function() const
    {
        // Looks the definition up by module, name and parameter types. The manager is locked just
        // for this call; the definition is handed out as a shared pointer of its own.
        return context().getFunctionDefinitionMgr().lock()->getFunctionDefinition("mdl::ends::f(float)");
    }
    MaterialDefinition::SPtr material() const
    {
        // Same look-up as for the function, in the manager of materials, and likewise to be called
        // before endContext.
        return context().getMaterialDefinitionMgr().lock()->getMaterialDefinition("mdl::ends::m(float)");
    }
    // The directory lives as long as the fixture, so paths taken from it still exist when the
    // checks run after the end.
    const QTemporaryDir& folder() const { return m_files; }

protected:
    // The base set-up comes first because the import needs the context it makes. A failed import
    // is fatal here, and googletest then skips the test body, so no case runs without its module.
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("ends.mdl", EndsModule));
    }
    /// Stops, releases and destroys the renderer manager and its context.
    void endContext()
    {
        // The order matters: the manager is stopped and released while it still exists, and
        // destroyed last.
        m_manager->stop();
        m_manager->release();
        // From here m_manager is empty, so the accessors of the context must not be used again in
        // this test.
        m_manager.reset();
    }

    // Used by the cases that need a real directory; each test has a fixture, and so a folder, of
    // its own.
    QTemporaryDir m_files;
};

/// A case that keeps a shared object and checks it after the end.
template<class T>
Kept keep(std::shared_ptr<T> object, std::function<void(T&)> check)
{
    // Records an empty object but goes on, as a fatal assertion cannot be used in a function that
    // returns a value. The test body stops on the empty object before it ends the context.
    EXPECT_TRUE(object);
    // Taken before object is moved away. The check gets this plain pointer and not a shared one: a
    // second owner inside the check would keep the object alive past the reset that the test is
    // about.
    T* raw = object.get();
    return {std::move(object), [raw, check = std::move(check)] {
                if (raw)
                    check(*raw);
            }};
}

/// A service of the context, taken from it and kept.
template<class T>
Kept keepService(const std::weak_ptr<T>& service, std::function<void(T&)> check)
{
    // Locking makes the kept pointer an owner, so the service survives the context that made it.
    // An expired pointer gives an empty object, which keep reports.
    return keep<T>(service.lock(), std::move(check));
}

// The rows differ in how the object comes about: constructed by name over the context, made from a
// definition, or taken from the context as one of its services. The first two go through keep, the
// services mostly through keepService.
const Case cases[] = {
    // Database wrappers of MDL instances.
    {"MaterialInstance",
     [](ContextEndTest& t) {
         // The type is spelled out at each call because it cannot be deduced from a lambda that
         // still has to be converted to a std::function.
         return keep<MaterialInstance>(std::make_shared<MaterialInstance>(t.ctx(), "end_material", t.material()),
                                       [](MaterialInstance& instance) {
                                           EXPECT_FALSE(instance.existsInDatabase());
                                           EXPECT_FALSE(instance.getReturnValue().annotations);
                                       });
     }},
    {"FunctionCall",
     [](ContextEndTest& t) {
         return keep<FunctionCall>(FunctionCall::create(t.ctx(), t.function()), [](FunctionCall& call) {
             // The call has no return type left to give, yet it must still hand out a material
             // instance, since the next line dereferences it without a test.
             EXPECT_FALSE(call.getReturnType());
             EXPECT_FALSE(call.getMaterialInstance()->existsInDatabase());
         });
     }},
    {"DefinitionInstance",
     [](ContextEndTest& t) {
         return keep<DefinitionInstance>(DefinitionInstance::create(t.ctx(), t.material()),
                                         [](DefinitionInstance& instance) {
                                             // The argument r exists in the material, so the
                                             // refusal is about the context and not about an
                                             // unknown name.
                                             Data::SPtr value;
                                             EXPECT_FALSE(instance.getArgument("r", value));
                                         });
     }},
    {"MaterialInstanceProxy",
     [](ContextEndTest& t) {
         // The proxy is made by the manager under a key and not constructed directly. Its instance
         // is dereferenced after the end, so the proxy must go on holding one.
         return keep<MaterialInstanceProxy>(
             t.context().getMaterialInstanceMgr().lock()->createMaterialInstance("end_key", t.function()),
             [](MaterialInstanceProxy& proxy) { EXPECT_FALSE(proxy.getMaterialInstance()->existsInDatabase()); });
     }},
    {"MaterialPreset",
     [](ContextEndTest& t) {
         return keep<MaterialPreset>(std::make_shared<MaterialPreset>(t.ctx(), t.modules()->getModule("mdl::ends"),
                                                                      t.material()),
                                     [](MaterialPreset& preset) {
                                         // The cast turns the preset's context holder into a plain
                                         // pointer, which must be null rather than point at the
                                         // destroyed context.
                                         EXPECT_EQ(static_cast<Context*>(preset.context), nullptr);
                                     });
     }},
    // Scene elements.
    {"Texture",
     [](ContextEndTest& t) {
         return keep<Texture>(Texture::create(t.context()), [](Texture& texture) {
             // Getter, setter and clone each have their own answer for no context: a gamma of 0,
             // false, and an empty pointer.
             EXPECT_EQ(texture.getGamma(), 0.0f);
             EXPECT_FALSE(texture.setGamma(2.2f));
             EXPECT_FALSE(texture.clone());
         });
     }},
    {"Image",
     [](ContextEndTest& t) {
         return keep<Image>(std::make_shared<Image>(t.ctx(), "end_image"),
                            [](Image& image) { EXPECT_FALSE(image.setFile("missing.png")); });
     }},
    {"LightProfile",
     [](ContextEndTest& t) {
         return keep<LightProfile>(std::make_shared<LightProfile>(t.ctx(), "end_profile"), [](LightProfile& profile) {
             std::string file;
             EXPECT_FALSE(profile.getFilename(file));
             EXPECT_FALSE(profile.resetFile("missing.ies"));
         });
     }},
    {"BSDFMeasurement",
     [](ContextEndTest& t) {
         return keep<BSDFMeasurement>(std::make_shared<BSDFMeasurement>(t.ctx(), "end_measurement"),
                                      [](BSDFMeasurement& measurement) {
                                          EXPECT_FALSE(measurement.resetFile("missing.mbsdf"));
                                      });
     }},
    {"Camera",
     [](ContextEndTest& t) {
         return keep<Camera>(std::make_shared<Camera>(t.ctx(), "end_camera"),
                             [](Camera& camera) { EXPECT_FALSE(camera.exists()); });
     }},
    {"Instance",
     [](ContextEndTest& t) {
         // The constructor wants an open transaction. It is ended before make returns, so that
         // none is open on the context when endContext destroys it.
         TransactionGuard guard(t.context());
         auto instance = std::make_shared<Instance>(guard, t.ctx(), "end_instance", "", nullptr);
         guard.end();
         return keep<Instance>(instance, [](Instance& kept) {
             EXPECT_FALSE(kept.exists());
             EXPECT_FALSE(kept.setVisible(false));
         });
     }},
    {"Scene",
     [](ContextEndTest& t) {
         return keep<Scene>(std::make_shared<Scene>(t.ctx(), "end_scene", nullptr, "end_root"), [](Scene& scene) {
             EXPECT_FALSE(scene.exportScene("end.mi"));
         });
     }},
    {"SceneOptions",
     [](ContextEndTest& t) {
         // Options made under a name of their own; the DefaultSceneOptions row asks the same
         // question of the options the context itself hands out.
         return keep<SceneOptions>(std::make_shared<SceneOptions>(t.ctx(), "end_options"), [](SceneOptions& options) {
             std::int32_t samples = 0;
             EXPECT_FALSE(options.getProgressiveRenderingMaxSamples(samples));
         });
     }},
    {"TriangleMesh",
     [](ContextEndTest& t) {
         return keep<TriangleMesh>(std::make_shared<TriangleMesh>(t.ctx(), "end_mesh"), [](TriangleMesh& mesh) {
             // Nine floats are three points of three coordinates, which agrees with the count
             // passed, so the input itself is well formed.
             const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
             EXPECT_FALSE(mesh.setPoints(points, 3));
         });
     }},
    {"Light",
     [](ContextEndTest& t) {
         return keep<Light>(std::make_shared<Light>(t.ctx(), "end_light"),
                            [](Light& light) { EXPECT_FALSE(light.exists()); });
     }},
    {"SceneEnvironmentController",
     [](ContextEndTest& t) {
         return keep<SceneEnvironmentController>(
             std::make_shared<SceneEnvironmentController>(t.ctx(), "end_environment_scene"),
             [](SceneEnvironmentController& controller) {
                 EXPECT_FALSE(controller.setEnvironmentFunctionIntensity(2.0f));
             });
     }},
    // Rendering.
    {"SceneRenderer",
     [](ContextEndTest& t) {
         auto scene = std::make_shared<Scene>(t.ctx(), "end_render_scene", nullptr, "end_render_root");
         // Two calls after the end: render has to report false, while setUiResponsiveness returns
         // nothing to check and just has to come back without reaching for the context.
         return keep<SceneRenderer>(std::make_shared<SceneRenderer>(t.ctx(), scene), [](SceneRenderer& renderer) {
             EXPECT_FALSE(renderer.render(RenderParameters({0}, {4, 4}, nullptr, 1), nullptr));
             renderer.setUiResponsiveness(0.5f);
         });
     }},
    {"IRayRenderTarget",
     [](ContextEndTest& t) {
         // The target is counted by its own references, whereas Kept wants a shared_ptr. The
         // deleter below therefore does nothing but carry a copy of the handle: when the shared
         // pointer dies, so does that copy, and with it the reference it held. The local handle is
         // gone once make returns.
         const rsdk::Handle<IRayRenderTarget> target(new IRayRenderTarget(t.ctx()));
         // Canvas 0 is set up while the context lives, and it is the one asked for after the end.
         target->setupCanvases({0}, 4, 4);
         return keep<IRayRenderTarget>(std::shared_ptr<IRayRenderTarget>(target.get(),
                                                                         [held = target](IRayRenderTarget*) {}),
                                       [](IRayRenderTarget& kept) {
                                           EXPECT_EQ(kept.get_canvas_parameters(0), nullptr);
                                       });
     }},
    // Values and type helpers.
    {"DataFactory",
     [](ContextEndTest& t) {
         return keep<DataFactory>(std::make_shared<DataFactory>(t.ctx()), [](DataFactory& factory) {
             // Asked twice, because the factory also hands out a second one through
             // contextFactory(), and that one must not keep the context's address either.
             EXPECT_EQ(factory.getContext(), nullptr);
             EXPECT_EQ(factory.contextFactory().getContext(), nullptr);
             EXPECT_FALSE(factory.createData(nullptr));
         });
     }},
    {"MDLTypeFactory",
     [](ContextEndTest& t) {
         // This getter returns an owning pointer and not a weak one, hence keep and not
         // keepService.
         return keep<MDLTypeFactory>(t.context().getMDLTypeFactory(),
                                     [](MDLTypeFactory& factory) { EXPECT_EQ(factory.getContext(), nullptr); });
     }},
    {"MDLModuleSaver",
     [](ContextEndTest& t) {
         // The module and the path are captured by value, so the module outlives the context too.
         // It goes with the check itself, after the saver has been reset.
         auto module = t.modules()->getModule("mdl::ends");
         const std::string path = QDir(t.folder().path()).filePath("saved/ends.mdl").toStdString();
         auto saver = std::make_shared<MDLModuleSaver>(t.ctx(), true);
         return keep<MDLModuleSaver>(saver, [module, path](MDLModuleSaver& kept) {
             EXPECT_FALSE(kept.save(module, path));
             MDLModule::SPtr created;
             EXPECT_EQ(kept.createMaterialsModule(created, {}), 6);
         });
     }},
    // Services of the context kept beyond it.
    {"TypeMgr",
     [](ContextEndTest& t) {
         // For several services the check is simply that the context they hold reads as null,
         // which shows that the held reference has noticed the end.
         return keepService<TypeMgr>(t.context().getTypeMgr(),
                                     [](TypeMgr& types) { EXPECT_EQ(types.getContext(), nullptr); });
     }},
    {"FunctionDefinitionMgr",
     [](ContextEndTest& t) {
         return keepService<FunctionDefinitionMgr>(t.context().getFunctionDefinitionMgr(),
                                                   [](FunctionDefinitionMgr& definitions) {
                                                       EXPECT_EQ(definitions.getContext(), nullptr);
                                                       EXPECT_FALSE(
                                                           definitions.getFunctionDefinition("mdl::ends::f(float)"));
                                                   });
     }},
    {"MaterialDefinitionMgr",
     [](ContextEndTest& t) {
         return keepService<MaterialDefinitionMgr>(t.context().getMaterialDefinitionMgr(),
                                                   [](MaterialDefinitionMgr& definitions) {
                                                       EXPECT_EQ(definitions.getContext(), nullptr);
                                                   });
     }},
    {"MaterialInstanceMgr",
     [](ContextEndTest& t) {
         // Fetched now, since function() needs the live context; the check then passes a valid
         // definition to a manager that has nowhere left to make the instance.
         auto definition = t.function();
         return keepService<MaterialInstanceMgr>(t.context().getMaterialInstanceMgr(),
                                                 [definition](MaterialInstanceMgr& instances) {
                                                     EXPECT_EQ(instances.getContext(), nullptr);
                                                     EXPECT_FALSE(instances.createMaterialInstance("late", definition));
                                                 });
     }},
    {"MDLTypeEnumMgr",
     [](ContextEndTest& t) {
         return keepService<MDLTypeEnumMgr>(t.context().getMDLTypeEnumMgr(),
                                            [](MDLTypeEnumMgr& enums) { EXPECT_EQ(enums.getContext(), nullptr); });
     }},
    {"ImageMgr",
     [](ContextEndTest& t) {
         return keepService<ImageMgr>(t.context().getImageMgr(), [](ImageMgr& images) {
             EXPECT_EQ(images.getContext(), nullptr);
             // Either answer will do: no image at all, or one without a file name.
             const auto image = images.getImageFromFile("missing.png");
             EXPECT_TRUE(!image || image->getFilename().empty());
         });
     }},
    {"LightProfileMgr",
     [](ContextEndTest& t) {
         return keepService<LightProfileMgr>(t.context().getLightProfileMgr(), [](LightProfileMgr& profiles) {
             EXPECT_EQ(profiles.getContext(), nullptr);
             EXPECT_FALSE(profiles.getLightProfile("missing.ies"));
         });
     }},
    {"BSDFMeasurementMgr",
     [](ContextEndTest& t) {
         return keepService<BSDFMeasurementMgr>(t.context().getBSDFMeasurementMgr(),
                                                [](BSDFMeasurementMgr& measurements) {
                                                    EXPECT_EQ(measurements.getContext(), nullptr);
                                                });
     }},
    {"ResourceMgr",
     [](ContextEndTest& t) {
         return keepService<ResourceMgr>(t.context().getResourceMgr(), [](ResourceMgr& resources) {
             EXPECT_EQ(resources.getContext(), nullptr);
             EXPECT_FALSE(resources.addResourcePath("/tmp"));
         });
     }},
    {"PathMgr",
     [](ContextEndTest& t) {
         return keepService<PathMgr>(t.context().getPathMgr(), [](PathMgr& paths) {
             EXPECT_EQ(paths.getContext(), nullptr);
         });
     }},
    {"Database",
     [](ContextEndTest& t) {
         // rfind with start 0 can match at the front alone, so a result of 0 means that the name
         // begins with late_. What follows the underscore is left open.
         return keepService<Database>(t.context().getDatabase(),
                                      [](Database& database) {
                                          // Nothing to look the name up in: the first candidate.
                                          EXPECT_EQ(database.makeUniqueElementName("late").rfind("late_", 0), 0u);
                                      });
     }},
    {"PluginMgr",
     [](ContextEndTest& t) {
         // The folder is fresh and nothing in this case writes to it, so there is no file for
         // plugin 9. Setting the directory and searching it must work without a context.
         const std::string directory = t.folder().path().toStdString();
         return keepService<PluginMgr>(t.context().getPluginMgr(), [directory](PluginMgr& plugins) {
             plugins.setPluginDirectory(directory);
             EXPECT_EQ(plugins.loadPlugin(9), PluginMgr::FileNotFound);
         });
     }},
    {"HardwareMgr",
     [](ContextEndTest& t) {
         return keepService<HardwareMgr>(t.context().getHardwareMgr(),
                                         [](HardwareMgr& hardware) { EXPECT_EQ(hardware.getGPUCount(), 0u); });
     }},
    {"RenderingConfigurationMgr",
     [](ContextEndTest& t) {
         return keepService<RenderingConfigurationMgr>(t.context().getRenderingConfigurationMgr(),
                                                       [](RenderingConfigurationMgr& rendering) {
                                                           // Has no result of its own; it must cope with having
                                                           // no renderer to ask before the availability is
                                                           // read.
                                                           rendering.updateAvailableRenderModes();
                                                           EXPECT_FALSE(rendering.isRemoteRenderingAvailable());
                                                       });
     }},
    {"ClusterMgr",
     [](ContextEndTest& t) {
         return keepService<ClusterMgr>(t.context().getClusterMgr(), [](ClusterMgr& cluster) {
             // An address is set first so that connect has a target; with the context gone it must
             // still come back with something other than 0.
             cluster.setServerAddress("manager7");
             EXPECT_NE(cluster.connect(), 0);
         });
     }},
    {"BridgeMgr",
     [](ContextEndTest& t) {
         return keepService<BridgeMgr>(t.context().getBridgeMgr(), [](BridgeMgr& bridge) {
             EXPECT_EQ(bridge.getContext(), nullptr);
             EXPECT_FALSE(bridge.setApplicationURL("ws://node7/bridge"));
         });
     }},
    {"DefaultSceneOptions",
     [](ContextEndTest& t) {
         // The context's own options object, kept beyond it.
         return keepService<SceneOptions>(t.context().getSceneOptions(), [](SceneOptions& options) {
             std::int32_t samples = 0;
             EXPECT_FALSE(options.getProgressiveRenderingMaxSamples(samples));
         });
     }},
    {"MDLModuleMgr",
     [](ContextEndTest& t) {
         return keepService<MDLModuleMgr>(t.context().getMDLModuleMgr(),
                                          [](MDLModuleMgr& modules) { EXPECT_EQ(modules.getContext(), nullptr); });
     }},
};

} // namespace

TEST_P(ContextEndTest, HolderOutlivesTheContext)
{
    Kept kept = GetParam().make(*this);
    // Stops here if nothing was made: the context would otherwise be ended and the checks run for
    // no object.
    ASSERT_TRUE(kept.object);
    endContext();
    // The object is still held at this point; the check's plain pointer depends on that.
    kept.checkAfterEnd();
    // Destroying it must not reach the destroyed context either.
    kept.object.reset();
}

// Each row becomes a test named after it, as in
// Holders/ContextEndTest.HolderOutlivesTheContext/Camera, so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Holders, ContextEndTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
