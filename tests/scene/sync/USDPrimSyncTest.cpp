#include "scene/sync/SyncFixture.h"

#include "scene/SceneGraph/Entity.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/ScopedDepth.h"
#include "scene/sync/USDMaterialMgr.h"
#include "scene/sync/USDPrimSyncAmbientLight.h"
#include "scene/sync/USDPrimSyncCamera.h"
#include "scene/sync/USDPrimSyncEnvironment.h"
#include "scene/sync/USDPrimSyncGeomMesh.h"
#include "scene/sync/USDPrimSyncPointLight.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/PrimTests.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/GfRotation.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdLuxTokens.h"
#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdPayloads.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Ptv::SceneGraph;
using namespace SyncFixture;

TEST(USDPrimSyncTest, ALayerPrimIsSeenAtItsPathOnTheComposedStage)
{
    LayeredStages stages;
    const auto sync = stages.make<USDPrimSyncPointLight>(stages.light, pointLight("Lamp"));
    EXPECT_EQ(sync->getPrimPath(), sdf("/root/Lamp_0"));
    EXPECT_TRUE(stages.light->GetPrimAtPath(sync->getPrimPath()).IsA<UsdLuxSphereLight>());
    EXPECT_TRUE(stages.root->GetPrimAtPath(sync->getPrimPath()).IsA<UsdLuxSphereLight>());
    EXPECT_EQ(stages.light->GetPrimAtPath(sync->getPrimPath()).GetDisplayName(), "Lamp");
}

TEST(USDPrimSyncTest, NamesArePrimNamesMadeUniqueOnTheNamingStage)
{
    LayeredStages stages;
    stages.assembly->DefinePrim(sdf("/root/Key_light_0"));
    const auto spaced = stages.make<USDPrimSyncPointLight>(stages.light, pointLight(QString::fromUtf8("Key light")));
    EXPECT_EQ(spaced->getPrimPath(), sdf("/root/Key_light_1"));
    const auto accented = stages.make<USDPrimSyncPointLight>(stages.light, pointLight(QString::fromUtf8("Lampé")));
    EXPECT_EQ(accented->getPrimPath(), sdf("/root/Lamp___0")) << "two UTF-8 bytes, two underscores";

    // Not unique: the plain name, shared by entities of one name.
    const auto first = stages.make<USDPrimSyncPointLight>(stages.light, pointLight("Same"), false);
    const auto second = stages.make<USDPrimSyncPointLight>(stages.light, pointLight("Same"), false);
    EXPECT_EQ(first->getPrimPath(), sdf("/root/Same"));
    EXPECT_EQ(second->getPrimPath(), first->getPrimPath());

    // No naming stage (no assembly layer): the plain name, nothing looked up.
    const auto unnamed = std::make_unique<USDPrimSyncPointLight>(stages.root, stages.light, nullptr,
                                                                 stages.materialMgr, pointLight("Solo"), sdf("/root"),
                                                                 true);
    EXPECT_EQ(unnamed->getPrimPath(), sdf("/root/Solo"));
}

TEST(USDPrimSyncTest, EnablingCreatesAndDisablingRemovesThePrim)
{
    LayeredStages stages;
    LightingComponent* lighting = nullptr;
    const Entity::SPtr entity = pointLight("Lamp", &lighting);
    entity->setEnabled(false);
    entity->setLabel("Key");
    lighting->setIntensity(3.0f);
    auto sync = stages.make<USDPrimSyncPointLight>(stages.light, entity);
    const SdfPath path = sync->getPrimPath();
    EXPECT_FALSE(stages.light->GetPrimAtPath(path).IsValid());
    EXPECT_FALSE(sync->getPrim().IsValid());

    entity->setEnabled(true);
    const UsdLuxSphereLight light(stages.light->GetPrimAtPath(path));
    ASSERT_TRUE(light);
    EXPECT_EQ(light.GetPrim().GetDisplayName(), "Key");
    EXPECT_EQ(valueOf<float>(light.GetExposureAttr()), 3.0f) << "every component pushed at creation";

    entity->setEnabled(false);
    EXPECT_FALSE(stages.light->GetPrimAtPath(path).IsValid());
    entity->setEnabled(true);
    EXPECT_TRUE(stages.light->GetPrimAtPath(path).IsValid());
    sync.reset();
    EXPECT_FALSE(stages.light->GetPrimAtPath(path).IsValid()) << "a destroyed synchroniser takes its prim";
    EXPECT_FALSE(stages.root->GetPrimAtPath(path).IsValid());
}

TEST(USDPrimSyncTest, TheLocationWritesTheWorldTransformForItsTransformIdsOnly)
{
    LayeredStages stages;
    const Entity::SPtr entity = pointLight("Lamp");
    const auto sync = stages.make<USDPrimSyncPointLight>(stages.light, entity);
    const UsdGeomXformable xformable(stages.light->GetPrimAtPath(sync->getPrimPath()));
    Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
    moved(0, 3) = 5.0f;
    entity->getLocationComponent()->setLocalTransform(moved);
    EXPECT_EQ(Ptv::USDTools::getLocalTransform(xformable, UsdTimeCode::Default())->ExtractTranslation(),
              GfVec3d(5, 0, 0));

    // Id 0 ("all") touches nothing: a hand-made edit stays.
    Ptv::USDTools::setLocalTransform(xformable, GfMatrix4d(2.0), UsdTimeCode::Default());
    Q_EMIT entity->getLocationComponent()->parameterChanged(LocationComponent::All);
    EXPECT_EQ(*Ptv::USDTools::getLocalTransform(xformable, UsdTimeCode::Default()), GfMatrix4d(2.0));
    Q_EMIT entity->getLocationComponent()->parameterChanged(LocationComponent::GeometricTransform);
    EXPECT_EQ(Ptv::USDTools::getLocalTransform(xformable, UsdTimeCode::Default())->ExtractTranslation(),
              GfVec3d(5, 0, 0));
}

TEST(USDPrimSyncTest, VisibilityGoesToTheLayerAndComesBackFromTheComposedStage)
{
    LayeredStages stages;
    const Entity::SPtr entity = pointLight("Lamp");
    const auto sync = stages.make<USDPrimSyncPointLight>(stages.light, entity);
    const SdfPath path = sync->getPrimPath();
    DisplayComponent* display = entity->getDisplayComponent();
    int visibilitySignals = 0;
    QObject::connect(display, &DisplayComponent::parameterChanged, [&](DisplayComponent::ParameterId id) {
        visibilitySignals += id == DisplayComponent::IsVisible;
    });

    // Entity to USD: written on the layer; the echo on the composed stage
    // does not come back (it would find the same value, but it is not even
    // read: a change made meanwhile would otherwise be overwritten).
    display->setVisible(false);
    EXPECT_EQ(authoredVisibility(stages.light, path), UsdGeomTokens->invisible);
    EXPECT_EQ(authoredVisibility(stages.root, path), UsdGeomTokens->invisible);
    EXPECT_FALSE(display->isVisible());
    EXPECT_EQ(visibilitySignals, 1);

    // USD to entity: an edit of the composed stage reaches the component,
    // which does not write back into the layer.
    UsdGeomImageable(stages.root->GetPrimAtPath(path)).MakeVisible();
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(visibilitySignals, 2);
    EXPECT_EQ(authoredVisibility(stages.light, path), UsdGeomTokens->invisible) << "no write back";

    // Only the prim's own attribute is watched: a parent made invisible is
    // read with the next change of that attribute.
    UsdGeomImageable(stages.root->GetPrimAtPath(sdf("/root"))).MakeInvisible();
    EXPECT_TRUE(display->isVisible());
    UsdGeomImageable(stages.root->GetPrimAtPath(path)).MakeVisible();
    EXPECT_FALSE(display->isVisible());
}

TEST(USDPrimSyncTest, ListenersThatEditDuringVisibilityNoticesSeeConsistentState)
{
    LayeredStages stages;
    const Entity::SPtr first = pointLight("A");
    const Entity::SPtr second = pointLight("B");
    const auto syncA = stages.make<USDPrimSyncPointLight>(stages.light, first);
    auto syncB = stages.make<USDPrimSyncPointLight>(stages.light, second);
    const SdfPath pathB = syncB->getPrimPath();

    // A listener of A's visibility hides B, from inside the notice that
    // brought A's change back: B's own write and its echo nest in it.
    QObject::connect(first->getDisplayComponent(), &DisplayComponent::parameterChanged,
                     [&](DisplayComponent::ParameterId) { second->getDisplayComponent()->setVisible(false); });
    UsdGeomImageable(stages.root->GetPrimAtPath(syncA->getPrimPath())).MakeInvisible();
    EXPECT_FALSE(first->getDisplayComponent()->isVisible());
    EXPECT_FALSE(second->getDisplayComponent()->isVisible());
    EXPECT_EQ(authoredVisibility(stages.light, pathB), UsdGeomTokens->invisible);
    EXPECT_EQ(authoredVisibility(stages.light, syncA->getPrimPath()), UsdGeomTokens->inherited)
        << "as pushed at creation: A's change came from USD";

    // A listener that destroys the other synchroniser in the middle of a
    // notice: its watch is dropped, nothing else breaks.
    QObject::disconnect(first->getDisplayComponent(), nullptr, nullptr, nullptr);
    QObject::connect(first->getDisplayComponent(), &DisplayComponent::parameterChanged,
                     [&](DisplayComponent::ParameterId) { syncB.reset(); });
    UsdGeomImageable(stages.root->GetPrimAtPath(syncA->getPrimPath())).MakeVisible();
    EXPECT_TRUE(first->getDisplayComponent()->isVisible());
    EXPECT_EQ(syncB, nullptr);
    EXPECT_FALSE(stages.light->GetPrimAtPath(pathB).IsValid());
    second->getDisplayComponent()->setVisible(true); // no synchroniser left to hear it
    EXPECT_FALSE(stages.light->GetPrimAtPath(pathB).IsValid());
}

TEST(USDPrimSyncTest, BothDepthsDropWhenTheGuardedCallThrows)
{
    int depth = 0;
    EXPECT_THROW(
        {
            ScopedDepth guard(depth);
            EXPECT_EQ(depth, 1);
            throw std::runtime_error("guarded call");
        },
        std::runtime_error);
    EXPECT_EQ(depth, 0);

    // USD to entity: a component listener that throws while the visibility
    // comes back leaves the synchroniser writing the next entity change.
    LayeredStages stages;
    const Entity::SPtr entity = pointLight("Lamp");
    const auto sync = stages.make<USDPrimSyncPointLight>(stages.light, entity);
    DisplayComponent* display = entity->getDisplayComponent();
    {
        // The change is seen on the stage at once; its notice waits for the
        // block, so the callback runs here by hand with a throwing listener.
        SdfChangeBlock held;
        UsdGeomImageable(stages.root->GetPrimAtPath(sync->getPrimPath())).MakeInvisible();
        const auto throwing = QObject::connect(display, &DisplayComponent::parameterChanged,
                                               [](DisplayComponent::ParameterId) { throw std::runtime_error("listener"); });
        EXPECT_THROW(sync->onUSDVisibilityChanged(), std::runtime_error);
        QObject::disconnect(throwing);
    }
    EXPECT_FALSE(display->isVisible());
    display->setVisible(true);
    EXPECT_EQ(authoredVisibility(stages.light, sync->getPrimPath()), UsdGeomTokens->inherited)
        << "the entity depth is back to 0";
}
