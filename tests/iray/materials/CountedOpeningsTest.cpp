// Code that opens a counted transaction for an object of its own and goes
// on with it afterwards, under every edit of the shared slot table on the
// transaction's announcement: scene element records (a setter, a write of
// several parts, a copy, a chain of writes), a scene and its camera
// instance, the parameters controller and a material instance, the
// environment, the module saver, the renderer of a scene, and the free
// functions that work on the context alone. Each goes on only while what
// it works on lives, and what it leaves equals what a fresh read gives.
// Under every listener action: a slot announcing again makes a counted
// opening of its own from inside the announcement, the thread a slot
// waits for makes one too (openings run on any thread), and a slot's
// exception reaches the caller of the work, which then works when asked
// again.
#include "../MDLFixtures.h"

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/ParametersController.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/runtime/Context.h"
#include "iray/scene/Camera.h"
#include "iray/scene/Instance.h"
#include "iray/scene/RenderParameters.h"
#include "iray/scene/Scene.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/SceneEnvironmentController.h"
#include "iray/scene/SceneOptions.h"
#include "iray/scene/SceneRenderer.h"
#include "iray/scene/Texture.h"
#include "iray/scene/ToneMapperController.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/PredefinedTypes.h"
#include "platform/rsdk/SceneElements.h"
#include "support/AnnouncementSlotEdits.h"

#include <QFileInfo>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace Ptv::IRay;

namespace {

// The parameter defaults 1.0 and 2.0 are what the ParametersResetArguments case expects to read
// back, so a change here must be made there as well.
const char* const OpeningModule = "mdl 1.7;\nexport float f(float a = 1.0, float b = 2.0) = a;\n";
// The signature is part of the name and the module part follows the file name given in SetUp:
// opening.mdl becomes mdl::opening. The ExportElements case spells out the same module name.
const char* const FunctionName = "mdl::opening::f(float,float)";

/// What a case works on, how it steps and what a fresh read must show
/// after a step that went on.
struct Opening
{
    // Needed beside the other constructor so that the test can assign an empty Opening at its end
    // and let go of everything the case holds, the captures of its closures included.
    Opening() = default;
    // Takes the parts that differ in every case. The two flags keep their defaults here, so a case
    // that needs another value builds a named Opening and sets the flag before returning it.
    Opening(std::shared_ptr<void> owner, std::function<bool()> step, std::function<void()> expectAsFresh,
            std::vector<std::shared_ptr<void>> kept = {})
        : owner(std::move(owner)), step(std::move(step)), expectAsFresh(std::move(expectAsFresh)),
          kept(std::move(kept))
    {
    }

    /// Held by the test alone (null for the free functions): the edit
    /// "drops the emitter" lets go of it.
    std::shared_ptr<void> owner;
    // Reaches the owner through a raw pointer. A shared pointer captured here would keep the
    // object alive after the test resets owner, and the case would never see its object go.
    std::function<bool()> step;
    // Called after a step that was expected to finish, with the renderer still up. It reads by
    // element name, through a newly made wrapper or from the file or box the step filled, so a
    // value merely remembered by the owner cannot pass for a stored one.
    std::function<void()> expectAsFresh;
    /// What the case keeps beside the owner (a scene, a camera).
    std::vector<std::shared_ptr<void>> kept;
    /// The step answers whether it did its work (else it answers nothing).
    bool answers = true;
    /// A slot's exception stops inside the work (the renderer's run ends as
    /// a failed run), instead of reaching its caller.
    bool containsExceptions = false;
};

// Declared ahead because the two types need each other: the factory in OpeningCase takes the
// fixture by reference, and the fixture's parameter tuple needs OpeningCase to be complete.
class CountedOpeningsTest;

// One row of the case table. The table is initialised before any test has a context, so a row
// carries a factory that the test body calls later with its running fixture.
struct OpeningCase
{
    const char* name;
    std::function<Opening(CountedOpeningsTest&)> make;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would show up as raw bytes of the struct.
void PrintTo(const OpeningCase& value, std::ostream* out)
{
    *out << value.name;
}

// The parameter pairs a table row with an index into the listener actions. The fixture is public
// where the factories need it, as they are lambdas outside the class and see it through a
// reference.
class CountedOpeningsTest : public RendererTest::MDLFixture,
                            public testing::WithParamInterface<std::tuple<OpeningCase, std::size_t>>
{
public:
    Context* ctx() const { return &context(); }
    FunctionDefinition::SPtr function() const
    {
        // The manager is held weakly and used without a null check, so this needs a running
        // context. The factories call it before the slot is connected, when no edit can have
        // closed the renderer yet.
        return context().getFunctionDefinitionMgr().lock()->getFunctionDefinition(FunctionName);
    }
    std::string path(const char* name) const { return m_folder.filePath(name); }
    bool elementExists(const std::string& name) const
    {
        // Asks the database itself, not a wrapper. The temporary handle dies at the end of the
        // return expression, before the guard's destructor runs, so no handle outlasts its
        // transaction.
        const TransactionGuard reading = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
    float argumentOf(const std::string& element, const std::string& name) const
    {
        // A new controller is built for the element so that the value is not taken from the one
        // the case worked with. A missing or non-float value gives -1, which no case expects, so a
        // failed read also fails the comparison.
        Data::SPtr value;
        EXPECT_TRUE(ParametersController(context(), element).getArgument(name, value));
        const auto number = std::dynamic_pointer_cast<MDLFloat>(value);
        return number ? number->getValue() : -1.0f;
    }

protected:
    // The base comes first because the import needs its context. A fatal failure here keeps the
    // test body from running, so the cases can rely on the function being there.
    void SetUp() override
    {
        MDLFixture::SetUp();
        ASSERT_TRUE(importModule("opening.mdl", OpeningModule));
    }
    // Shuts the renderer down, possibly from inside an announcement. It leaves m_manager null, and
    // the test body reads that as the sign that no context is left; context() must not be asked
    // for after this.
    void closeOwner()
    {
        m_manager->stop();
        m_manager->release();
        m_manager.reset();
    }
};

// Each factory leaves the returned Opening as the holder of the object. For the camera, the local
// and the owner make two references while the factory runs; when it returns the local is gone and
// one is left, so resetting owner destroys the camera.
const OpeningCase openingCases[] = {
    {"CameraSetter",
     [](CountedOpeningsTest& test) {
         auto camera = std::make_shared<Camera>(test.ctx(), "opening_camera");
         Camera* raw = camera.get();
         return Opening{camera, [raw] { return raw->setFocalLength(35.0f); },
                        [&test] {
                            // Starting from 0 keeps a read that fills in nothing from matching 35.
                            float focal = 0.0f;
                            EXPECT_TRUE(Camera(test.ctx(), "opening_camera").getFocalLength(focal));
                            EXPECT_EQ(focal, 35.0f);
                        }};
     }},
    {"SectionPlanes",
     [](CountedOpeningsTest& test) {
         auto options = std::make_shared<SceneOptions>(test.ctx(), "opening_options");
         SceneOptions* raw = options.get();
         // The plane is captured by value in both closures, since this local is gone by the time
         // the step runs. Origin and normal are both set, so a write that stored one part alone
         // fails the comparison.
         SectionPlane plane;
         plane.origin = {1.0f, 2.0f, 3.0f};
         plane.normal = {0.0f, 0.0f, 1.0f};
         return Opening{options, [raw, plane] { return raw->setSectionPlanes({plane}); },
                        [&test, plane] {
                            EXPECT_EQ(SceneOptions(test.ctx(), "opening_options").getSectionPlanes(),
                                      std::vector<SectionPlane>{plane});
                        }};
     }},
    {"TextureCopy",
     [](CountedOpeningsTest& test) {
         auto texture = Texture::create(*test.ctx());
         Texture* raw = texture.get();
         // The copy goes into a shared box because the step and the expectation are separate
         // closures. With a plain captured pointer the expectation would look at its own, still
         // empty one.
         auto made = std::make_shared<Texture::SPtr>();
         return Opening{texture,
                        [raw, made] {
                            *made = raw->clone();
                            // The answer is taken from the box and not from the source texture,
                            // which may have been destroyed while clone was running.
                            return *made != nullptr;
                        },
                        [&test, made] { EXPECT_TRUE(test.elementExists((*made)->getName())); },
                        {made}};
     }},
    {"ToneMapperChain",
     [](CountedOpeningsTest& test) {
         auto camera = std::make_shared<Camera>(test.ctx(), "opening_tone_camera");
         // The control camera is never written to, so it shows the default gamma. Comparing with
         // it spares the test a hard-coded default.
         auto control = std::make_shared<Camera>(test.ctx(), "opening_control_camera");
         auto mapper = std::make_shared<ToneMapperController>(test.ctx(), "opening_tone_camera");
         // Moves the gamma off its default; otherwise a reset that did nothing would still leave
         // the two cameras equal. It runs before the slot is connected and so is not the work
         // under test.
         EXPECT_TRUE(mapper->setGamma(3.5f));
         ToneMapperController* raw = mapper.get();
         const auto gammaOf = [&test](const char* name) {
             float gamma = 0.0f;
             // Reads the attribute from the camera element directly, so the tone mapper's own
             // getter plays no part in the result.
             EXPECT_TRUE(SceneElement<rsdk::ICamera>(test.ctx(), name, "Camera").readAttribute("mip_gamma", gamma));
             return gamma;
         };
         return Opening{mapper, [raw] { return raw->reset(); },
                        [gammaOf] { EXPECT_EQ(gammaOf("opening_tone_camera"), gammaOf("opening_control_camera")); },
                        {camera, control}};
     }},
    {"SceneCameraInstance",
     [](CountedOpeningsTest& test) {
         auto scene = std::make_shared<Scene>(test.ctx(), "opening_scene", nullptr, "opening_root");
         std::shared_ptr<Instance> instance;
         {
             // The instance constructor wants an open guard. The block closes that guard before
             // the step exists, so the step has to open a transaction of its own.
             TransactionGuard guard(*test.ctx());
             instance = std::make_shared<Instance>(guard, test.ctx(), "opening_camera_instance", "", nullptr);
         }
         Scene* raw = scene.get();
         // The instance is an argument and may be held by the closure; the scene is what the step
         // works on and is reached by raw pointer.
         return Opening{scene, [raw, instance] { return raw->setCameraInstance(instance); },
                        [&test] {
                            const TransactionGuard reading = TransactionGuard::plain(*test.ctx());
                            const auto shown = rsdk::Handle<const rsdk::IInterface>(reading->access("opening_scene"))
                                                   .as<const rsdk::IScene>();
                            // A fatal assertion returns from this lambda alone. That is enough to
                            // keep the next line from using a null scene, and the test body goes
                            // on to its clean-up.
                            ASSERT_TRUE(shown);
                            EXPECT_STREQ(shown->get_camera_instance(), "opening_camera_instance");
                        },
                        {instance}};
     }},
    {"ParametersSetArgument",
     [](CountedOpeningsTest& test) {
         auto instance = std::make_shared<MaterialInstance>(test.ctx(), "opening_call_a", test.function());
         // The controller is given the element's name and not the instance, so the instance that
         // made the element is kept beside it.
         auto parameters = std::make_shared<ParametersController>(*test.ctx(), "opening_call_a");
         ParametersController* raw = parameters.get();
         return Opening{parameters, [raw] { return raw->setArgument("a", MDLFloat::create(5.0f)); },
                        [&test] { EXPECT_EQ(test.argumentOf("opening_call_a", "a"), 5.0f); },
                        {instance}};
     }},
    {"ParametersResetArguments",
     [](CountedOpeningsTest& test) {
         auto instance = std::make_shared<MaterialInstance>(test.ctx(), "opening_call_b", test.function());
         auto parameters = std::make_shared<ParametersController>(*test.ctx(), "opening_call_b");
         // Both arguments are moved off their defaults, 5 and 6 in place of 1 and 2, so a reset
         // that stops after the first one is noticed.
         EXPECT_TRUE(parameters->setArgument("a", MDLFloat::create(5.0f)));
         EXPECT_TRUE(parameters->setArgument("b", MDLFloat::create(6.0f)));
         ParametersController* raw = parameters.get();
         Opening opening{parameters,
                         [raw] {
                             raw->resetArguments(); // the controller may be gone after it
                             return true;
                         },
                         [&test] {
                             EXPECT_EQ(test.argumentOf("opening_call_b", "a"), 1.0f);
                             EXPECT_EQ(test.argumentOf("opening_call_b", "b"), 2.0f);
                         },
                         {instance}};
         // The step returns true whatever happened, as the reset gives it no answer. With the
         // owner gone, done is true and answers false, so the check that the work did not claim
         // success still holds.
         opening.answers = false;
         return opening;
     }},
    {"MaterialInstanceSetArgument",
     [](CountedOpeningsTest& test) {
         // Here the instance is itself the owner, so dropping it takes away the object whose
         // method is running. In the controller cases the instance stays in kept.
         auto instance = std::make_shared<MaterialInstance>(test.ctx(), "opening_call_c", test.function());
         MaterialInstance* raw = instance.get();
         return Opening{instance, [raw] { return raw->setArgument("b", MDLFloat::create(7.0f)); },
                        [&test] { EXPECT_EQ(test.argumentOf("opening_call_c", "b"), 7.0f); }};
     }},
    {"EnvironmentSetter",
     [](CountedOpeningsTest& test) {
         auto scene = std::make_shared<Scene>(test.ctx(), "opening_lit_scene", nullptr, "opening_lit_root");
         auto environment = std::make_shared<SceneEnvironmentController>(test.ctx(), "opening_lit_scene");
         SceneEnvironmentController* raw = environment.get();
         return Opening{environment, [raw] { return raw->setEnvironmentFunctionIntensity(4.0f); },
                        [&test] {
                            const TransactionGuard reading = TransactionGuard::plain(*test.ctx());
                            const auto shown =
                                rsdk::Handle<const rsdk::IInterface>(reading->access("opening_lit_scene"))
                                    .as<const rsdk::IScene>();
                            // Covers the scene and the name of its options, as both are used next.
                            // The intensity is written through the scene's controller but stored
                            // on the options element, so the check follows the scene to its
                            // options.
                            ASSERT_TRUE(shown && shown->get_options());
                            SceneElement<rsdk::IOptions> options(test.ctx(), shown->get_options(), "Options");
                            float intensity = 0.0f;
                            EXPECT_TRUE(options.readAttribute("environment_function_intensity", intensity));
                            EXPECT_EQ(intensity, 4.0f);
                        },
                        {scene}};
     }},
    {"SaverExport",
     [](CountedOpeningsTest& test) {
         auto saver = std::make_shared<MDLModuleSaver>(test.ctx(), false);
         MDLModuleSaver* raw = saver.get();
         // Fixed before the step is built and captured by value in both closures, so the export
         // and the check are sure to mean the same file.
         const std::string file = test.path("opening.mdle");
         return Opening{saver, [raw, file] { return raw->exportMDLE(FunctionName, file); },
                        [file] { EXPECT_TRUE(QFileInfo(QString::fromStdString(file)).isFile()); }};
     }},
    {"SceneRender",
     [](CountedOpeningsTest& test) {
         auto scene = std::make_shared<Scene>(test.ctx(), "opening_render_scene", nullptr, "opening_render_root");
         std::shared_ptr<Instance> cameraInstance;
         {
             TransactionGuard guard(*test.ctx());
             cameraInstance =
                 std::make_shared<Instance>(guard, test.ctx(), "opening_render_camera_instance", "", nullptr);
         }
         // Done ahead of the step so that the announcements of creating and attaching the camera
         // are over before the slot is connected.
         EXPECT_TRUE(cameraInstance->setCamera(std::make_shared<Camera>(test.ctx(), "opening_render_camera")));
         auto renderer = std::make_shared<SceneRenderer>(test.ctx(), scene);
         renderer->setBlockingRender(1);
         SceneRenderer* raw = renderer.get();
         // The render call fills in the pointer in this box through its address, and the
         // expectation then looks for a result there.
         auto result = std::make_shared<RenderResult::SPtr>();
         Opening opening{renderer,
                         [raw, cameraInstance, result] {
                             return raw->render(RenderParameters({0, 14}, {8, 4}, cameraInstance, 1), result.get());
                         },
                         [result] { EXPECT_TRUE(*result); },
                         {scene, cameraInstance, result}};
         // With this set, the test does not wait for the exception to come out of render; it asks
         // for a false answer from the first run and then for success from the second.
         opening.containsExceptions = true;
         return opening;
     }},
    {"ExportElements",
     [](CountedOpeningsTest& test) {
         Context* context = test.ctx();
         const std::string file = test.path("opening_export.mdl");
         // Without an owner, the edit that drops the emitter has nothing to reset, and the export
         // must still succeed. Just a closed renderer excuses a failure. The zero returned on
         // success is turned into true.
         return Opening{nullptr,
                        [context, file] { return exportElement(context, file, "mdl::opening") == 0; },
                        [file] { EXPECT_TRUE(QFileInfo(QString::fromStdString(file)).isFile()); }};
     }},
    {"PredefinedType",
     [](CountedOpeningsTest& test) {
         Context* context = test.ctx();
         return Opening{nullptr,
                        [context] {
                            // Whether a type came back is the whole result, so there is nothing
                            // for the expectation to read again.
                            return getPredefinedStructType(*context, MDLTypeStruct::Material, Type::None) != nullptr;
                        },
                        [] {}};
     }},
    {"InstanceBatch",
     [](CountedOpeningsTest& test) {
         Context* context = test.ctx();
         auto made = std::make_shared<std::vector<Instance::SPtr>>();
         return Opening{nullptr,
                        [context, made] {
                            *made = Instance::createInstances(context, "", nullptr, 3, "opening_batch_");
                            // A shorter list would mean that the batch stopped halfway, so the
                            // count is the answer. The expectation then looks up each instance's
                            // element by name.
                            return made->size() == 3;
                        },
                        [&test, made] {
                            for (const auto& instance : *made)
                                EXPECT_TRUE(test.elementExists(instance->getName()));
                        },
                        {made}};
     }},
};

} // namespace

// Builds one case, connects one slot that performs one edit, runs the step and judges it by what
// survived. If the owner or the renderer went away, the step must not report success; otherwise it
// must succeed and a fresh read must agree.
TEST_P(CountedOpeningsTest, WorkGoesOnOnlyWhileWhatItWorksOnLives)
{
    const OpeningCase& test = std::get<0>(GetParam());
    const TestSupport::AnnouncementSlotEdit& slotEdit = TestSupport::listenerActions().at(std::get<1>(GetParam()));
    // Comes before the slot is connected, so that the transactions of the set-up do not use up the
    // single edit.
    Opening opening = test.make(*this);
    ASSERT_TRUE(opening.step);

    std::shared_ptr<Texture> sibling;
    TestSupport::AnnouncementWorld world;
    // Destroys the object while its own method may still be on the call stack, as the announcement
    // comes from inside the step.
    world.dropEmitter = [&] { opening.owner.reset(); };
    // The owner is not reset here, so the step returns into an object that still exists but has
    // lost its context. The test body recognises this by the null m_manager.
    world.closeOwner = [&] {
        // What the case keeps goes with the renderer it lives in.
        opening.kept.clear();
        sibling.reset();
        closeOwner();
    };
    // An action may add a sibling after closing the renderer, and then there is no context to
    // create it in.
    world.addSibling = [&] {
        if (m_manager)
            sibling = Texture::create(context());
    };
    world.removeSibling = [&] { sibling.reset(); };
    // The guard is opened and closed at once. Its announcement reaches the same slot, which
    // returns early because fired is already set, so this does not recurse.
    world.emitAgain = [this] { TransactionGuard again(context()); };
    // Taken on the test's thread, so the other thread gets a plain pointer and does not go through
    // the fixture. The slot waits for that thread: if an announcement were made under a lock that
    // an opening needs, the case would hang.
    Context* shared = &context();
    world.waitForOther = [shared] { TestSupport::waitForAnotherThread([shared] { TransactionGuard elsewhere(*shared); }); };
    // Gives the action that removes the sibling something to remove, and does so before the slot
    // is connected.
    world.addSibling();

    // Atomic because a functor connected without a receiver runs on the emitting thread, and the
    // waiting action opens a transaction on another one.
    std::atomic<bool> fired{false};
    QMetaObject::Connection connection;
    // Captures the connection by reference, as it is assigned below; a copy taken here would be an
    // empty connection and would disconnect nothing.
    const std::function<void()> disconnect = [&] { QObject::disconnect(connection); };
    connection = QObject::connect(&context(), &Context::signalTransactionTimeStampChanged, [&] {
        // The flag is set before the edit runs. In a nested announcement the outer call finds
        // false and edits, and the inner one finds true and returns.
        if (fired.exchange(true))
            return;
        slotEdit.edit(world, disconnect);
    });
    // Noted before the step, because a null owner afterwards means a loss only if there was one.
    // The free functions start without an owner.
    const bool hadOwner = opening.owner != nullptr;
    bool done = false;
    // The second argument says whether the exception should come out of the step. If it does, the
    // assignment to done is never reached and done stays false.
    const bool thrown = TestSupport::runStepUnderAction(slotEdit.throwsOut, !opening.containsExceptions,
                                                        [&] { done = opening.step(); });
    if (slotEdit.throwsOut && (thrown || opening.containsExceptions)) {
        // A contained exception failed the work; either way, what is left is
        // usable: asked again, it works.
        EXPECT_TRUE(thrown || !done) << "the work that contained a slot's exception failed";
        // The slot is spent by now, so this second run is undisturbed and must succeed like an
        // ordinary one.
        done = opening.step();
    }
    // Guards against an empty pass: a step that never announced a transaction would leave the edit
    // undone and prove nothing.
    EXPECT_TRUE(fired);
    // For CameraSetter with its owner dropped, hadOwner is true and owner null, so done must be
    // false. For PredefinedType under the same edit hadOwner is false, and the other branch asks
    // for success.
    if ((hadOwner && !opening.owner) || !m_manager) {
        // Nothing is left to work on, or no renderer to work in.
        EXPECT_FALSE(done && opening.answers);
    } else {
        EXPECT_TRUE(done);
        opening.expectAsFresh();
    }
    // What holds renderer elements goes before the fixture's check that no
    // handle is left.
    QObject::disconnect(connection);
    // Also destroys the closures, which hold instances and result boxes of their own. The slot
    // refers to locals of this test and is cut off first.
    opening = Opening();
    sibling.reset();
}

// Runs every row under every action. The actions go in by index, so the body and the name
// generator look up the same entry of the list.
INSTANTIATE_TEST_SUITE_P(
    Edits, CountedOpeningsTest,
    testing::Combine(testing::ValuesIn(openingCases),
                     testing::Range<std::size_t>(0, TestSupport::listenerActions().size())),
    [](const testing::TestParamInfo<std::tuple<OpeningCase, std::size_t>>& info) {
        // GoogleTest accepts letters, digits and underscores in these names and needs them to be
        // unique, so the action's wording is converted first.
        return std::string(std::get<0>(info.param).name) + "_"
               + TestSupport::tableCaseName(TestSupport::listenerActions().at(std::get<1>(info.param)).name);
    });
