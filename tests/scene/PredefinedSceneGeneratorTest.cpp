#include <gtest/gtest.h>

#include <limits>

#include "scene/SceneGraph/CylinderGenerator.h"
#include "scene/SceneGraph/Options.h"
#include "scene/SceneGraph/PlaneGenerator.h"
#include "scene/SceneGraph/PredefinedSceneGenerator.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SphereGenerator.h"

using namespace Ptv::SceneGraph;

TEST(PredefinedSceneGeneratorTest, FiveBuiltInPrimitivesInOrder)
{
    const std::vector<PredefinedSceneGenerator> list = getPredefinedSceneGenerators();
    ASSERT_EQ(list.size(), 5u);
    const char* ids[] = {"cube", "cylinder", "plane", "plane_hires", "sphere"};
    const char* labels[] = {"Cube", "Cylinder", "Plane", "Plane (hi-res)", "Sphere"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].id, ids[i]);
        EXPECT_EQ(list[i].label, QString::fromLatin1(labels[i]));
        ASSERT_NE(list[i].generator, nullptr);
        EXPECT_EQ(list[i].generator->metersPerUnit, 0.009999999776482582);
    }
    // Each call makes new generators, each scene is new.
    EXPECT_NE(getPredefinedSceneGenerators()[0].generator, list[0].generator);
    EXPECT_NE(list[4].generator->getRawScene(Options()), list[4].generator->getRawScene(Options()));
    const auto* plane = dynamic_cast<const PlaneGenerator*>(list[2].generator.get());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->segmentsX, 1u);
    EXPECT_EQ(dynamic_cast<const PlaneGenerator*>(list[3].generator.get())->segmentsZ, 256u);
}

TEST(PredefinedSceneGeneratorTest, ArgumentsAreClamped)
{
    const PlaneGenerator plane(-5.0f, std::numeric_limits<float>::quiet_NaN(), 0, 3, {}, {});
    EXPECT_EQ(plane.width, 0.0f);
    EXPECT_EQ(plane.depth, 0.0f);
    EXPECT_EQ(plane.segmentsX, 1u);
    EXPECT_EQ(plane.segmentsZ, 3u);
    const SphereGenerator sphere(1.0f, 1, 1, {});
    EXPECT_EQ(sphere.latitudeCount, 2u);
    EXPECT_EQ(sphere.longitudeCount, 3u);
    const CylinderGenerator cylinder(1.0f, 2.0f, {}, 0, 2, 0);
    EXPECT_EQ(cylinder.heightSegments, 1u);
    EXPECT_EQ(cylinder.radialSegments, 3u);
    EXPECT_EQ(cylinder.capRings, 1u);
    EXPECT_EQ(cylinder.metersPerUnit, 1.0);
}

TEST(PredefinedSceneGeneratorTest, ScenesCarryTheirUdimFlag)
{
    Scene scene;
    EXPECT_FALSE(scene.isUdim());
    scene.setUdim(true);
    EXPECT_TRUE(scene.isUdim());
}
