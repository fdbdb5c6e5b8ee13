// The preparation pipeline on surface meshes: which steps run, what is
// logged and reported, which names come back and what unification keeps.

#include "scene/meshprocessing/RecordingProgress.h"
#include "scene/SceneLogRecorder.h"

#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/meshprocessing/MeshPreparation.h"

#include "platform/meshproc/MeshOperations.h"

#include <gtest/gtest.h>

#include <QSharedPointer>

#include <numeric>

using namespace Ptv::MeshProcessing;
using Ptv::MeshProc::AttributeElement;
using Ptv::MeshProc::AttributeId;
using Ptv::MeshProc::AttributeUsage;
using Ptv::MeshProc::SurfaceMesh32f;

namespace {

const std::string meshPath = "/World/Quad";

// One unit quad (or its two triangles) in the plane z = 0.
SurfaceMesh32f unitSquare(bool triangles)
{
    SurfaceMesh32f mesh;
    // The corners run counter-clockwise seen from +z, so the facet normal is (0, 0, 1). The two
    // triangles share the diagonal from 0 to 2.
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh.add_vertices(4, points);
    if (triangles) {
        mesh.add_triangle(0, 1, 2);
        mesh.add_triangle(0, 2, 3);
    } else {
        const uint32_t quad[] = {0, 1, 2, 3};
        mesh.add_polygon(quad);
    }
    return mesh;
}

// Each vertex's UV equals its x and y, so the tangent must come out as +x and the bitangent as +y.
AttributeId addUVs(SurfaceMesh32f& mesh, AttributeElement element = AttributeElement::Indexed)
{
    const std::vector<float> uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    if (element == AttributeElement::Vertex)
        return mesh.create_attribute<float>("primvars:st", element, AttributeUsage::UV, 2, uvs);
    // The values are listed by vertex, so each corner's index into them is simply its vertex
    // number. The facets must already exist, or there are no corners to index.
    const auto corners = mesh.get_corner_to_vertex();
    return mesh.create_attribute<float>("primvars:st", element, AttributeUsage::UV, 2, uvs,
                                        std::vector<uint32_t>(corners.begin(), corners.end()));
}

// Gives all corners one shared value, whose length sets the number of channels. The index list is
// sized from the present corners, so call it after the facets are added.
AttributeId addIndexed(SurfaceMesh32f& mesh, const std::string& name, AttributeUsage usage, std::vector<float> value)
{
    return mesh.create_attribute<float>(name, AttributeElement::Indexed, usage, value.size(), value,
                                        std::vector<uint32_t>(mesh.get_num_corners(), 0));
}

struct PipelineRun
{
    std::pair<std::string, std::string> names;
    QStringList log;
    QStringList progress;
};

// Runs the pipeline once with its own log and progress recorders and returns what they saw. By
// default cancellation is never requested; 0 requests it from the first check on.
PipelineRun runPipeline(SurfaceMesh32f& mesh, bool unify, bool force, int cancelAfterChecks = -1)
{
    // Must exist before the pipeline is called, or its lines would not be recorded.
    SceneLogRecorder log(Ptv::SceneGraph::getMeshProcessingLogCategory());
    QSharedPointer<RecordingProgress> progress(new RecordingProgress);
    progress->cancelAfterChecks = cancelAfterChecks;
    PipelineRun run;
    run.names = prepareLagrangeMesh(mesh, unify, force, progress, meshPath);
    run.log = log.lines();
    run.progress = progress->events;
    return run;
}

// Returns the stored values, not one per corner, so a value shared by all corners appears once.
// The attribute must be indexed; after unification it no longer is.
std::vector<float> valuesOf(const SurfaceMesh32f& mesh, const std::string& name)
{
    return mesh.get_indexed_attribute<float>(name).values().buffer();
}

TEST(MeshPreparationTest, TriangleMeshWithUVsAndNormalsGetsTangentsOnly)
{
    SurfaceMesh32f mesh = unitSquare(true);
    addUVs(mesh);
    addIndexed(mesh, "normals", AttributeUsage::Normal, {0, 0, 1});
    const PipelineRun run = runPipeline(mesh, false, false);
    EXPECT_EQ(run.names, (std::pair<std::string, std::string>("tangents", "bitangents")));
    EXPECT_TRUE(run.log.isEmpty()) << run.log.join("\n").toStdString();
    // No 0.4 or 0.6 entry: the mesh is already triangular and has normals, so those steps are
    // skipped without being reported.
    EXPECT_EQ(run.progress, (QStringList{"begin ", "0.1 Welding UVs and normals", "0.9 Computing tangents and bitangents",
                                         "end"}));
    // All six corners have the same tangent, and a single value is stored for them.
    EXPECT_EQ(valuesOf(mesh, "primvars:tangents"), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(valuesOf(mesh, "primvars:bitangents"), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(mesh.get_indexed_attribute<float>("primvars:tangents").get_usage(), AttributeUsage::Tangent);
}

TEST(MeshPreparationTest, QuadWithoutNormalsAndUVsIsTriangulatedAndGivenNormals)
{
    SurfaceMesh32f mesh = unitSquare(false);
    const PipelineRun run = runPipeline(mesh, true, false);
    // Without UVs there are no tangents, and both names come back empty.
    EXPECT_EQ(run.names, (std::pair<std::string, std::string>()));
    // The leading number separates the routine steps, marked 0, from the missing UVs, marked 1.
    // The run goes on to unification after that line.
    EXPECT_EQ(run.log, (QStringList{"0 Triangulating non-triangle mesh to prepare for render. " + QString::fromStdString(meshPath),
                                    "0 Computing indexed normals for mesh : " + QString::fromStdString(meshPath),
                                    "1 Cannot compute tangents and bitangents. No UVs found in mesh: "
                                        + QString::fromStdString(meshPath)}));
    EXPECT_EQ(run.progress, (QStringList{"begin ", "0.1 Welding UVs and normals", "0.4 Triangulating mesh",
                                         "0.6 Computing normals", "1 Unifying index buffer", "end"}));
    EXPECT_TRUE(mesh.is_triangle_mesh());
    EXPECT_EQ(mesh.get_num_facets(), 2u);
    ASSERT_TRUE(mesh.has_attribute("normals"));
    // Unification turned the computed corner normals into one normal per vertex.
    EXPECT_EQ(mesh.get_attribute<float>("normals").get_element_type(), AttributeElement::Vertex);
    // The helper attribute must not stay behind in the mesh.
    EXPECT_FALSE(mesh.has_attribute("@facet_normal"));
}

TEST(MeshPreparationTest, AllStepsReportTheirLabelsInOrder)
{
    SurfaceMesh32f mesh = unitSquare(false);
    // With a quad, UVs and no normals, none of the five steps has a reason to be skipped.
    addUVs(mesh, AttributeElement::Vertex);
    const PipelineRun run = runPipeline(mesh, true, false);
    EXPECT_EQ(run.progress, (QStringList{"begin ", "0.1 Welding UVs and normals", "0.4 Triangulating mesh",
                                         "0.6 Computing normals", "0.9 Computing tangents and bitangents",
                                         "1 Unifying index buffer", "end"}));
    EXPECT_EQ(run.names, (std::pair<std::string, std::string>("tangents", "bitangents")));
}

TEST(MeshPreparationTest, ExistingTangentsAreKeptUnlessForced)
{
    struct Case
    {
        std::string tangentName;
        std::string bitangentName;
        bool force;
        std::pair<std::string, std::string> expected;
        bool computed;
    };
    // Names come back without the primvars: prefix, whether or not the mesh's attribute had it. In
    // the last case the missing bitangent is computed under its default name, while the tangent
    // keeps its own.
    const std::vector<Case> cases = {
        {"primvars:myT", "primvars:myB", false, {"myT", "myB"}, false},
        {"myT", "myB", false, {"myT", "myB"}, false},
        {"primvars:myT", "primvars:myB", true, {"myT", "myB"}, true},
        {"primvars:myT", "", false, {"myT", "bitangents"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tangentName + " " + c.bitangentName + (c.force ? " forced" : ""));
        SurfaceMesh32f mesh = unitSquare(true);
        addUVs(mesh);
        addIndexed(mesh, "normals", AttributeUsage::Normal, {0, 0, 1});
        // Deliberately not the tangent this square would get, {1, 0, 0}, so a rewritten value can
        // be told from a kept one.
        addIndexed(mesh, c.tangentName, AttributeUsage::Tangent, {0, 0, 1});
        if (!c.bitangentName.empty())
            addIndexed(mesh, c.bitangentName, AttributeUsage::Bitangent, {0, 0, 1});
        const PipelineRun run = runPipeline(mesh, false, c.force);
        EXPECT_EQ(run.names, c.expected);
        // The step's label in the progress events is the evidence that the computation ran.
        EXPECT_EQ(run.progress.contains("0.9 Computing tangents and bitangents"), c.computed);
        // A forced pass rewrites the tangent; otherwise the existing one stays.
        EXPECT_EQ(valuesOf(mesh, c.tangentName), (c.force ? std::vector<float>{1, 0, 0} : std::vector<float>{0, 0, 1}));
        if (c.bitangentName.empty()) {
            EXPECT_TRUE(mesh.has_attribute("primvars:bitangents"));
        }
    }
}

TEST(MeshPreparationTest, PerVertexUVsAreWeldedIntoIndexedOnes)
{
    SurfaceMesh32f mesh = unitSquare(true);
    const AttributeId uv = addUVs(mesh, AttributeElement::Vertex);
    // Six corners of two floats each. The fifth and sixth repeat the first and third, which leaves
    // four distinct pairs after welding.
    const std::vector<float> twice = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1};
    mesh.create_attribute<float>("normals", AttributeElement::Corner, AttributeUsage::Normal, 2, twice);
    weldUVsAndNormals(mesh);
    // The id taken before welding still finds the attribute afterwards, although it is now
    // indexed.
    EXPECT_TRUE(mesh.is_attribute_indexed(uv));
    EXPECT_EQ(mesh.get_indexed_attribute<float>(uv).get_write_policy(),
              Ptv::MeshProc::AttributeWritePolicy::SilentCopy);
    EXPECT_EQ(mesh.get_indexed_attribute<float>(uv).indices().get_write_policy(),
              Ptv::MeshProc::AttributeWritePolicy::SilentCopy);
    // The corner normals hold 4 distinct values over 6 corners.
    EXPECT_EQ(mesh.get_indexed_attribute<float>("normals").values().get_num_elements(), 4u);
    // The pipeline welds as its first step, so it must also accept attributes that are indexed
    // already.
    const PipelineRun run = runPipeline(mesh, false, false);
    EXPECT_EQ(run.names.first, "tangents");
}

TEST(MeshPreparationTest, CancellationBeforeTheCallLeavesTheMesh)
{
    SurfaceMesh32f mesh = unitSquare(false);
    const AttributeId uv = addUVs(mesh, AttributeElement::Vertex);
    // With 0 the first check already asks for cancellation, before welding.
    const PipelineRun run = runPipeline(mesh, true, false, 0);
    EXPECT_EQ(run.names, (std::pair<std::string, std::string>()));
    // The step is still closed, so begin and end stay paired on the early exit.
    EXPECT_EQ(run.progress, (QStringList{"begin ", "end"}));
    EXPECT_TRUE(run.log.isEmpty());
    EXPECT_FALSE(mesh.is_triangle_mesh());
    EXPECT_FALSE(mesh.is_attribute_indexed(uv));

    // Cancelled at the normals: triangulated, but no normals.
    SurfaceMesh32f partial = unitSquare(false);
    // The checks before welding and before triangulation pass; the third, before the normals,
    // cancels. Work already done is not undone.
    const PipelineRun later = runPipeline(partial, true, false, 2);
    EXPECT_EQ(later.names, (std::pair<std::string, std::string>()));
    EXPECT_TRUE(partial.is_triangle_mesh());
    EXPECT_FALSE(partial.has_attribute("normals"));
}

TEST(MeshPreparationTest, UnificationKeepsTheFoundAndMadeAttributes)
{
    // Builds the same mesh for both runs, so any difference comes from the unify argument.
    const auto build = [] {
        SurfaceMesh32f mesh = unitSquare(false);
        addUVs(mesh, AttributeElement::Vertex);
        mesh.create_attribute<float>("primvars:uv2", AttributeElement::Corner, AttributeUsage::UV, 2);
        addIndexed(mesh, "primvars:displayColor", AttributeUsage::Color, {1, 0, 0});
        addIndexed(mesh, "primvars:otherColor", AttributeUsage::Color, {0, 1, 0});
        addIndexed(mesh, "primvars:displayOpacity", AttributeUsage::Scalar, {0.5f});
        addIndexed(mesh, "primvars:roughness", AttributeUsage::Scalar, {0.5f});
        // One entry for the one quad. Triangulation gives both triangles the quad's number, hence
        // {3, 3} below.
        const std::vector<int32_t> facet = {3};
        mesh.create_attribute<int32_t>("subsetID", AttributeElement::Facet, AttributeUsage::Vector, 1, facet);
        return mesh;
    };
    SurfaceMesh32f unified = build();
    runPipeline(unified, true, false);
    for (const char* kept : {"primvars:st", "primvars:uv2", "primvars:displayColor", "primvars:displayOpacity", "normals",
                             "primvars:tangents", "primvars:bitangents"}) {
        SCOPED_TRACE(kept);
        ASSERT_TRUE(unified.has_attribute(kept));
        EXPECT_EQ(unified.get_attribute_base(unified.get_attribute_id(kept)).get_element_type(),
                  AttributeElement::Vertex);
    }
    // otherColor has the usage of displayColor, and roughness that of displayOpacity, yet both are
    // dropped: the usage alone does not keep an attribute.
    EXPECT_FALSE(unified.has_attribute("primvars:otherColor"));
    EXPECT_FALSE(unified.has_attribute("primvars:roughness"));
    const auto subsets = unified.get_attribute<int32_t>("subsetID").get_all();
    EXPECT_EQ(std::vector<int32_t>(subsets.begin(), subsets.end()), (std::vector<int32_t>{3, 3}));

    SurfaceMesh32f indexed = build();
    runPipeline(indexed, false, false);
    // Without unification the other colour survives, and attributes keep their indexed form.
    EXPECT_TRUE(indexed.is_attribute_indexed(indexed.get_attribute_id("primvars:otherColor")));
    EXPECT_TRUE(indexed.is_attribute_indexed(indexed.get_attribute_id("primvars:st")));
}

} // namespace
