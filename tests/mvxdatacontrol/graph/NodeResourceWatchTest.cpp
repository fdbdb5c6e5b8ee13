// A compositing node follows the package resource its resource-path
// parameter designates: a bitmap node is invalidated when its image file
// changes on disk, when the image is resolved anew or when the resource's
// cooking settings change; other nodes when the resource's content changes.
#include <gtest/gtest.h>

#include "../resources/ImageTestDoubles.h"
#include "GraphServicesFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/ImageResolver.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "mvxdatacontrol/resources/ResourceListener.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using GraphServicesFixture::replaceFile;
using GraphServicesFixture::settle;
using GraphServicesFixture::waitUntil;

namespace {

class NodeResourceWatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResolverTest::registerResolverCodecs();
        ResourceFileWatch::setNotifyInterval(0);
        graph = pkg.addGraph();
        controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override { ResourceFileWatch::setNotifyInterval(1000); }

    /// A resource without source of the type whose file path is the
    /// folder's file.
    Resource* addResource(const QString& fileName, const std::string& type = "bitmap")
    {
        auto* resource = new Resource();
        resource->identifier.setValueNoHistory("r" + std::to_string(pkg.package->content.size()));
        resource->uid.setValueNoHistory(unsigned(1000 + pkg.package->content.size()));
        resource->type.setValueNoHistory(type);
        resource->format.setValueNoHistory(type == "bitmap" ? "surface" : "svg");
        resource->filepath.setValueNoHistory(pkg.path(fileName).toStdString());
        pkg.package->content.pushBackNoHistory(resource);
        return resource;
    }
    QByteArray image(std::uint32_t width, std::uint32_t height) const
    {
        return ResolverTest::rawSurfaceBytes(
            ResolverTest::filledSurface(width, height, Ptv::Surfaces::RGBA8, 0.5f, 0.5f, 0.5f, 1));
    }
    /// Sets the node's parameter to the text, as one edit.
    void setPath(CompNodeController* node, const std::string& name, const QString& url)
    {
        auto* filter = node->getCompNodeData()->compImplementation.childAs<CompFilter>();
        pkg.edit([&](Ptv::Data::ModificationContext& context) {
            for (Ptv::Data::BaseObject* child : filter->parameters) {
                auto* parameter = static_cast<Parameter*>(child);
                if (parameter->name.value() == name) {
                    parameter->paramValue.childAs<ConstantValueString>()->setValue(context, url.toStdString());
                    return true;
                }
            }
            auto* parameter = new Parameter();
            parameter->name.setValueNoHistory(name);
            auto* value = new ConstantValueString();
            value->setValueNoHistory(url.toStdString());
            parameter->paramValue.setNoHistory(value);
            filter->parameters.pushBack(context, parameter);
            return true;
        });
    }
    /// Counts the node's invalidations.
    static std::shared_ptr<int> countInvalidations(CompNodeController* node)
    {
        auto count = std::make_shared<int>(0);
        node->invalidated.connect([count](const InvalidationContext&) { ++*count; });
        return count;
    }
    static ResourceListener* listenerOf(Resource* resource)
    {
        return ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    }

    GraphServicesFixture::Package pkg;
    Graph* graph = nullptr;
    CompGraphController* controller = nullptr;
};

} // namespace

TEST_F(NodeResourceWatchTest, ABitmapNodeFollowsItsImage)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("wood.surface"), image(4, 2)));
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("oak.surface"), image(8, 8)));
    Resource* wood = addResource("wood.surface");
    Resource* oak = addResource("oak.surface");
    CompFilterNodeController* node = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_BITMAP);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->getReferencedResource());
    setPath(node, "bitmapresourcepath", UrlTools::getObjectUrl(wood));
    EXPECT_EQ(node->getReferencedResource().get(), wood);
    EXPECT_EQ(node->getWatchedResource().get(), wood);
    EXPECT_EQ(node->getResourceListener(), listenerOf(wood));
    const auto invalidations = countInvalidations(node);

    // The image file changes on disk: nobody but the listeners holds the
    // image, and the node hears of it.
    settle(50);
    ASSERT_TRUE(replaceFile(pkg.path("wood.surface"), image(16, 16)));
    ASSERT_TRUE(waitUntil([&] { return *invalidations > 0; }));

    // The image resolved anew for another colour space, and a cooking
    // setting: each invalidates the node.
    *invalidations = 0;
    listenerOf(wood)->setColorSpace("linear");
    EXPECT_GT(*invalidations, 0);
    *invalidations = 0;
    listenerOf(wood)->setCookedQuality(0.5f);
    EXPECT_EQ(*invalidations, 1);

    // Pointed at another bitmap: the node follows that one only.
    setPath(node, "bitmapresourcepath", UrlTools::getObjectUrl(oak));
    EXPECT_EQ(node->getWatchedResource().get(), oak);
    *invalidations = 0;
    listenerOf(wood)->setColorSpace("srgb");
    listenerOf(wood)->setCookedQuality(0.25f);
    EXPECT_EQ(*invalidations, 0);
    listenerOf(oak)->setColorSpace("linear");
    EXPECT_GT(*invalidations, 0);

    // A path that designates nothing keeps the resource followed before.
    setPath(node, "bitmapresourcepath", QStringLiteral("pkg:///nothing"));
    EXPECT_FALSE(node->getReferencedResource());
    EXPECT_EQ(node->getWatchedResource().get(), oak);
    *invalidations = 0;
    listenerOf(oak)->setCookedQuality(0.75f);
    EXPECT_EQ(*invalidations, 1);
}

TEST_F(NodeResourceWatchTest, FollowingABitmapDecodesNothingUntilItsImageIsRead)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("wood.resolvertest"), ResolverTest::testCodecFile(QByteArray())));
    Resource* wood = addResource("wood.resolvertest");
    wood->format.setValueNoHistory("resolvertest");
    const int before = ResolverTest::testCodecReads;
    CompFilterNodeController* node = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_BITMAP);
    ASSERT_NE(node, nullptr);
    setPath(node, "bitmapresourcepath", UrlTools::getObjectUrl(wood));
    ASSERT_EQ(node->getWatchedResource().get(), wood);
    const auto invalidations = countInvalidations(node);

    // Followed, not decoded: a new colour space and a new file still reach
    // the node.
    listenerOf(wood)->setColorSpace("linear");
    EXPECT_GT(*invalidations, 0);
    *invalidations = 0;
    settle(50);
    ASSERT_TRUE(replaceFile(pkg.path("wood.resolvertest"), ResolverTest::testCodecFile("P")));
    ASSERT_TRUE(waitUntil([&] { return *invalidations > 0; }));
    EXPECT_EQ(ResolverTest::testCodecReads, before);

    // A reader has it decoded, once; that first decode is no change.
    *invalidations = 0;
    const ImageListener::ResolverHandle handle =
        ImageListener::getOrCreate(ImageListener::ObjectBox(wood))->getImageResolver(Ptv::Core::UVTileCoordinate::invalid());
    auto* resolver = dynamic_cast<ImageResolver*>(handle->get());
    ASSERT_NE(resolver, nullptr);
    EXPECT_EQ(resolver->getResourceImage()->getSize(), QSize(2, 2));
    EXPECT_TRUE(resolver->isDirectFormat());
    EXPECT_EQ(ResolverTest::testCodecReads, before + 1);
    EXPECT_EQ(*invalidations, 0);

    // From then on the image is resolved again at each change.
    listenerOf(wood)->setColorSpace("srgb");
    EXPECT_EQ(ResolverTest::testCodecReads, before + 2);
    EXPECT_GT(*invalidations, 0);
}

// The node follows its image from the edit on, though the file is watched
// only once the event loop comes round, which a busy or slow loop holds
// back: a rewrite in between reaches the node all the same.
TEST_F(NodeResourceWatchTest, ARewriteBeforeTheLoopComesRoundReachesTheNode)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("wood.surface"), image(4, 2)));
    Resource* wood = addResource("wood.surface");
    CompFilterNodeController* node = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_BITMAP);
    ASSERT_NE(node, nullptr);
    setPath(node, "bitmapresourcepath", UrlTools::getObjectUrl(wood));
    ASSERT_EQ(node->getWatchedResource().get(), wood);
    const auto invalidations = countInvalidations(node);

    ASSERT_TRUE(replaceFile(pkg.path("wood.surface"), image(16, 16)));
    EXPECT_TRUE(waitUntil([&] { return *invalidations > 0; }));
}

TEST_F(NodeResourceWatchTest, OtherNodesFollowTheContentOfTheirResource)
{
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("shape.svg"), "<svg/>"));
    ASSERT_TRUE(TestSupport::writeFile(pkg.path("other.svg"), "<svg></svg>"));
    Resource* shape = addResource("shape.svg", "svg");
    CompFilterNodeController* node = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_SVG);
    ASSERT_NE(node, nullptr);
    setPath(node, "vectorresourcepath", UrlTools::getObjectUrl(shape));
    EXPECT_EQ(node->getWatchedResource().get(), shape);
    const auto invalidations = countInvalidations(node);

    // A new file for the resource: its content changed.
    listenerOf(shape)->relocate(pkg.path("other.svg"));
    EXPECT_GT(*invalidations, 0);
}

TEST_F(NodeResourceWatchTest, TiledImagesFollowTheGraphsTile)
{
    Resource* tiled = addResource("tile_$(udim).surface");
    Resource* plain = addResource("plain.surface");
    CompFilterNodeController* tiledNode = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_BITMAP);
    CompFilterNodeController* plainNode = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_BITMAP);
    setPath(tiledNode, "bitmapresourcepath", UrlTools::getObjectUrl(tiled));
    setPath(plainNode, "bitmapresourcepath", UrlTools::getObjectUrl(plain));
    EXPECT_TRUE(tiledNode->updateResourceWatch());
    EXPECT_FALSE(plainNode->updateResourceWatch());
    const auto tiledInvalidations = countInvalidations(tiledNode);
    const auto plainInvalidations = countInvalidations(plainNode);

    controller->setUVTile(Ptv::Core::UVTileCoordinate(1, 0));
    EXPECT_EQ(*tiledInvalidations, 1); // once for the pass, however many roads lead to it
    EXPECT_EQ(*plainInvalidations, 0);
}
