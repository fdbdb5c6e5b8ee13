/*
 * Checks how an instance refers to its item, which is a mesh, a light or a camera, and to its
 * material. Materials are bound through a proxy found by key: pointing that key at another
 * function changes the proxy, and a bound instance must follow. The tests read the element's
 * attribute back by name instead of relying on the instance's own state, and open second instances
 * on existing elements to see what is restored. The last test covers batches and approximation
 * settings.
 */
#include "../MDLFixtures.h"

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Camera.h"
#include "iray/scene/Instance.h"
#include "iray/scene/Light.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/TriangleMesh.h"
#include "platform/rsdk/SceneElements.h"

using namespace Ptv::IRay;

namespace {

class InstanceMaterialTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        // Both functions give their parameter a default, so a material can be made from either
        // without arguments.
        ASSERT_TRUE(importModule("looks.mdl", "mdl 1.7;\nexport float shade(float a = 1.0) = a;\n"
                                              "export float tint(float b = 2.0) = b;\n"));
    }
    // A repeated key re-points the proxy handed out before, which is why some calls below ignore
    // the result.
    std::shared_ptr<MaterialInstanceProxy> proxy(const std::string& key, const std::string& function)
    {
        return context().getMaterialInstanceMgr().lock()->createMaterialInstance(
            key, context().getFunctionDefinitionMgr().lock()->getFunctionDefinition(function));
    }
    /// The "material" attribute's text, "<none>" when absent.
    std::string material(const std::string& instance)
    {
        SceneElement<rsdk::IInstance> element(&context(), instance, "Instance");
        std::string text = "<none>";
        element.readAttribute("material", text);
        return text;
    }
    std::shared_ptr<Instance> create(const std::string& name, const std::shared_ptr<TriangleMesh>& mesh)
    {
        TransactionGuard guard(context());
        return std::make_shared<Instance>(guard, &context(), name, mesh, nullptr);
    }
};

TEST_F(InstanceMaterialTest, MaterialReferenceFollowsTheProxy)
{
    const auto mesh = std::make_shared<TriangleMesh>(&context(), "mesh");
    const auto instance = create("inst", mesh);
    EXPECT_EQ(instance->getTriangleMesh(), mesh);
    EXPECT_EQ(instance->getItemName(), "mesh");

    const auto bound = proxy("look", "mdl::looks::shade(float)");
    ASSERT_TRUE(bound && bound->getMaterialInstance());
    EXPECT_TRUE(instance->setMaterial(bound));
    EXPECT_EQ(instance->getMaterial(), bound);
    EXPECT_EQ(material("inst"), bound->getMaterialInstance()->getName());

    // Re-pointing the proxy rewrites the reference.
    proxy("look", "mdl::looks::tint(float)");
    ASSERT_TRUE(bound->getMaterialInstance());
    EXPECT_EQ(material("inst"), bound->getMaterialInstance()->getName());

    // An empty proxy removes it; the old proxy no longer writes.
    EXPECT_TRUE(instance->setMaterial(nullptr));
    EXPECT_EQ(material("inst"), "<none>");
    proxy("look", "mdl::looks::shade(float)");
    // The proxy still gets a new material, so the missing attribute below is due to the unbinding
    // and not to a failed re-pointing.
    ASSERT_TRUE(bound->getMaterialInstance());
    EXPECT_EQ(material("inst"), "<none>") << "a proxy no longer bound writes nothing";

    // A material whose element is gone is refused, logged.
    const auto lost = proxy("lost", "mdl::looks::shade(float)");
    {
        TransactionGuard guard(context());
        // Only the element goes; lost still holds its material object. The block closes the
        // transaction before setMaterial looks for the name.
        ASSERT_EQ(guard->remove(lost->getMaterialInstance()->getName().c_str()), 0);
    }
    m_sink->clear();
    EXPECT_FALSE(instance->setMaterial(lost));
    EXPECT_TRUE(m_sink->contains("There is no element with that name.", 1));
    EXPECT_EQ(material("inst"), "<none>");
}

TEST_F(InstanceMaterialTest, OpeningFindsItemAndMaterial)
{
    const auto bound = proxy("look", "mdl::looks::shade(float)");
    const auto mesh = std::make_shared<TriangleMesh>(&context(), "mesh");
    const auto light = std::make_shared<Light>(&context(), "lamp");
    const auto camera = std::make_shared<Camera>(&context(), "cam");
    auto meshInstance = create("with_mesh", mesh);
    ASSERT_TRUE(meshInstance->setMaterial(bound));
    auto lightInstance = create("with_light", nullptr);
    ASSERT_TRUE(lightInstance->setLight(light));
    EXPECT_EQ(lightInstance->getLight(), light);
    auto cameraInstance = create("with_camera", nullptr);
    ASSERT_TRUE(cameraInstance->setCamera(camera));

    {
        // This constructor takes only a name, so the mesh and the material must be recovered from
        // the existing element.
        const Instance opened(&context(), "with_mesh");
        ASSERT_TRUE(opened.getTriangleMesh());
        EXPECT_EQ(opened.getTriangleMesh()->getName(), "mesh");
        EXPECT_FALSE(opened.getCamera());
        ASSERT_TRUE(opened.getMaterial() && opened.getMaterial()->getMaterialInstance());
        EXPECT_EQ(opened.getMaterial()->getMaterialInstance()->getName(), bound->getMaterialInstance()->getName());
    }
    // Checked after opened is destroyed, so it covers closing as well as opening: an instance that
    // did not create the element must leave it in place.
    EXPECT_EQ(material("with_mesh"), bound->getMaterialInstance()->getName()) << "opening changes nothing";
    EXPECT_TRUE(SceneElement<rsdk::IInstance>(&context(), "with_mesh", "Instance").exists());
    {
        const Instance opened(&context(), "with_light");
        ASSERT_TRUE(opened.getLight());
        EXPECT_EQ(opened.getLight()->getName(), "lamp");
        EXPECT_FALSE(opened.getMaterial());
    }
    {
        const Instance opened(&context(), "with_camera");
        ASSERT_TRUE(opened.getCamera());
        EXPECT_FALSE(opened.getTriangleMesh());
    }
    EXPECT_EQ(lightInstance->getItemName(), "lamp") << "opened instances leave their item";

    // An item that cannot be attached leaves no item behind.
    EXPECT_FALSE(lightInstance->setTriangleMesh(std::shared_ptr<TriangleMesh>()));
    {
        TransactionGuard guard(context());
        ASSERT_EQ(guard->remove("mesh"), 0);
    }
    // The mesh object is still alive but its element was removed above, so attaching fails. The
    // light set at the start of the test is gone afterwards too: the instance ends up empty, not
    // with its former item.
    EXPECT_FALSE(lightInstance->setTriangleMesh(mesh));
    EXPECT_FALSE(lightInstance->getLight());
    EXPECT_FALSE(lightInstance->getTriangleMesh());
}

TEST_F(InstanceMaterialTest, BatchesPlaceTheMesh)
{
    const auto mesh = std::make_shared<TriangleMesh>(&context(), "mesh");
    const auto batch = Instance::createInstances(&context(), mesh, nullptr, 2, "M");
    ASSERT_EQ(batch.size(), 2u);
    for (const auto& instance : batch) {
        EXPECT_EQ(instance->getTriangleMesh(), mesh);
        EXPECT_EQ(instance->getItemName(), "mesh");
    }

    // Approximation settings one at a time keep the two others.
    const auto& instance = batch.front();
    EXPECT_TRUE(instance->setApproximation(1, 0.5f, 0.25f));
    // Setting V alone changes 0.25 to 0.75, while kind 1 and U 0.5 from the call before must
    // survive.
    EXPECT_TRUE(instance->setApproximationConstV(0.75f));
    EXPECT_EQ(instance->getApproximationKind(), 1);
    // The values are exact binary fractions, so comparing with EXPECT_EQ needs no tolerance.
    EXPECT_EQ(instance->getApproximationConstU(), 0.5f);
    EXPECT_EQ(instance->getApproximationConstV(), 0.75f);
    // A kind that is refused leaves the stored one, here 1, untouched.
    EXPECT_FALSE(instance->setApproximationKind(5));
    EXPECT_EQ(instance->getApproximationKind(), 1);
}

} // namespace
