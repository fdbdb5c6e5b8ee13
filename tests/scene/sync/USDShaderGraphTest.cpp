/*
 * Builds small shader networks on a USD stage and checks how the graph functions walk, delete,
 * copy, duplicate, define and resolve them. A test starts from a fixture holding one material with
 * a preview surface, adds nodes and connections with the fixture's helpers, then calls the
 * function under test. Results are read back from the stage itself: the prims that exist, the
 * order in which a walk meets shaders, and the source an input is connected to. Since googletest
 * constructs a new fixture for each test, edits to one graph do not reach the next test. Sharing
 * and cycles are the recurring hard cases, because a network is a graph and not a tree.
 */
#include "scene/sync/USDShaderGraph.h"

#include "scene/sync/USDShaderInputs.h"
#include "scene/sync/USDTextureNetwork.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/UsdImagingTokens.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdShadeMaterial.h"

#include <gtest/gtest.h>

#include <map>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

const TfToken result("result");
const TfToken rgb("rgb");

// Supplies the stage, the material and the surface that the tests extend, with helpers to build a
// graph and to list what is left of it.
class USDShaderGraphTest : public ::testing::Test
{
protected:
    // The default id stands for a shader that is neither a texture nor a reader. Define also
    // creates missing ancestors, so "/Other/Surface" needs no earlier "/Other".
    UsdShadeShader node(const std::string& at, const TfToken& id = TfToken("Mix")) const
    {
        const UsdShadeShader shader = UsdShadeShader::Define(stage, path(at));
        shader.CreateIdAttr(VtValue(id));
        return shader;
    }
    /// Connects the input (created as float3) to the shader's output.
    static void feed(const UsdShadeShader& consumer, const char* input, const UsdShadeShader& producer,
                     const TfToken& output = result)
    {
        // The producer's output need not be declared first: connecting by name authors it when it
        // is absent. That is why the tests can name any output, such as "r" or "out", on a bare
        // node.
        consumer.CreateInput(TfToken(input), SdfValueTypeNames->Float3)
            .ConnectToSource(producer.ConnectableAPI(), output, UsdShadeAttributeType::Output);
    }
    // Returns the names in the order of the walk. The starting shader is listed only when a cycle
    // leads back to it.
    static std::vector<std::string> visitNames(const UsdShadeShader& shader, const char* input)
    {
        std::vector<std::string> names;
        forAllUpstreamUSDShadeShaders(shader, TfToken(input),
                                      [&names](const UsdShadeShader& visited, const UsdShadeConnectionSourceInfo&) {
                                          // Returning true keeps the walk going; false would end
                                          // it early and shorten the list.
                                          names.push_back(visited.GetPrim().GetName().GetString());
                                          return true;
                                      });
        return names;
    }
    bool exists(const std::string& at) const { return stage->GetPrimAtPath(path(at)).IsValid(); }
    /// Paths of the prims below the one at `at`, by name.
    std::map<std::string, SdfPath> primsBelow(const std::string& at) const
    {
        // Keyed by name alone, so two prims of one name under different parents share a single
        // entry. Callers need this lookup because copies nest below each other and their full
        // paths depend on the route taken.
        std::map<std::string, SdfPath> below;
        for (const UsdPrim& prim : UsdPrimRange(stage->GetPrimAtPath(path(at)))) {
            // UsdPrimRange starts with the root prim itself, which is not below itself and is
            // skipped.
            if (prim.GetPath() != path(at))
                below[prim.GetName().GetString()] = prim.GetPath();
        }
        return below;
    }

    // The order of these three members matters: initialisers run in declaration order, and both
    // the material and the surface are defined on the stage.
    UsdStageRefPtr stage = UsdFixture::stage();
    UsdShadeMaterial material = UsdShadeMaterial::Define(stage, path("/Mat"));
    UsdShadeShader surface = node("/Mat/Surface", UsdImagingTokens->UsdPreviewSurface);
};

// Mix reads TexA through "a" and "c" and TexB through "b", and both textures read Reader. Depth
// first gives Mix, TexA, Reader, TexB: Reader is not repeated below TexB, nor TexA for "c".
TEST_F(USDShaderGraphTest, WalksVisitEveryShaderOnceDepthFirst)
{
    const UsdShadeShader reader = node("/Mat/Reader", UsdImagingTokens->UsdPrimvarReader_float2);
    const UsdShadeShader textureA = node("/Mat/TexA", UsdImagingTokens->UsdUVTexture);
    const UsdShadeShader textureB = node("/Mat/TexB", UsdImagingTokens->UsdUVTexture);
    const UsdShadeShader mix = node("/Mat/Mix");
    feed(surface, "diffuseColor", mix);
    feed(mix, "a", textureA, rgb);
    feed(mix, "b", textureB, rgb);
    feed(mix, "c", textureA, rgb);
    feed(textureA, "st", reader);
    feed(textureB, "st", reader);

    EXPECT_EQ(visitNames(surface, "diffuseColor"), (std::vector<std::string>{"Mix", "TexA", "Reader", "TexB"}));
    // The same walk reduced to its textures: Mix and Reader drop out, and TexA still appears once
    // although two inputs read it.
    const std::vector<UsdShadeShader> textures = findUVTextureUSDShadeShaders(surface.GetInput(TfToken("diffuseColor")));
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].GetPath(), textureA.GetPath());
    EXPECT_EQ(textures[1].GetPath(), textureB.GetPath());

    // The visitor sees the connection that reached the shader first.
    std::map<std::string, std::string> reachedThrough;
    forAllUpstreamUSDShadeShaders(surface, TfToken("diffuseColor"),
                                  [&](const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo& source) {
                                      reachedThrough[shader.GetPrim().GetName().GetString()] =
                                          source.sourceName.GetString();
                                      return true;
                                  });
    EXPECT_EQ(reachedThrough["TexA"], "rgb");
    EXPECT_EQ(reachedThrough["Reader"], "result");

    // A visitor that returns false stops the walk and makes it return false. Here the first call
    // yields 1 < 2 and continues, the second yields 2 < 2 and stops, so two of the four shaders
    // are visited.
    int visits = 0;
    EXPECT_FALSE(forAllUpstreamUSDShadeShaders(
        surface, TfToken("diffuseColor"),
        [&visits](const UsdShadeShader&, const UsdShadeConnectionSourceInfo&) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
    // An input that does not exist and an empty visitor are both answered with false, not with an
    // error.
    EXPECT_FALSE(forAllUpstreamUSDShadeShaders(surface, TfToken("noSuchInput"),
                                               [](const UsdShadeShader&, const UsdShadeConnectionSourceInfo&) { return true; }));
    EXPECT_FALSE(forAllUpstreamUSDShadeShaders(surface, TfToken("diffuseColor"), USDShaderVisitor()));

    // An input with only a value has nothing upstream, so the texture list is empty, as it is for
    // an invalid input.
    surface.CreateInput(TfToken("roughness"), SdfValueTypeNames->Float).Set(0.5f);
    EXPECT_TRUE(findUVTextureUSDShadeShaders(surface.GetInput(TfToken("roughness"))).empty());
    EXPECT_TRUE(findUVTextureUSDShadeShaders(UsdShadeInput()).empty());
}

// A and B feed each other and B also reads the surface. The surface is visited like any other
// shader once B leads to it; its own input then points to A, already seen, and the walk ends.
TEST_F(USDShaderGraphTest, WalksEndOnCycles)
{
    const UsdShadeShader a = node("/Mat/A");
    const UsdShadeShader b = node("/Mat/B");
    feed(surface, "diffuseColor", a);
    feed(a, "in", b);
    feed(b, "in", a);
    feed(b, "back", surface, TfToken("out"));
    EXPECT_EQ(visitNames(surface, "diffuseColor"), (std::vector<std::string>{"A", "B", "Surface"}));
}

TEST_F(USDShaderGraphTest, DeletingAnInputGraphRemovesWhatOnlyItUses)
{
    // Creates a chain of helper shaders below the surface, named after the input, for example
    // "/Mat/Surface/diffuseColor_Transform2d". Asserting that one exists keeps the later checks
    // for absence from passing on a chain that was never built.
    ASSERT_TRUE(setUSDTextureShaderInput(surface, TfToken("diffuseColor"), std::nullopt,
                                         {rgb, SdfValueTypeNames->Float3}, GfVec2f(2, 2)));
    const std::string base = "/Mat/Surface/diffuseColor_";
    ASSERT_TRUE(exists(base + "Transform2d"));
    EXPECT_TRUE(deleteUSDShadeShaderInputGraph(surface, TfToken("diffuseColor")));
    for (const char* removed : {"PrimvarReader", "Transform2d", "UVTexture"})
        EXPECT_FALSE(exists(base + removed)) << removed;
    // Deletion removes the connection and the upstream prims, but the input itself stays defined.
    EXPECT_TRUE(surface.GetInput(TfToken("diffuseColor")).IsDefined());
    EXPECT_FALSE(surface.GetInput(TfToken("diffuseColor")).HasConnectedSource());
    EXPECT_TRUE(exists("/Mat/Surface"));

    // An unconnected input counts as success and keeps its value of 0.5; only the missing input
    // gives false.
    surface.CreateInput(TfToken("roughness"), SdfValueTypeNames->Float).Set(0.5f);
    EXPECT_TRUE(deleteUSDShadeShaderInputGraph(surface, TfToken("roughness")));
    EXPECT_EQ(getUSDShadeShaderInputValue(surface, TfToken("roughness"))->Get<float>(), 0.5f);
    EXPECT_FALSE(deleteUSDShadeShaderInputGraph(surface, TfToken("noSuchInput")));
}

// The order of the four deletions is part of the test, because each one changes which consumers
// remain for the next.
TEST_F(USDShaderGraphTest, DeletingAnInputGraphKeepsShadersOthersConsume)
{
    // One texture feeds two inputs; a second texture shares the first's
    // reader; the material's own output reads a third shader.
    const UsdShadeShader reader = node("/Mat/Reader", UsdImagingTokens->UsdPrimvarReader_float2);
    const UsdShadeShader shared = node("/Mat/Shared", UsdImagingTokens->UsdUVTexture);
    const UsdShadeShader own = node("/Mat/Own", UsdImagingTokens->UsdUVTexture);
    const UsdShadeShader displacement = node("/Mat/Displacement");
    feed(shared, "st", reader);
    feed(own, "st", reader);
    feed(surface, "diffuseColor", shared, rgb);
    feed(surface, "roughness", shared, TfToken("r"));
    feed(surface, "emissiveColor", own, rgb);
    feed(surface, "specularColor", displacement);
    // This consumer is an output of the material, not an input of a shader, so a search for other
    // users must look at both kinds.
    material.CreateOutput(TfToken("displacement"), SdfValueTypeNames->Token)
        .ConnectToSource(displacement.ConnectableAPI(), result);

    // Shared still feeds "roughness", so it survives, and so does Reader, which Shared needs.
    EXPECT_TRUE(deleteUSDShadeShaderInputGraph(surface, TfToken("diffuseColor")));
    EXPECT_TRUE(exists("/Mat/Shared"));
    EXPECT_TRUE(exists("/Mat/Reader"));
    EXPECT_FALSE(surface.GetInput(TfToken("diffuseColor")).HasConnectedSource());
    EXPECT_EQ(findUVTextureUSDShadeShaders(surface.GetInput(TfToken("roughness"))).size(), 1u);

    EXPECT_TRUE(deleteUSDShadeShaderInputGraph(surface, TfToken("emissiveColor")));
    EXPECT_FALSE(exists("/Mat/Own"));
    EXPECT_TRUE(exists("/Mat/Reader")); // still read by the shared texture

    // No shader input reads Displacement after this call; the material's output alone keeps it.
    EXPECT_TRUE(deleteUSDShadeShaderInputGraph(surface, TfToken("specularColor")));
    EXPECT_TRUE(exists("/Mat/Displacement"));

    // This was the last use of Shared. With Own already gone, removing Shared also leaves Reader
    // without a consumer, so both disappear.
    EXPECT_TRUE(deleteUSDShadeShaderInputGraph(surface, TfToken("roughness")));
    EXPECT_FALSE(exists("/Mat/Shared"));
    EXPECT_FALSE(exists("/Mat/Reader"));
}

// A reads the surface whose input is being cleared, so the surface is upstream of itself. A goes,
// but the shader that owns the input must not be deleted along with its graph.
TEST_F(USDShaderGraphTest, DeletingAGraphThatLoopsBackKeepsTheConsumer)
{
    const UsdShadeShader a = node("/Mat/A");
    feed(surface, "diffuseColor", a);
    feed(a, "in", surface, TfToken("out"));
    EXPECT_TRUE(deleteUSDShadeShaderInputGraph(surface, TfToken("diffuseColor")));
    EXPECT_FALSE(exists("/Mat/A"));
    EXPECT_TRUE(exists("/Mat/Surface"));
}

TEST_F(USDShaderGraphTest, InputsAreCopiedWithTheirUpstreamGraph)
{
    const UsdShadeShader reader = node("/Mat/Reader", UsdImagingTokens->UsdPrimvarReader_float2);
    const UsdShadeShader texture = node("/Mat/Texture", UsdImagingTokens->UsdUVTexture);
    texture.CreateInput(TfToken("scale"), SdfValueTypeNames->Float4).Set(GfVec4f(2, 2, 2, 1));
    reader.CreateInput(TfToken("varname"), SdfValueTypeNames->Token).Set(TfToken("st"));
    feed(texture, "st", reader);
    // The input carries a value and a connection at once, so the copy can be checked for both.
    const UsdShadeInput source = surface.CreateInput(TfToken("diffuseColor"), SdfValueTypeNames->Color3f);
    source.Set(GfVec3f(0.5f, 0.5f, 0.5f));
    source.ConnectToSource(texture.ConnectableAPI(), rgb, UsdShadeAttributeType::Output);

    const UsdShadeShader destination = node("/Other/Surface", UsdImagingTokens->UsdPreviewSurface);
    // The destination input already exists with another type and value. The copy has to replace
    // both: Float becomes Color3f and 1.0 becomes the grey of the source.
    destination.CreateInput(TfToken("baseColor"), SdfValueTypeNames->Float).Set(1.0f);
    ASSERT_TRUE(copyUSDShadeShaderInput(surface, TfToken("diffuseColor"), destination, TfToken("baseColor")));

    const UsdShadeInput copied = destination.GetInput(TfToken("baseColor"));
    EXPECT_EQ(copied.GetTypeName(), SdfValueTypeNames->Color3f);
    EXPECT_EQ(getUSDShadeShaderInputValue(destination, TfToken("baseColor"))->Get<GfVec3f>(), GfVec3f(0.5f, 0.5f, 0.5f));
    const std::vector<UsdShadeShader> textures = findUVTextureUSDShadeShaders(copied);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].GetPath(), path("/Other/Surface/Texture"));
    EXPECT_EQ(getUSDUVTextureScale(textures[0]), GfVec4f(2, 2, 2, 1));
    EXPECT_EQ(visitNames(destination, "baseColor"), (std::vector<std::string>{"Texture", "Reader"}));
    // Upstream copies are made under the copy they feed.
    const UsdShadeShader readerCopy = UsdShadeShader::Get(stage, path("/Other/Surface/Texture/Reader"));
    ASSERT_TRUE(readerCopy.GetPrim().IsValid());
    EXPECT_EQ(getUSDShadeShaderInputValue(readerCopy, TfToken("varname"))->Get<TfToken>(), TfToken("st"));
    // The source side is untouched.
    EXPECT_EQ(visitNames(surface, "diffuseColor"), (std::vector<std::string>{"Texture", "Reader"}));

    // A missing source input and an invalid source shader both make the copy return false.
    EXPECT_FALSE(copyUSDShadeShaderInput(surface, TfToken("noSuchInput"), destination, TfToken("x")));
    EXPECT_FALSE(copyUSDShadeShaderInput(UsdShadeShader(), TfToken("diffuseColor"), destination, TfToken("x")));
}

// Here the target input is declared beforehand and handed in, and its type wins: the Int 3 arrives
// as the Float 3.0. The copy by input name in the previous test takes the source's type instead.
TEST_F(USDShaderGraphTest, ValuesAreCastToTheDestinationType)
{
    const UsdShadeShader source = node("/Mat/Source");
    source.CreateInput(TfToken("count"), SdfValueTypeNames->Int).Set(3);
    const UsdShadeShader destination = node("/Mat/Destination");
    const UsdShadeInput target = destination.CreateInput(TfToken("count"), SdfValueTypeNames->Float);
    USDShaderCopyMap copies;
    EXPECT_TRUE(copyUSDShadeInputGraph(source, source.GetInput(TfToken("count")), destination, target, copies));
    EXPECT_EQ(getUSDShadeShaderInputValue(destination, TfToken("count"))->Get<float>(), 3.0f);
}

// The copied loop must close on itself: the copy of B reads the copy of A, neither the original A
// nor a second copy of it.
TEST_F(USDShaderGraphTest, CopiesEndOnCycles)
{
    const UsdShadeShader a = node("/Mat/A");
    const UsdShadeShader b = node("/Mat/B");
    feed(surface, "diffuseColor", a);
    feed(a, "in", b);
    feed(b, "in", a);
    const UsdShadeShader destination = node("/Other/Surface");
    ASSERT_TRUE(copyUSDShadeShaderInput(surface, TfToken("diffuseColor"), destination, TfToken("diffuseColor")));
    EXPECT_EQ(visitNames(destination, "diffuseColor"), (std::vector<std::string>{"A", "B"}));
    const std::map<std::string, SdfPath> copies = primsBelow("/Other/Surface");
    ASSERT_EQ(copies.size(), 2u);
    const UsdShadeShader copyA = UsdShadeShader::Get(stage, copies.at("A"));
    const UsdShadeShader copyB = UsdShadeShader::Get(stage, copies.at("B"));
    ASSERT_EQ(copyB.GetInput(TfToken("in")).GetConnectedSources().size(), 1u);
    EXPECT_EQ(copyB.GetInput(TfToken("in")).GetConnectedSources()[0].source.GetPath(), copyA.GetPath());
    EXPECT_EQ(copyA.GetInput(TfToken("in")).GetConnectedSources()[0].source.GetPath(), copyB.GetPath());
}

// With two choices at each of 20 steps, a copy made per path would create about a million shaders.
// The test therefore finishes quickly only if shaders already copied are reused.
TEST_F(USDShaderGraphTest, CopiesOfDeepDiamondsCopyEachShaderOnce)
{
    // Layer i holds L<i> and R<i>, each fed by both shaders of layer i + 1:
    // 2^20 paths lead to the bottom layer.
    const int depth = 20;
    auto at = [](const char* side, int layer) { return "/Mat/" + std::string(side) + std::to_string(layer); };
    // Built from the bottom layer upwards, because each node looks up its two producers in layer +
    // 1, which must already exist.
    for (int layer = depth; layer >= 0; --layer) {
        for (const char* side : {"L", "R"}) {
            const UsdShadeShader shader = node(at(side, layer));
            if (layer == depth) {
                // The bottom layer has no producers; its value of 20 shows later that inputs at
                // the far end were copied too.
                shader.CreateInput(TfToken("seed"), SdfValueTypeNames->Float).Set(float(layer));
                continue;
            }
            feed(shader, "a", UsdShadeShader::Get(stage, path(at("L", layer + 1))));
            feed(shader, "b", UsdShadeShader::Get(stage, path(at("R", layer + 1))));
        }
    }
    feed(surface, "diffuseColor", UsdShadeShader::Get(stage, path(at("L", 0))));
    const UsdShadeShader destination = node("/Other/Surface");
    ASSERT_TRUE(copyUSDShadeShaderInput(surface, TfToken("diffuseColor"), destination, TfToken("diffuseColor")));
    const std::map<std::string, SdfPath> copies = primsBelow("/Other/Surface");
    // L0 plus L and R for layers 1 to 20 gives 2 * 20 + 1 = 41. R0 is not counted, as nothing
    // connects it to the surface. Equal names collapse in this map, so the loop below also
    // compares source paths: L1 and R1 must read the very same L2 and R2 prims.
    EXPECT_EQ(copies.size(), std::size_t(2 * depth + 1));
    const UsdShadeShader bottom = UsdShadeShader::Get(stage, copies.at("R" + std::to_string(depth)));
    EXPECT_EQ(getUSDShadeShaderInputValue(bottom, TfToken("seed"))->Get<float>(), float(depth));
    // Both copies of a layer are fed by the two copies of the next one.
    for (const char* side : {"L1", "R1"}) {
        const UsdShadeShader copy = UsdShadeShader::Get(stage, copies.at(side));
        ASSERT_EQ(copy.GetInput(TfToken("a")).GetConnectedSources().size(), 1u) << side;
        EXPECT_EQ(copy.GetInput(TfToken("a")).GetConnectedSources()[0].source.GetPath(), copies.at("L2")) << side;
        EXPECT_EQ(copy.GetInput(TfToken("b")).GetConnectedSources()[0].source.GetPath(), copies.at("R2")) << side;
    }
}

TEST_F(USDShaderGraphTest, ShadersAreDuplicatedAndDefined)
{
    const UsdShadeShader texture = node("/Mat/Texture", UsdImagingTokens->UsdUVTexture);
    texture.CreateInput(TfToken("scale"), SdfValueTypeNames->Float4).Set(GfVec4f(2, 2, 2, 1));
    feed(texture, "st", node("/Mat/Reader", UsdImagingTokens->UsdPrimvarReader_float2));
    const UsdPrim parent = stage->DefinePrim(path("/Copies"));

    // Duplicating copies the id and the input values but leaves connections behind, so "st" on the
    // copy has no source. A name already taken under the parent gets a number: Texture, then
    // Texture0.
    const std::optional<UsdShadeShader> first = duplicateUSDShader(texture, parent);
    const std::optional<UsdShadeShader> second = duplicateUSDShader(texture, parent);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetPath(), path("/Copies/Texture"));
    EXPECT_EQ(second->GetPath(), path("/Copies/Texture0"));
    EXPECT_TRUE(isUSDUVTextureShader(*first));
    EXPECT_EQ(getUSDUVTextureScale(*first), GfVec4f(2, 2, 2, 1));
    EXPECT_FALSE(first->GetInput(TfToken("st")).HasConnectedSource());
    // An invalid parent or an invalid shader yields an empty optional.
    EXPECT_FALSE(duplicateUSDShader(texture, stage->GetPrimAtPath(path("/Missing"))));
    EXPECT_FALSE(duplicateUSDShader(UsdShadeShader(), parent));

    // Defining replaces what was at the path and copies the inputs with
    // their networks.
    stage->DefinePrim(path("/Defined/Texture/Old"));
    const std::optional<UsdShadeShader> defined = defineUSDShader(texture, stage, path("/Defined/Texture"));
    ASSERT_TRUE(defined);
    EXPECT_FALSE(exists("/Defined/Texture/Old"));
    EXPECT_TRUE(isUSDUVTextureShader(*defined));
    EXPECT_EQ(getUSDUVTextureScale(*defined), GfVec4f(2, 2, 2, 1));
    // Unlike a duplicate, a defined shader brings its upstream network with it, so Reader is found
    // behind "st".
    EXPECT_EQ(visitNames(*defined, "st"), std::vector<std::string>{"Reader"});

    // Without id nothing happens at the path.
    const UsdShadeShader anonymous = UsdShadeShader::Define(stage, path("/Mat/Anonymous"));
    stage->DefinePrim(path("/Kept/Child"));
    // The id is checked before the path is cleared; otherwise the refused call would already have
    // removed "/Kept/Child".
    EXPECT_FALSE(defineUSDShader(anonymous, stage, path("/Kept")));
    EXPECT_TRUE(exists("/Kept/Child"));
    EXPECT_FALSE(defineUSDShader(texture, stage, SdfPath()));
}

// The value is followed from the surface through the texture's file input to the material's
// "baseColor_file". The resolved attribute is that last one, where the asset path is authored, and
// the texture passed on the way is reported beside it.
TEST_F(USDShaderGraphTest, InputValuesResolveThroughUVTextures)
{
    const UsdShadeInput materialFile = material.CreateInput(TfToken("baseColor_file"), SdfValueTypeNames->Asset);
    materialFile.Set(SdfAssetPath("wood.png"));
    const UsdShadeShader texture = node("/Mat/Texture", UsdImagingTokens->UsdUVTexture);
    ASSERT_TRUE(connectUSDUVTextureFile(texture, materialFile));
    feed(surface, "diffuseColor", texture, rgb);
    const std::optional<USDResolvedInputValue> resolved =
        resolveUSDShadeInputValue(surface.GetInput(TfToken("diffuseColor")));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->attribute, materialFile.GetAttr());
    ASSERT_TRUE(resolved->texture);
    EXPECT_EQ(resolved->texture->GetPath(), texture.GetPath());

    // A connection to a shader that is not a texture gives no result.
    feed(surface, "emissiveColor", node("/Mat/Mix"));
    EXPECT_FALSE(resolveUSDShadeInputValue(surface.GetInput(TfToken("emissiveColor"))));

    // An unconnected input with a value resolves to its own attribute and reports no texture.
    const UsdShadeInput plain = surface.CreateInput(TfToken("roughness"), SdfValueTypeNames->Float);
    plain.Set(0.5f);
    const std::optional<USDResolvedInputValue> own = resolveUSDShadeInputValue(plain);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->attribute, plain.GetAttr());
    EXPECT_FALSE(own->texture);

    EXPECT_FALSE(resolveUSDShadeInputValue(UsdShadeInput()));
    // An input with neither a value nor a connection resolves to nothing, just like an invalid
    // one.
    EXPECT_FALSE(resolveUSDShadeInputValue(surface.CreateInput(TfToken("metallic"), SdfValueTypeNames->Float)));
}

} // namespace
