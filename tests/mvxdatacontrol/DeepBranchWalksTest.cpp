// The walks over whole branches of a package (the notifier handing objects
// to behaviours, the URL collections of saves, updaters and the parameters'
// data access) on folders nested deeper than a small stack holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackagesListFixture.h"
#include "UrlToolsFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdatacontrol/data/UrlAttributes.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/DataBaseAccessor.h"
#include "mvxdatacontrol/updaters/DependencyInspection.h"
#include "support/HistoryTools.h"
#include "support/RunOnStack.h"

using namespace UrlToolsFixture;
using Ptv::Data::BaseObject;
using Ptv::Data::ModificationContext;
using Ptv::MVXDataControl::DataBaseAccessor;
using Ptv::MVXDataControl::DataNotifier;

namespace {

constexpr int depth = 3000;
constexpr unsigned packageUid = 7;

/// A folder per level, each holding a resource and a graph before the
/// folder of the next level; the resource's file path and the graph's
/// option name the level.
Group* makeFolders(Content& content, int levels, std::vector<Resource*>& resources)
{
    Group* top = nullptr;
    Content* current = &content;
    for (int level = 0; level < levels; ++level) {
        auto* folder = addItem<Group>(*current, "f", unsigned(3 * level + 1));
        if (!top)
            top = folder;
        auto* resource = addItem<Resource>(folder->content, "r", unsigned(3 * level + 2));
        resource->filepath.setValueNoHistory("level" + std::to_string(level) + ".png");
        resources.push_back(resource);
        auto* graph = addItem<Graph>(folder->content, "g", unsigned(3 * level + 3));
        graph->options.pushBackNoHistory(Ptv::MVXData::Content::createOption(
            "url", "pkg:///g?dependency=" + std::to_string(packageUid)));
        current = &folder->content;
    }
    return top;
}

/// Counts the structs handed over, and the folders among them.
class CountingFunctor : public DataNotifier::Functor
{
public:
    CountingFunctor()
        : Functor(kindBit(BaseObject::Kind::Struct))
    {
    }
    void operator()(BaseObject* object, ModificationContext*) override
    {
        ++structs;
        if (dynamic_cast<Group*>(object))
            ++folders;
    }
    int structs = 0;
    int folders = 0;
};

struct DeepFolders : ::testing::Test
{
    DeepFolders()
    {
        package = loaded.addPackage("deep", int(packageUid));
        makeFolders(package->content, depth, resources);
    }

    LoadedPackages loaded;
    Package* package = nullptr;
    std::vector<Resource*> resources;
};

} // namespace

// The notifier hands every folder of a deep tree over when it starts on it,
// marks it all when its first functor comes late, and hands over a deep
// branch inserted by a modification, again after its undo and redo.
TEST_F(DeepFolders, TheNotifierHandsDeepBranchesOver)
{
    DataNotifier notifier;
    auto* counting = new CountingFunctor();
    notifier.addFunctor(counting);
    ASSERT_TRUE(TestSupport::runOnSmallStack(
        [&] { notifier.setRoot(Ptv::Data::DataPointerBox<BaseObject>(&loaded.root)); }));
    EXPECT_EQ(counting->folders, depth);

    std::vector<Resource*> inserted;
    auto* branch = new Group();
    branch->identifier.setValueNoHistory("b");
    makeFolders(branch->content, depth, inserted);
    counting->folders = 0;
    std::shared_ptr<Ptv::Data::HistoryScratch> undo;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        undo = TestSupport::edit([&](ModificationContext& context) { package->content.pushBack(context, branch); });
    }));
    EXPECT_EQ(counting->folders, depth + 1);

    std::shared_ptr<Ptv::Data::HistoryScratch> redo;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { redo = TestSupport::replay(undo); }));
    EXPECT_EQ(package->content.size(), 1u);
    counting->folders = 0;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { undo = TestSupport::replay(redo); }));
    EXPECT_EQ(counting->folders, depth + 1);

    // Started without a functor: the first one marks the whole tree and
    // sees only later arrivals.
    DataNotifier late;
    late.setRoot(Ptv::Data::DataPointerBox<BaseObject>(&loaded.root));
    auto* lateCounting = new CountingFunctor();
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { late.addFunctor(lateCounting); }));
    EXPECT_EQ(lateCounting->structs, 0);
}

// The URL collections of saves, exports and updaters reach the deepest
// folder.
TEST_F(DeepFolders, UrlAttributesAreCollectedThroughDeepFolders)
{
    Ptv::MVXDataControl::UrlAttributeList files;
    std::vector<Ptv::Data::Attribute<std::string>*> dependencies;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        Ptv::MVXDataControl::collectUrlAttributes(package, files);
        dependencies = Ptv::MVXDataControl::DependencyInspection::collectUrlAttributes(package);
    }));
    std::vector<const BaseObject*> filePaths;
    for (const auto* attribute : files) {
        if (dynamic_cast<const Resource*>(attribute->parent()))
            filePaths.push_back(attribute);
    }
    // In the order of the tree: each level's resource before the folder of
    // the next level.
    std::vector<const BaseObject*> expected;
    for (const Resource* resource : resources)
        expected.push_back(&resource->filepath);
    EXPECT_EQ(filePaths, expected);
    EXPECT_EQ(dependencies.size(), std::size_t(depth));
}

// The parameters' data access finds, lists and rewrites what lies in the
// deepest folder.
TEST_F(DeepFolders, TheParametersDataAccessWalksDeepFolders)
{
    const std::string deepest = resources.back()->filepath.value();
    QList<DataBaseAccessor::TextAttributeBox> dependencyUrls;
    bool found = false;
    bool missed = true;
    std::shared_ptr<Ptv::Data::HistoryScratch> undo;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        DataBaseAccessor::collectDependencyUrlAttributes(DataBaseAccessor::ObjectBox(package), dependencyUrls);
        const auto isDeepest = [&](const BaseObject& object) {
            const auto* text = dynamic_cast<const Ptv::Data::Attribute<std::string>*>(&object);
            return text && text->value() == deepest;
        };
        found = DataBaseAccessor::findMetaData(std::function<bool(const BaseObject&)>(isDeepest), {"filepath"},
                                               static_cast<const BaseObject&>(*package), {}, {}, false);
        // A folder refused by name is not entered.
        missed = DataBaseAccessor::findMetaData(std::function<bool(const BaseObject&)>(isDeepest), {"filepath"},
                                                static_cast<const BaseObject&>(*package), {}, {"content"}, false);
        undo = TestSupport::edit([&](ModificationContext& context) {
            DataBaseAccessor::replaceMetaDataValue(context, {{QString::fromStdString(deepest), "moved.png"}},
                                                   package->content, false);
        });
    }));
    EXPECT_EQ(dependencyUrls.size(), depth);
    EXPECT_TRUE(found);
    EXPECT_FALSE(missed);
    EXPECT_EQ(resources.back()->filepath.value(), "moved.png");
    EXPECT_EQ(resources.front()->filepath.value(), "level0.png");
    TestSupport::replay(undo);
    EXPECT_EQ(resources.back()->filepath.value(), deepest);
}

// In a registered package: the package list finds the URLs below a path in
// the deepest folder, and the package's item index files a deep branch
// inserted by a command (again after its undo and redo) and finds the
// deepest item by its uid, from its index and by a walk.
TEST(DeepFoldersInAPackage, ThePackageListAndTheItemIndexWalkDeepFolders)
{
    PackagesListFixture::Services s;
    Package* package = s.addPackage("deep", s.folder.filePath(QStringLiteral("deep.mvx")));
    const std::uint32_t uid = s.packages->getPackageUid(package);
    std::vector<Resource*> resources;
    auto* branch = new Group();
    branch->identifier.setValueNoHistory("f");
    branch->uid.setValueNoHistory(100'000);
    makeFolders(branch->content, depth, resources);
    const std::string dependency = "?dependency=" + std::to_string(uid);
    std::string deepUrl = "pkg:///f/";
    for (int level = 0; level < depth; ++level)
        deepUrl += "f/";
    deepUrl += "g" + dependency;
    // The graph of the deepest folder.
    const auto deepestGraph = [](Content& top) {
        Content* content = &top;
        for (int level = 0; level < depth; ++level)
            content = &static_cast<Group*>(content->itemAt(level == 0 ? 0 : 2))->content;
        return static_cast<Graph*>(content->itemAt(1));
    };
    Graph* deepest = deepestGraph(branch->content);
    deepest->options.pushBackNoHistory(Ptv::MVXData::Content::createOption("url", deepUrl));
    const std::uint32_t deepestUid = deepest->uid.value();
    // A second package, deep before its index is made.
    Package* other = s.addPackage("other", s.folder.filePath(QStringLiteral("other.mvx")));
    std::vector<Resource*> otherResources;
    makeFolders(other->content, depth, otherResources);
    Graph* otherDeepest = deepestGraph(other->content);

    Ptv::MVXDataControl::PackageItemIndex* index = Ptv::MVXDataControl::PackageItemIndex::get(package);
    ASSERT_EQ(index->findItemByUid(deepestUid), nullptr);
    QStringList affected;
    BaseObject* filed = nullptr;
    BaseObject* walked = nullptr;
    BaseObject* afterRedo = nullptr;
    BaseObject* rebuilt = nullptr;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        s.modifier->executeModification(
            [&](ModificationContext& context) {
                package->content.pushBack(context, branch);
                // Asked while the modification runs: answered by a walk.
                walked = index->findItemByUid(deepestUid);
                return true;
            },
            QStringLiteral("Add"));
        filed = index->findItemByUid(deepestUid);
        affected = s.packages->getAffectedPaths(QString::fromStdString("pkg:///f" + dependency));
        s.undoLast();
        s.redoLast();
        afterRedo = index->findItemByUid(deepestUid);
        // An index made for a deep package files it whole at once.
        rebuilt = Ptv::MVXDataControl::PackageItemIndex::get(other)->findItemByUid(deepestUid);
    }));
    EXPECT_EQ(walked, deepest);
    EXPECT_EQ(filed, deepest);
    EXPECT_EQ(afterRedo, deepest);
    EXPECT_EQ(rebuilt, otherDeepest);
    EXPECT_TRUE(affected.contains(QString::fromStdString(deepUrl))) << affected.size();
}
