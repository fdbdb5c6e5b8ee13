/*
 * Checks helpers that work on scene paths: moving a path from one root to another, appending below
 * a root, testing ancestry, cleaning identifiers and choosing an asset path. Most cases are plain
 * values in and out; a stage is needed just where a prim serves as the new root. Much of the
 * weight lies on the edges, such as empty, relative and root paths.
 */
#include "scene/usdtools/PathUtils.h"

#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace Ptv::USDTools;
using UsdFixture::path;

namespace {

TEST(PathUtilsTest, Rerooting)
{
    const SdfPath oldRoot = path("/Root");
    const SdfPath newRoot = path("/Scene/Child");
    EXPECT_EQ(rerootPath(oldRoot, newRoot, path("/Root/Geom/Mesh")), path("/Scene/Child/Geom/Mesh"));
    // The roots keep the argument order of the forward call; the function itself reverses the
    // direction.
    EXPECT_EQ(rerootPathBack(oldRoot, newRoot, path("/Scene/Child/Geom/Mesh")), path("/Root/Geom/Mesh"));
    EXPECT_EQ(rerootPath(oldRoot, newRoot, oldRoot), newRoot);
    // An empty new root stands for the stage root, so /Root/A loses its first element.
    EXPECT_EQ(remapPath(path("/Root/A"), oldRoot, SdfPath()), path("/A"));

    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdPrim scene = stage->DefinePrim(path("/Scene"));
    EXPECT_EQ(rerootPathOntoPrim(path("/World"), scene, path("/World/Cam")), path("/Scene/Cam"));
    EXPECT_EQ(rerootPathFromPrim(path("/root"), scene, path("/Scene/Geo/Body")), path("/root/Geo/Body"));
    // An invalid prim leaves the path unchanged.
    EXPECT_EQ(rerootPathOntoPrim(path("/World"), UsdPrim(), path("/World/Cam")), path("/World/Cam"));
}

TEST(PathUtilsTest, AppendingBelowARoot)
{
    const SdfPath base = path("/Scene/Ref");
    // The first element of the appended path gives way to the base: /World/Geom/Mesh contributes
    // Geom/Mesh.
    EXPECT_EQ(appendPathBelowRoot(base, path("/World/Geom/Mesh")), path("/Scene/Ref/Geom/Mesh"));
    // With a single element there is nothing below it to append, so the name itself is kept.
    EXPECT_EQ(appendPathBelowRoot(base, path("/World")), path("/Scene/Ref/World"));
    EXPECT_EQ(appendPathBelowRoot(base, path("Mesh")), path("/Scene/Ref/Mesh"));
    EXPECT_EQ(appendChildPath(base, std::string("Child")), path("/Scene/Ref/Child"));
    // The space makes the name an invalid identifier, and the result is an empty path.
    EXPECT_TRUE(appendChildPath(base, std::string("bad name")).IsEmpty());
}

TEST(PathUtilsTest, DescendantsByText)
{
    struct Case
    {
        const char* path;
        const char* ancestor;
        bool descendant;
        bool sameOrDescendant;
    };
    for (const Case& c : std::vector<Case>{{"/A/B", "/A", true, true},
                                           {"/A", "/A", false, true},
                                           {"/AB", "/A", false, false},
                                           {"/A.attr", "/A", false, false},
                                           {"/A", "/", false, false},
                                           {"", "/A", false, false},
                                           {"/A", "", false, false}}) {
        EXPECT_EQ(isDescendantPath(path(c.path), path(c.ancestor)), c.descendant) << c.path << " " << c.ancestor;
        EXPECT_EQ(isSameOrDescendantPath(path(c.path), path(c.ancestor)), c.sameOrDescendant)
            << c.path << " " << c.ancestor;
    }
}

TEST(PathUtilsTest, IdentifiersTestBytesAsUnsignedValues)
{
    EXPECT_EQ(makeValidIdentifier("my mesh-01"), "my_mesh_01");
    EXPECT_EQ(makeValidIdentifier("a.b"), "a_b");
    // A leading digit passes through unchanged, while isValidIdentifier rejects it below.
    EXPECT_EQ(makeValidIdentifier("9lives"), "9lives");
    // The accented letter takes two bytes in UTF-8, and each byte becomes one underscore.
    EXPECT_EQ(makeValidIdentifier("caf\xc3\xa9"), "caf__");
    EXPECT_EQ(makeValidIdentifier(std::string("\xff\x80z", 3)), "__z");
    EXPECT_FALSE(isValidIdentifier("9lives"));
    EXPECT_TRUE(isValidIdentifier("_9lives"));
}

// The walk leaves out the path itself and ends with the root.
TEST(PathUtilsTest, AncestorsNearestFirst)
{
    std::vector<std::string> seen;
    const auto record = [&seen](const SdfPath& ancestor) { seen.push_back(ancestor.GetString()); };
    forAllAncestorPaths(path("/A/B/C"), record);
    EXPECT_EQ(seen, (std::vector<std::string>{"/A/B", "/A", "/"}));
    seen.clear();
    forAllAncestorPaths(path("/A"), record);
    EXPECT_EQ(seen, (std::vector<std::string>{"/"}));
    seen.clear();
    // An empty path, the root and a relative path have no ancestors to visit.
    for (const SdfPath& none : {SdfPath(), SdfPath::AbsoluteRootPath(), path("A/B")})
        forAllAncestorPaths(none, record);
    EXPECT_TRUE(seen.empty());
}

TEST(PathUtilsTest, ResolvedAssetPaths)
{
    EXPECT_EQ(getResolvedAssetPath(SdfAssetPath("tex.png", "/abs/tex.png")), "/abs/tex.png");
    // Without a resolved path the authored one is returned.
    EXPECT_EQ(getResolvedAssetPath(SdfAssetPath("tex.png")), "tex.png");
}

} // namespace
