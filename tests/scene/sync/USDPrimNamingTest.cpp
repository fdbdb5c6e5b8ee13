/*
 * Checks how new prims get their paths and how prims are removed or moved under another root. A
 * requested name is turned into a valid identifier and given the smallest free counter, where
 * prims on the stage, their predefined flag, claims and a test passed by the caller decide what is
 * free. USDPrimPathNames adds the claims, which reserve a path before a prim exists there. The
 * removal tests fix which ancestors go along and which requests are refused. The last test
 * compares the counters with a plain search over many random edits.
 */
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDPrimPathNames.h"
#include "scene/usdtools/CustomData.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdShadeShader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

TEST(USDPrimNamingTest, UniquePrimPathsCountFromZeroAndReusePredefinedPrims)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->DefinePrim(path("/root"));
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Box"), path("/root/Box_0"));
    stage->DefinePrim(path("/root/Box_0"));
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Box"), path("/root/Box_1"));
    Ptv::USDTools::setPredefined(stage->GetPrimAtPath(path("/root/Box_0")));
    // Box_1 is free as well, but the predefined Box_0 counts as free again and has the lower
    // counter.
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Box"), path("/root/Box_0"));
    // Characters an identifier cannot hold become underscores, and a leading digit gets one put in
    // front: "2 box.a" turns into _2_box_a before the counter is added.
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "2 box.a"), path("/root/_2_box_a_0"));
}

TEST(USDPrimNamingTest, RepeatedNamesStillFindTheSmallestFreeCounter)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->DefinePrim(path("/root"));
    for (int i = 0; i < 5; ++i) {
        const SdfPath next = makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp");
        EXPECT_EQ(next, path("/root/Lamp_" + std::to_string(i)));
        // The prim has to exist before the next request, which would otherwise return the same
        // path again.
        stage->DefinePrim(next);
    }
    // A name asked for but not used is handed out again.
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp"), path("/root/Lamp_5"));
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp"), path("/root/Lamp_5"));
    // A lower prim removed, or marked predefined, is free again.
    stage->RemovePrim(path("/root/Lamp_3"));
    // Counters 0, 1, 2 and 4 are in use. Going on from the last counter handed out would give 5
    // and miss this gap.
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp"), path("/root/Lamp_3"));
    stage->DefinePrim(path("/root/Lamp_3"));
    Ptv::USDTools::setPredefined(stage->GetPrimAtPath(path("/root/Lamp_1")));
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp"), path("/root/Lamp_1"));
    // The parent removed and made again: everything is free.
    stage->RemovePrim(path("/root"));
    stage->DefinePrim(path("/root"));
    // The new parent has the same path as the old one, so nothing remembered about the old
    // children may count here.
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp"), path("/root/Lamp_0"));
    // What only a caller's test takes stays free for the next caller.
    const auto takesTheFirstTwo = [](const SdfPath& candidate) {
        return candidate == path("/root/Lamp_0") || candidate == path("/root/Lamp_1");
    };
    // The test returns true for a path that is taken, so counters 0 and 1 are skipped.
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp", takesTheFirstTwo), path("/root/Lamp_2"));
    EXPECT_EQ(makeUniqueUSDPrimPath(*stage, path("/root"), "Lamp"), path("/root/Lamp_0"));
    // Another stage keeps its own counters.
    UsdStageRefPtr other = UsdFixture::stage();
    EXPECT_EQ(makeUniqueUSDPrimPath(*other, path("/root"), "Lamp"), path("/root/Lamp_0"));
}

TEST(USDPrimNamingTest, ClaimedNamesStayTakenUntilReleased)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    auto names = std::make_unique<USDPrimPathNames>(stage);
    EXPECT_EQ(names->claim(path("/root"), "Cam"), path("/root/Cam_0"));
    // No prim was defined at Cam_0; the claim alone keeps it taken.
    EXPECT_EQ(names->claim(path("/root"), "Cam"), path("/root/Cam_1"));
    stage->DefinePrim(path("/root/Cam_2"));
    EXPECT_EQ(names->claim(path("/root"), "Cam"), path("/root/Cam_3"));
    // find() reserves nothing. 0, 1 and 3 are claimed and 2 is on the stage, which leaves 4.
    EXPECT_EQ(names->find(path("/root"), "Cam"), path("/root/Cam_4"));
    names->release(path("/root/Cam_1"));
    EXPECT_EQ(names->claim(path("/root"), "Cam"), path("/root/Cam_1"));
    // The stage gone, claims still count; nothing reaches back into it.
    stage.Reset();
    // The prim Cam_2 went with its stage, while the claims on 0, 1 and 3 remain, so 2 is the
    // smallest free counter. This needs the names object not to keep the stage alive.
    EXPECT_EQ(names->claim(path("/root"), "Cam"), path("/root/Cam_2"));
}

TEST(USDPrimNamingTest, UniqueChildPathsAppendTheCounterToTheName)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdShadeShader shader = UsdShadeShader::Define(stage, path("/Mat/Shader"));
    const TfToken name("Transform2d");
    // Here the first path is the bare name, and a counter without underscore follows only once
    // that is taken. makeUniqueUSDPrimPath() differs in both points.
    EXPECT_EQ(makeUniqueUSDChildPath(*stage, shader.GetPath(), name), path("/Mat/Shader/Transform2d"));
    stage->DefinePrim(path("/Mat/Shader/Transform2d"));
    EXPECT_EQ(makeUniqueUSDChildPath(*stage, shader.GetPath(), name), path("/Mat/Shader/Transform2d0"));
    // A missing parent or an empty name gives an empty path, which a caller has to check before
    // defining a prim.
    EXPECT_TRUE(makeUniqueUSDChildPath(*stage, path("/Missing"), name).IsEmpty());
    EXPECT_TRUE(makeUniqueUSDChildPath(*stage, shader.GetPath(), TfToken()).IsEmpty());
}

TEST(USDPrimNamingTest, RemovalTakesTheAncestorsItEmptiesUpToTheDefaultPrim)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->SetDefaultPrim(stage->DefinePrim(path("/root")));
    // DefinePrim() also makes the ancestors a and b, which hold nothing but this chain.
    stage->DefinePrim(path("/root/a/b/c"));
    stage->DefinePrim(path("/root/keep"));
    // Once c is gone, b and then a are left without children and go too. The climb ends at /root.
    EXPECT_TRUE(removeUSDPrimAndEmptyParents(*stage, path("/root/a/b/c")));
    for (const char* removed : {"/root/a/b/c", "/root/a/b", "/root/a"})
        EXPECT_FALSE(stage->GetPrimAtPath(path(removed)).IsValid()) << removed;
    EXPECT_TRUE(stage->GetPrimAtPath(path("/root/keep")).IsValid());
    EXPECT_TRUE(stage->GetPrimAtPath(path("/root")).IsValid());

    // Now x is the only child, so it cannot be a remaining sibling that saves /root.
    stage->RemovePrim(path("/root/keep"));
    stage->DefinePrim(path("/root/x"));
    EXPECT_TRUE(removeUSDPrimAndEmptyParents(*stage, path("/root/x")));
    EXPECT_TRUE(stage->GetPrimAtPath(path("/root")).IsValid()); // the default prim stays though empty
}

TEST(USDPrimNamingTest, RefusedRemovalsChangeNothing)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->SetDefaultPrim(stage->DefinePrim(path("/root")));
    std::string before;
    stage->GetRootLayer()->ExportToString(&before);
    // In turn: the default prim, the pseudo-root, an empty path, and a path without a prim.
    for (const SdfPath& refused : {path("/root"), SdfPath::AbsoluteRootPath(), SdfPath(), path("/root/none")})
        EXPECT_FALSE(removeUSDPrimAndEmptyParents(*stage, refused)) << refused.GetString();
    std::string after;
    stage->GetRootLayer()->ExportToString(&after);
    // Comparing the exported text also catches edits that leave each prim valid.
    EXPECT_EQ(before, after);
}

TEST(USDPrimNamingTest, RebasedPathsLoseTheirRootPrim)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->SetDefaultPrim(stage->DefinePrim(path("/root")));
    stage->DefinePrim(path("/root/Mat"));
    stage->DefinePrim(path("/root/Other"));
    // The first element, Looks, is dropped and the rest is put under /root, so the prim removed is
    // /root/Mat.
    EXPECT_TRUE(removeRebasedUSDPrim(stage, path("/root"), path("/Looks/Mat")));
    EXPECT_FALSE(stage->GetPrimAtPath(path("/root/Mat")).IsValid());
    const UsdPrim over = overrideRebasedUSDPrim(stage, path("/root"), path("/Looks"));
    // A path of a single element keeps it: /Looks becomes /root/Looks.
    EXPECT_EQ(over.GetPath(), path("/root/Looks"));
    // Read from the layer's own spec, since the prim must be authored as an over and not as a
    // definition.
    EXPECT_EQ(stage->GetRootLayer()->GetPrimAtPath(path("/root/Looks"))->GetSpecifier(), SdfSpecifierOver);
    // Only the last element is kept; A and B are dropped.
    EXPECT_EQ(appendUSDPathName(path("/root"), path("/A/B/Name")), path("/root/Name"));
}

TEST(USDPrimNamingTest, HintedNamesMatchTheFirstFreeCounterThroughStageEdits)
{
    // Prims of one name defined, removed and marked predefined at random,
    // paths claimed and released, under both readings of predefined prims:
    // each name handed out is the first counter neither the stage nor a
    // claim takes, as a search from 0 finds it.
    for (const auto predefined : {USDPrimPathNames::PredefinedPrims::Free, USDPrimPathNames::PredefinedPrims::Taken}) {
        UsdStageRefPtr stage = UsdFixture::stage();
        stage->DefinePrim(path("/root"));
        auto names = std::make_unique<USDPrimPathNames>(stage, predefined);
        // The test's own account of the claims. firstFree() reads just this and the stage, so its
        // answer does not depend on the object under test.
        std::set<SdfPath> claims;
        const auto lamp = [](std::uint32_t counter) { return path("/root/Lamp_" + std::to_string(counter)); };
        const auto firstFree = [&] {
            for (std::uint32_t counter = 0;; ++counter) {
                const UsdPrim prim = stage->GetPrimAtPath(lamp(counter));
                // Under Taken a prim blocks its name whatever its flag; under Free a predefined
                // prim does not.
                const bool stageTakes = prim.IsValid()
                    && (predefined == USDPrimPathNames::PredefinedPrims::Taken || !Ptv::USDTools::isPredefined(prim));
                if (!stageTakes && !claims.contains(lamp(counter)))
                    return lamp(counter);
            }
        };
        // The fixed seed repeats the same steps in each run, so the step number in a failure leads
        // back to the same state.
        std::uint32_t seed = 31;
        const auto next = [&seed](std::uint32_t bound) {
            // Unsigned overflow wraps and is well defined. The result is taken from the upper bits
            // because the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % bound;
        };
        for (int step = 0; step < 1500; ++step) {
            // Only counters 0 to 13 are edited, so that prims, flags and claims often meet on one
            // path. A claim can still go higher once all of these are taken.
            const SdfPath some = lamp(next(14));
            switch (next(7)) {
            case 0:
            case 1:
                stage->DefinePrim(some);
                break;
            case 2:
                stage->RemovePrim(some);
                break;
            case 3:
                Ptv::USDTools::setPredefined(stage->GetPrimAtPath(some));
                break;
            case 4: {
                // Worked out before the claim is entered below, or the search would skip the very
                // path it should predict.
                const SdfPath expected = firstFree();
                ASSERT_EQ(names->claim(path("/root"), "Lamp"), expected) << "step " << step;
                claims.insert(expected);
                break;
            }
            case 5:
                // Released only if the test holds the claim, which keeps both accounts equal.
                if (claims.erase(some))
                    names->release(some);
                break;
            default:
                // Nothing is entered in claims here, so a find() that reserved its result would
                // show up as a mismatch in a later step.
                ASSERT_EQ(names->find(path("/root"), "Lamp"), firstFree()) << "step " << step;
                break;
            }
        }
    }
}

} // namespace
