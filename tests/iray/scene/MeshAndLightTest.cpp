/*
 * Checks how TriangleMesh and Light write their data to scene elements, and that a mesh survives
 * export to a scene file and import from it. The tests change an object through its own methods
 * and then read the stored element by name through the fixture's helpers, so a value that is
 * merely cached in the object cannot pass. Failure cases look at three things: the returned value,
 * the message in the log sink, and that the earlier state is still there. The last test also feeds
 * a damaged scene file to the importer in a child process with limited memory.
 */
#include "../MDLFixtures.h"

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Instance.h"
#include "iray/scene/Light.h"
#include "iray/scene/Scene.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/TriangleMesh.h"
#include "platform/rsdk/SceneElements.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <array>
#include <cstdlib>
#include <fstream>

using namespace Ptv::IRay;

namespace {

/// Caps the process's address space at its current size plus `margin`.
void limitAddressSpace(std::uint64_t margin)
{
    // The first number in statm is the total program size in pages, taken here as 4096 bytes each.
    // With 50,000 pages and a margin of 1 GiB the cap is 204,800,000 + 1,073,741,824 =
    // 1,278,541,824 bytes.
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlimit limit{pages * 4096 + margin, pages * 4096 + margin};
    // Both the soft and the hard limit are lowered, and an unprivileged process cannot raise the
    // hard one again. Call this only in a process that is about to end, as the exit test below
    // does.
    setrlimit(RLIMIT_AS, &limit);
}

class MeshAndLightTest : public RendererTest::MDLFixture
{
protected:
    bool visible(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
    /// Reads the stored mesh of the name.
    void readMesh(const std::string& name, const std::function<void(const rsdk::ITriangle_mesh*)>& reader)
    {
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper.
        // The calling test runs on, and a missing mesh means that the reader is never called.
        SceneElement<rsdk::ITriangle_mesh> element(&context(), name, "Triangle_mesh");
        ASSERT_TRUE(element.readElement([&](const rsdk::ITriangle_mesh* mesh) {
            reader(mesh);
            return true;
        }));
    }
    /// The floats of element i of the mesh's vector of that name; empty
    /// when there is no such vector or element.
    std::vector<float> vectorValues(const std::string& mesh, std::int32_t name, std::size_t i, std::size_t floats)
    {
        std::vector<float> values;
        readMesh(mesh, [&](const rsdk::ITriangle_mesh* m) {
            const rsdk::Handle<const rsdk::IMesh_connectivity> connectivity(m->access_mesh_connectivity());
            const rsdk::Handle<const rsdk::IAttribute_vector> vector(
                connectivity ? connectivity->access_attribute_vector(name) : nullptr);
            // Values are read into a separate buffer first, so a failed read returns an empty
            // vector instead of zeros. The caller's count must cover everything the vector writes
            // per element: 3 for a normal, 6 for a pair of derivatives.
            std::vector<float> read(floats);
            if (vector && vector->get_values(i, read.data()))
                values = read;
        });
        return values;
    }
    // Gives 0 both for an empty vector and for one that does not exist, so a result of 0 does not
    // tell the two apart.
    std::size_t vectorSize(const std::string& mesh, std::int32_t name)
    {
        std::size_t size = 0;
        readMesh(mesh, [&](const rsdk::ITriangle_mesh* m) {
            const rsdk::Handle<const rsdk::IMesh_connectivity> connectivity(m->access_mesh_connectivity());
            const rsdk::Handle<const rsdk::IAttribute_vector> vector(
                connectivity ? connectivity->access_attribute_vector(name) : nullptr);
            size = vector ? vector->get_size() : 0;
        });
        return size;
    }

    // Four corner points with three floats each; adding 3 to the pointer skips the first corner.
    static constexpr float Square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
};

TEST_F(MeshAndLightTest, NewMeshesCarryTheirFlags)
{
    {
        TriangleMesh mesh(&context(), "mesh");
        EXPECT_TRUE(mesh.exists());
        SceneElement<rsdk::ITriangle_mesh> element(&context(), "mesh", "Triangle_mesh");
        for (const char* flag : {"visible", "reflection_cast", "reflection_recv", "refraction_cast", "refraction_recv",
                                 "shadow_cast", "shadow_recv"}) {
            // Reset for every flag, so a value left from the flag before cannot hide a failed
            // read.
            bool value = false;
            EXPECT_TRUE(element.readAttribute(flag, value) && value) << flag;
        }
        readMesh("mesh", [](const rsdk::ITriangle_mesh* m) { EXPECT_EQ(m->get_displacement_bound(), 100.0f); });
        // Attaches to the element that exists already. It is destroyed before the first object,
        // whose destruction must then still remove the element.
        TriangleMesh attached(&context(), "mesh");
    }
    EXPECT_FALSE(visible("mesh"));
}

TEST_F(MeshAndLightTest, PointsAndTrianglesAreReplaced)
{
    TriangleMesh mesh(&context(), "mesh");
    const std::uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh.setPoints(Square, 4));
    ASSERT_TRUE(mesh.setTriangles(triangles, 2));
    // Starts at the second corner, so point 0 now has x = 1. Had the points been appended, there
    // would be 7 of them and point 0 would still have x = 0.
    ASSERT_TRUE(mesh.setPoints(Square + 3, 3));
    // Three points are left, so only the triangle 0, 1, 2 still refers to existing ones; the
    // second would need index 3.
    ASSERT_TRUE(mesh.setTriangles(triangles, 1));
    readMesh("mesh", [](const rsdk::ITriangle_mesh* m) {
        EXPECT_EQ(m->get_points_size(), 3u) << "a second call replaces the points";
        EXPECT_EQ(m->get_triangles_size(), 1u);
        float point[3];
        ASSERT_TRUE(m->get_point(0, point));
        EXPECT_EQ(point[0], 1.0f);
    });
}

TEST_F(MeshAndLightTest, VectorsAreCutToThePoints)
{
    TriangleMesh mesh(&context(), "mesh");
    ASSERT_TRUE(mesh.setPoints(Square, 4));
    // Five normals for four points: the fifth, (9, 9, 9), has no point and must be dropped.
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 9, 9, 9};
    ASSERT_TRUE(mesh.setNormals(normals, 5));
    EXPECT_EQ(vectorSize("mesh", 1), 4u) << "one normal per point";
    // Normals are stored under vector name 1. Index 3 is the last one kept, which shows that the
    // cut was made at the end.
    EXPECT_EQ(vectorValues("mesh", 1, 3, 3), (std::vector<float>{0, 0, 1}));

    const std::array<float, 2> uv[] = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.25f}};
    // Texture channels are stored from vector name 6 upwards, so channel 2 is found under 8 and
    // channel 0 under 6.
    ASSERT_TRUE(mesh.setTextureCoordinates(2, uv, 4));
    // Texture coordinates are stored with three floats whatever their input size: a pair is filled
    // up with 0, and of four floats the last is left out.
    EXPECT_EQ(vectorValues("mesh", 8, 3, 3), (std::vector<float>{0.5f, 0.25f, 0.0f}));
    const std::array<float, 4> uvwq[] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {5, 6, 7, 8}};
    ASSERT_TRUE(mesh.setTextureCoordinates(0, uvwq, 4));
    EXPECT_EQ(vectorValues("mesh", 6, 3, 3), (std::vector<float>{5, 6, 7}));

    const std::array<float, 4> du[] = {{1, 0, 0, 7}, {1, 0, 0, 7}, {1, 0, 0, 7}, {2, 0, 0, 7}};
    const std::array<float, 4> dv[] = {{0, 1, 0, 7}, {0, 1, 0, 7}, {0, 1, 0, 7}, {0, 3, 0, 7}};
    ASSERT_TRUE(mesh.setDerivatives(du, dv, 4));
    // Each element joins the two derivatives, first du and then dv, three floats each. The fourth
    // input float, 7 here, must not appear.
    EXPECT_EQ(vectorValues("mesh", 3, 3, 6), (std::vector<float>{2, 0, 0, 0, 3, 0}));

    // A second normals vector is refused by the SDK; the first stays.
    m_sink->clear();
    const float other[] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    EXPECT_FALSE(mesh.setNormals(other, 4));
    EXPECT_TRUE(m_sink->contains(
        "An attribute of the same name is already attached to the mesh (or to one of its connectivities).", 1));
    EXPECT_EQ(vectorValues("mesh", 1, 0, 3), (std::vector<float>{0, 0, 1}));

    // Fewer normals than points: the vector is too small to attach.
    TriangleMesh short_(&context(), "short");
    ASSERT_TRUE(short_.setPoints(Square, 4));
    m_sink->clear();
    EXPECT_FALSE(short_.setNormals(normals, 2));
    EXPECT_TRUE(m_sink->contains("The attribute vector is too small for this connectivity.", 1));

    // No points: no element is written, and the attach steps still run.
    TriangleMesh empty(&context(), "empty");
    EXPECT_TRUE(empty.setNormals(normals, 4));
    EXPECT_EQ(vectorSize("empty", 1), 0u);
}

TEST_F(MeshAndLightTest, LightsTakeAMaterialAndFlags)
{
    ASSERT_TRUE(importModule("lit.mdl", "mdl 1.7;\nexport float glow(float a = 1.0) = a;\n"));
    // The material instance is made from an imported function definition, because the light needs
    // an element in the database that its "material" attribute can name.
    const auto definition =
        context().getFunctionDefinitionMgr().lock()->getFunctionDefinition("mdl::lit::glow(float)");
    const auto proxy = context().getMaterialInstanceMgr().lock()->createMaterialInstance("glow", definition);
    ASSERT_TRUE(proxy && proxy->getMaterialInstance());
    {
        Light light(&context(), "light");
        EXPECT_TRUE(light.exists());
        SceneElement<rsdk::ILight> element(&context(), "light", "Light");

        EXPECT_TRUE(light.setMaterial(proxy));
        EXPECT_EQ(light.getMaterial(), proxy);
        std::string material;
        EXPECT_TRUE(element.readAttribute("material", material));
        // The attribute holds the name of the instance's element, while getMaterial returns the
        // proxy that was passed in.
        EXPECT_EQ(material, proxy->getMaterialInstance()->getName());

        // Taken just before the two refused calls: a proxy without an instance and a null proxy
        // must both be turned away before a transaction is opened.
        const auto transactions = control()->transactions_created();
        EXPECT_FALSE(light.setMaterial(std::make_shared<MaterialInstanceProxy>(nullptr)));
        EXPECT_FALSE(light.setMaterial(nullptr));
        EXPECT_EQ(control()->transactions_created(), transactions) << "no transaction for no instance";

        light.setMatte(true);
        light.setShadowCast(false);
        bool matte = false;
        // Both variables start with the opposite of the expected value, so an attribute that is
        // not read fails the check.
        bool shadow = true;
        EXPECT_TRUE(element.readAttribute("matte", matte) && matte);
        EXPECT_TRUE(element.readAttribute("shadow_cast", shadow) && !shadow);

        // A material whose element is gone is refused; the one before stays.
        {
            TransactionGuard guard(context());
            // Removes the element behind the proxy's back; the C++ objects live on and still carry
            // its name. The guard's block must end before the light is asked to use that name.
            ASSERT_EQ(guard->remove(proxy->getMaterialInstance()->getName().c_str()), 0);
        }
        // A new proxy around the same instance, so that the pointer comparison below can tell
        // whether the light kept the old one or took this one.
        const auto stale = std::make_shared<MaterialInstanceProxy>(proxy->getMaterialInstance());
        m_sink->clear();
        EXPECT_FALSE(light.setMaterial(stale));
        EXPECT_TRUE(m_sink->contains("There is no element with that name.", 1));
        EXPECT_EQ(light.getMaterial(), proxy);

        // A removed light: nothing changes, nothing is reported.
        {
            TransactionGuard guard(context());
            ASSERT_EQ(guard->remove("light"), 0);
        }
        m_sink->clear();
        light.setMatte(false);
        EXPECT_FALSE(light.exists());
        EXPECT_TRUE(m_sink->lines().empty());
    }
}

TEST_F(MeshAndLightTest, MeshesTravelThroughSceneFiles)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath("meshes.mi").toStdString();
    {
        // Scene, mesh and instance are local to this block and are gone before the import, so what
        // is read afterwards has to come from the file.
        Scene scene(&context(), "meshes", nullptr, "meshes_root");
        const auto mesh = std::make_shared<TriangleMesh>(&context(), "exported_mesh");
        ASSERT_TRUE(mesh->setPoints(Square, 4));
        const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        ASSERT_TRUE(mesh->setNormals(normals, 4));
        std::shared_ptr<Instance> instance;
        {
            TransactionGuard guard(context());
            // The scene takes instances, not meshes, so the mesh gets into the file as the item of
            // this one.
            instance = std::make_shared<Instance>(guard, &context(), "mesh_instance", mesh, nullptr);
        }
        ASSERT_TRUE(scene.attachInstance(instance));
        ASSERT_TRUE(scene.exportScene(file));
    }
    {
        const auto imported = Scene::importScene(&context(), "imported", file);
        ASSERT_TRUE(imported);
        ASSERT_EQ(imported->getInstances().size(), 1u);
        // The mesh is reached through the imported instance, which also shows that the link
        // between the two was restored.
        const auto mesh = imported->getInstances().front()->getTriangleMesh();
        ASSERT_TRUE(mesh);
        readMesh(mesh->getName(), [](const rsdk::ITriangle_mesh* m) { EXPECT_EQ(m->get_points_size(), 4u); });
        EXPECT_EQ(vectorSize(mesh->getName(), 1), 4u);
    }

    // A vector line that claims more values than it holds is refused
    // before room is made for them.
    QFile text(QString::fromStdString(file));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    QByteArray content = text.readAll();
    text.close();
    // This is the line of the normals, with 4 as the number of values. The check on the position
    // stops the test if the file is written differently, since nothing would then be tampered
    // with.
    const qsizetype at = content.indexOf("vector 1 1 4");
    ASSERT_GE(at, 0);
    // The replaced text is 12 characters long. Room for 999,999,999 elements of three 4-byte
    // floats would take about 12 GB, far beyond the 1 GiB margin set below, so reserving it up
    // front cannot succeed.
    content.replace(at, 12, "vector 1 1 999999999");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(text.write(content), content.size());
    text.close();
    // With the address space held to what the process uses plus 1 GiB, the
    // import must end in a refusal, not in an allocation failure.
    EXPECT_EXIT(
        {
            limitAddressSpace(std::uint64_t(1) << 30);
            const bool refused = !Scene::importScene(&context(), "tampered", file);
            std::_Exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
