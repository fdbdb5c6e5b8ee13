/*
 * Tests the options object that wraps a scene's options element and gives typed access to its
 * rendering settings, section planes and metadata. An object that creates its element writes the
 * defaults and owns it; one that finds an existing element takes it as it is. Settings and section
 * planes live in the database and are shared by objects over the same element, while metadata
 * stays with the single object.
 */
#include "SceneElementFixture.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/SceneOptions.h"

using namespace Ptv::IRay;

namespace {

class SceneOptionsTest : public RendererTest::SceneElementFixture
{
};

TEST_F(SceneOptionsTest, DefaultsAndUnchangedWrites)
{
    // Held by pointer so that the owner can be destroyed before the end of the test and the
    // removal of its element observed.
    auto options = std::make_unique<SceneOptions>(&context(), "preview_options");
    // Each variable starts with a value other than the expected default, for example -1 for a
    // start iteration of 0, so a getter that leaves its argument alone is caught.
    std::int32_t minSamples = 0, maxSamples = 0, maxTime = 0, start = -1;
    bool qualityEnabled = false, caustic = true, firefly = false, available = true, enabled = true;
    float quality = 0, ratio = 0, meters = 0;
    ASSERT_TRUE(options->getProgressiveRenderingMinSamples(minSamples));
    ASSERT_TRUE(options->getProgressiveRenderingMaxSamples(maxSamples));
    ASSERT_TRUE(options->getProgressiveRenderingMaxTime(maxTime));
    ASSERT_TRUE(options->getProgressiveRenderingQualityEnabled(qualityEnabled));
    ASSERT_TRUE(options->getProgressiveRenderingQuality(quality));
    ASSERT_TRUE(options->getProgressiveRenderingConvergedPixelRatio(ratio));
    ASSERT_TRUE(options->getCausticSampler(caustic));
    ASSERT_TRUE(options->getFireflyFilter(firefly));
    ASSERT_TRUE(options->getMetersPerSceneUnit(meters));
    ASSERT_TRUE(options->getPostDenoiserAvailable(available));
    ASSERT_TRUE(options->getPostDenoiserEnabled(enabled));
    ASSERT_TRUE(options->getPostDenoiserStartIteration(start));
    EXPECT_EQ((std::vector<std::int32_t>{minSamples, maxSamples, maxTime, start}),
              (std::vector<std::int32_t>{1, 500, 60, 0}));
    EXPECT_EQ((std::vector<bool>{qualityEnabled, caustic, firefly, available, enabled}),
              (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ((std::vector<float>{quality, ratio, meters}), (std::vector<float>{0.98f, 0.95f, 1.0f}));

    int stamps = 0;
    // Ties the connection to this scope: declared after the counter, the receiver is destroyed
    // first, and the lambda cannot run once the counter is gone.
    QObject receiver;
    QObject::connect(&context(), &Context::signalTransactionTimeStampChanged, &receiver, [&] { ++stamps; });
    // Both values equal the stored defaults. The setters succeed without a transaction, so the
    // signal stays silent.
    EXPECT_TRUE(options->setProgressiveRenderingMaxSamples(500));
    EXPECT_TRUE(options->setProgressiveRenderingQuality(0.98f));
    EXPECT_EQ(stamps, 0);
    EXPECT_TRUE(options->setProgressiveRenderingMaxSamples(64));
    EXPECT_EQ(stamps, 1);

    // Options over an existing element keep its settings.
    {
        SceneOptions second(&context(), "preview_options");
        EXPECT_FALSE(second.ownsElement());
        // Reading 64 instead of the default 500 shows that attaching did not write the defaults
        // again.
        ASSERT_TRUE(second.getProgressiveRenderingMaxSamples(maxSamples));
        EXPECT_EQ(maxSamples, 64);
    }
    EXPECT_TRUE(visible("preview_options"));
    options.reset();
    EXPECT_FALSE(visible("preview_options"));
}

TEST_F(SceneOptionsTest, MissingAttributeLeavesTheValue)
{
    storeOptions("bare");
    // The element was stored without attributes, and attaching does not fill them in, which is why
    // the getter below fails. The setter then creates the missing attribute.
    SceneOptions options(&context(), "bare");
    std::int32_t value = 17;
    EXPECT_FALSE(options.getPostDenoiserStartIteration(value));
    EXPECT_EQ(value, 17);
    EXPECT_TRUE(options.setPostDenoiserStartIteration(3));
    EXPECT_TRUE(options.getPostDenoiserStartIteration(value));
    EXPECT_EQ(value, 3);
}

// Section planes are written as a complete list: each call replaces the former one.
TEST_F(SceneOptionsTest, SectionPlanes)
{
    SceneOptions options(&context(), "planes");
    EXPECT_TRUE(options.getSectionPlanes().empty());
    // The two planes differ in both vectors and both flags, so a mix-up of fields or of order
    // breaks the comparison.
    const std::vector<SectionPlane> planes = {{{1, 2, 3}, {0, 0, 1}, true, false}, {{0, 0, 0}, {1, 0, 0}, false, true}};
    ASSERT_TRUE(options.setSectionPlanes(planes));
    EXPECT_EQ(options.getSectionPlanes(), planes);
    // Going from two planes to one shows that no entry of the longer list survives.
    ASSERT_TRUE(options.setSectionPlanes({planes[1]}));
    EXPECT_EQ(options.getSectionPlanes(), (std::vector<SectionPlane>{planes[1]}));
    // An empty list deletes the attribute instead of storing an empty one; the failing getOption
    // below proves it.
    ASSERT_TRUE(options.setSectionPlanes({}));
    EXPECT_TRUE(options.getSectionPlanes().empty());
    std::string absent;
    EXPECT_FALSE(options.getOption("section_planes", absent));

    SceneOptions detached(&context(), "planes_elsewhere");
    {
        TransactionGuard guard(context());
        // Takes the element away behind the object's back. The inner block closes the transaction,
        // so the removal is done before the object tries to write.
        ASSERT_EQ(guard->remove("planes_elsewhere"), 0);
    }
    EXPECT_FALSE(detached.setSectionPlanes(planes));
}

TEST_F(SceneOptionsTest, EachOptionsObjectHasItsOwnMetadata)
{
    SceneOptions first(&context(), "first_options");
    // Attaches to the element that the first object stored, so the two share settings but, as
    // checked below, not metadata.
    SceneOptions attached(&context(), "first_options");
    ASSERT_TRUE(first.getMetadataDict());
    EXPECT_TRUE(first.getMetadataDict()->empty());
    (*first.getMetadataDict())["owner"] = QString("preview");
    EXPECT_EQ(first.getMetadataDict()->at("owner").toString(), "preview");
    ASSERT_TRUE(attached.getMetadataDict());
    EXPECT_TRUE(attached.getMetadataDict()->empty()) << "metadata belongs to the object, not the element";
}

} // namespace
