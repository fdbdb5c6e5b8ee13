/*
 * Exercises Instance against the scene database of the renderer fixture: transforms, item and
 * settings, and batch creation. An instance is built inside a transaction guard whose block ends
 * before the tests read the element back, either through the instance or through a separate
 * SceneElement of the same name. The matrix that is stored is the inverse of the transform handed
 * in, so the expected translations carry the opposite sign. Destroying the object that created an
 * element removes the element, while an object opened by name leaves it in place.
 */
#include "../RendererTestSupport.h"
#include "InstanceMatrixExpectations.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Camera.h"
#include "iray/scene/Instance.h"
#include "iray/scene/InstanceMatrix.h"
#include "iray/scene/SceneElement.h"
#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/TypedData.h"

#include <cmath>

using namespace Ptv::IRay;
using RendererTest::expectMatrix;

namespace {

class InstanceTest : public RendererTest::RendererFixture
{
protected:
    // Looks the name up in a transaction of its own, so it sees what the database holds and not
    // what an Instance object remembers.
    bool visible(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
};

TEST_F(InstanceTest, CreationAndTransforms)
{
    const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::unique_ptr<Instance> instance;
    {
        // The guard has to go out of scope before the checks below, which read the element in
        // other transactions.
        TransactionGuard guard(context());
        instance = std::make_unique<Instance>(guard, &context(), "inst_a", "", translation);
        EXPECT_FALSE(guard.isAborting());
    }
    ASSERT_TRUE(instance->exists());
    std::array<double, 16> matrix{};
    ASSERT_TRUE(instance->getMatrix(matrix));
    // The translation (1, 2, 3) went in and its inverse is stored. The comparison is exact because
    // negating these small integers involves no rounding.
    EXPECT_EQ((std::array<double, 3>{matrix[12], matrix[13], matrix[14]}), (std::array<double, 3>{-1, -2, -3}));
    bool shown = false;
    SceneElement<rsdk::IInstance> element(&context(), "inst_a", "Instance");
    EXPECT_TRUE(element.readAttribute("visible", shown));
    EXPECT_TRUE(shown);

    // A singular transform is refused and the matrix stays.
    const float zeros[16] = {};
    EXPECT_FALSE(instance->setMatrix(zeros));
    std::array<double, 16> after{};
    ASSERT_TRUE(instance->getMatrix(after));
    EXPECT_EQ(after, matrix);

    EXPECT_TRUE(instance->setRotation(0, 0, 0));
    ASSERT_TRUE(instance->getMatrix(after));
    expectMatrix(after, InstanceMatrix::identity());
    // The translation keeps the other elements of the current matrix.
    EXPECT_TRUE(instance->setTranslation(1, 2, 3));
    // Only the translation is replaced: the identity left by the rotation stays, and moving by z =
    // 3 is stored as -3.
    ASSERT_TRUE(instance->getMatrix(after));
    EXPECT_EQ(after[14], -3.0);
    EXPECT_TRUE(instance->setLookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}));
    ASSERT_TRUE(instance->getMatrix(after));
    EXPECT_EQ(after[14], -5.0);
    // The twelve floats are four rows of three without the constant fourth column; the last row
    // (4, 5, 6) is the translation, hence -4 in element 12.
    const float affine[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
    EXPECT_TRUE(instance->setTransform(affine));
    ASSERT_TRUE(instance->getMatrix(after));
    EXPECT_EQ(after[12], -4.0);

    instance.reset();
    EXPECT_FALSE(visible("inst_a"));
}

TEST_F(InstanceTest, ItemsAndSettings)
{
    m_sink->clear();
    std::unique_ptr<Instance> instance;
    {
        TransactionGuard guard(context());
        // An unknown item name is logged but does not abort the transaction: the instance is
        // created with an empty item name and can be given an item later.
        instance = std::make_unique<Instance>(guard, &context(), "inst_b", "no_such_mesh", nullptr);
        EXPECT_FALSE(guard.isAborting());
    }
    EXPECT_TRUE(m_sink->contains("There is no element with that name.", 1));
    EXPECT_TRUE(instance->exists());
    EXPECT_EQ(instance->getItemName(), "");

    const auto camera = std::make_shared<Camera>(&context(), "cam_b");
    EXPECT_TRUE(instance->setCamera(camera));
    EXPECT_EQ(instance->getItemName(), "cam_b");
    // The very same Camera object comes back, whereas an instance opened by name below is only
    // checked for the camera's name.
    EXPECT_EQ(instance->getCamera(), camera);

    // Opening by name finds the camera; destroying that object leaves the
    // element and its item.
    {
        Instance opened(&context(), "inst_b");
        EXPECT_FALSE(opened.ownsElement());
        ASSERT_TRUE(opened.getCamera());
        EXPECT_EQ(opened.getCamera()->getName(), "cam_b");
    }
    EXPECT_EQ(instance->getItemName(), "cam_b");

    SceneElement<rsdk::IInstance> element(&context(), "inst_b", "Instance");
    EXPECT_TRUE(instance->setEnabled(true));
    // Starts as true so that the check fails if the attribute is not read; enabling is stored
    // inverted, as "disable" = false.
    bool disabled = true;
    EXPECT_TRUE(element.readAttribute("disable", disabled));
    EXPECT_FALSE(disabled);

    // The kind passed in and the stored method differ by one: kind 2 is written as method 1, while
    // kind 0 removes the whole "approx" attribute.
    EXPECT_TRUE(instance->setApproximation(2, 0.5f, 0.25f));
    std::int32_t method = -1;
    EXPECT_TRUE(element.readElement([&](const rsdk::IInstance* i) {
        const rsdk::Handle<const rsdk::IInterface> approx(i->access_attribute("approx"));
        const rsdk::Handle<const rsdk::IStructure> s(
            static_cast<const rsdk::IStructure*>(approx->get_interface(rsdk::Iid::Structure)));
        double number = 0;
        const rsdk::Handle<const rsdk::IInterface> value(s->get_value("method"));
        SceneAttributes::readNumber(value.get(), number);
        method = static_cast<std::int32_t>(number);
        return true;
    }));
    EXPECT_EQ(method, 1);
    EXPECT_FALSE(instance->setApproximation(5, 0, 0));
    // The refused kind 5 must not disturb the setting made before it.
    EXPECT_EQ(instance->getApproximationKind(), 2);
    EXPECT_TRUE(instance->setApproximation(0, 0, 0));
    EXPECT_FALSE(element.read([](const rsdk::IScene_element* set) {
        return rsdk::Handle<const rsdk::IInterface>(set->access_attribute("approx")).isValid();
    }));
}

TEST_F(InstanceTest, Batches)
{
    // Three identity matrices moved along x by 0, 1 and 2, laid end to end with 16 floats each.
    // The last one is therefore stored with -2 in element 12.
    const float matrices[48] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0,
                                0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    auto batch = Instance::createInstances(&context(), "", matrices, 3, "P");
    ASSERT_EQ(batch.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The index follows the prefix directly and an underscore follows the index, as in "P0_";
        // what comes after it is left open, so the test matches the start only.
        EXPECT_EQ(batch[i]->getName().rfind("P" + std::to_string(i) + "_", 0), 0u) << batch[i]->getName();
        EXPECT_TRUE(batch[i]->exists());
    }
    std::array<double, 16> matrix{};
    ASSERT_TRUE(batch[2]->getMatrix(matrix));
    EXPECT_EQ(matrix[12], -2.0);
    EXPECT_TRUE(Instance::createInstances(&context(), "", matrices, 0, "P").empty());
    const std::string first = batch[0]->getName();
    batch.clear();
    EXPECT_FALSE(visible(first));

    // The second store of a batch fails: the whole batch is aborted and no
    // instance of it is handed out.
    const std::size_t aborted = control()->transactions_aborted();
    const std::size_t removed = control()->elements_removed();
    // Scripted results are used up in order: the first store reports success with 0, the second
    // fails with -5.
    control()->script_result("ITransaction::store", 0);
    control()->script_result("ITransaction::store", -5);
    m_sink->clear();
    EXPECT_TRUE(Instance::createInstances(&context(), "", matrices, 3, "Q").empty());
    EXPECT_TRUE(m_sink->contains("Invalid privacy level.", 1));
    EXPECT_EQ(control()->transactions_aborted(), aborted + 1);
    // The element stored first disappears with the aborted transaction, so no separate removal may
    // be counted.
    EXPECT_EQ(control()->elements_removed(), removed);
}

} // namespace
