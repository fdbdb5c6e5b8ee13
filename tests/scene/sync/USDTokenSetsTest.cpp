/*
 * Compares the token tables with literal lists and tests the shared access to a token set under
 * concurrent first use. The lists fix order, count and spelling, so adding, removing or moving a
 * token in a table needs the same change here. The concurrency test puts a counting type of its
 * own through USDTokenSetAccess, which leaves the real token sets out of it.
 */
#include "scene/sync/OSMInputTokens.h"
#include "scene/sync/USDMaterialTokens.h"
#include "scene/sync/USDPreviewSurfaceTokens.h"
#include "scene/sync/USDPrivateTokens.h"
#include "scene/sync/USDTokenSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

std::vector<std::string> textsOf(const std::vector<Ptv::Usd::TfToken>& tokens)
{
    std::vector<std::string> texts;
    for (const Ptv::Usd::TfToken& token : tokens)
        texts.push_back(token.GetString());
    return texts;
}

TEST(USDTokenSetsTest, EachSetListsItsTokensInTableOrder)
{
    EXPECT_EQ(textsOf(USDPrivateTokens->allTokens),
              (std::vector<std::string>{"bias", "orthographic", "perspective", "raw", "repeat", "scale", "sRGB",
                                        "surface", "wrapS", "wrapT"}));
    EXPECT_EQ(textsOf(USDMaterialTokens->allTokens),
              (std::vector<std::string>{"OstrelStandardMaterial", "OstrelStandardMaterial_4_0", "bgr", "bgra",
                                        "bitangentPrimvarName", "bitangents", "Camera", "fallback", "file",
                                        "frame_stPrimvarName", "Mesh", "PointInstancer", "r", "result", "rgb", "rgba",
                                        "shader", "sourceColorSpace", "st", "tangentPrimvarName", "tangents", "uv",
                                        "UVMap", "varname", "yUp"}));
    EXPECT_EQ(textsOf(USDPreviewSurfaceTokens->allTokens),
              (std::vector<std::string>{"clearcoat", "clearcoatRoughness", "diffuseColor", "displacement",
                                        "emissiveColor", "ior", "metallic", "normal", "occlusion", "opacity",
                                        "opacityThreshold", "roughness", "specularColor", "useSpecularWorkflow"}));
    const std::vector<std::string> osm = textsOf(OSMInputTokens->allTokens);
    // Fatal, since osm[20] below would read past the end of a shorter list.
    ASSERT_EQ(osm.size(), 40u);
    EXPECT_EQ(osm.front(), "absorptionColor");
    EXPECT_EQ(osm[20], "IOR");
    EXPECT_EQ(osm.back(), "volumeThicknessScale");
    // A set drops duplicates, so an unchanged size of 40 shows that no text occurs twice.
    EXPECT_EQ(std::set<std::string>(osm.begin(), osm.end()).size(), 40u);
    // Capitals sort before small letters in ASCII, so a plain comparison would want IOR ahead of
    // absorptionColor. Lowering both characters gives the order the table uses.
    EXPECT_TRUE(std::is_sorted(osm.begin(), osm.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    }));
}

TEST(USDTokenSetsTest, EachModelHasItsOwnIorWhileSharedNamesAreOneToken)
{
    // Tokens are equal when their text is, case included: IOR and ior differ, while metallic is
    // the same token from either set.
    EXPECT_NE(OSMInputTokens->IOR, USDPreviewSurfaceTokens->ior);
    EXPECT_EQ(OSMInputTokens->metallic, USDPreviewSurfaceTokens->metallic);
    EXPECT_EQ(OSMInputTokens->normal, USDPreviewSurfaceTokens->normal);
    EXPECT_EQ(OSMInputTokens->opacity, USDPreviewSurfaceTokens->opacity);
    EXPECT_EQ(OSMInputTokens->roughness, USDPreviewSurfaceTokens->roughness);
    EXPECT_EQ(USDMaterialTokens->st, Ptv::Usd::TfToken("st"));
}

/// A set that counts how many copies were made and freed.
struct CountedSet
{
    // Atomic because constructors and destructors may run on several threads at once.
    static std::atomic<int> made;
    static std::atomic<int> freed;
    CountedSet()
    {
        ++made;
        std::this_thread::yield(); // widens the window for a race
    }
    ~CountedSet() { ++freed; }
};
std::atomic<int> CountedSet::made{0};
std::atomic<int> CountedSet::freed{0};

TEST(USDTokenSetsTest, ConcurrentFirstUseLeavesOneInstance)
{
    constexpr int threadCount = 8;
    // Holds the threads back until all are started, so that their calls to get() fall close
    // together. Otherwise the first might be done before the last exists.
    std::atomic<bool> go{false};
    // Sized before the threads start, with one slot for each. No two threads write the same
    // element and the vector does not reallocate, so no lock is needed; join makes the writes
    // visible to the checks.
    std::vector<const CountedSet*> seen(threadCount, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // The index is copied because the loop goes on changing it. The rest is taken by
        // reference, which holds because the threads are joined before those locals go away.
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[static_cast<size_t>(i)] = USDTokenSetAccess<CountedSet>::get();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (const CountedSet* instance : seen)
        EXPECT_EQ(instance, seen.front());
    EXPECT_GE(CountedSet::made.load(), 1);
    // How many copies are made depends on timing, but one must remain: if 3 were made, 2 have to
    // be freed.
    EXPECT_EQ(CountedSet::made.load() - CountedSet::freed.load(), 1); // the losers' copies are freed
    EXPECT_EQ(USDTokenSetAccess<CountedSet>::get(), seen.front());
}

} // namespace
