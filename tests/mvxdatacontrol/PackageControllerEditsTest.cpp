/*
 * Exercises the functions of PackageController that add graphs, functions, folders and resources
 * to a package, and the questions it answers about one. The shared services record every executed
 * command, so the tests can look at its name, count the commands and undo or redo the last one.
 * Three rules return throughout: identifiers are made valid and unique within their container, one
 * added item is one undo step, and a refused resource leaves neither an item nor a command.
 * Resource tests use real files in the services' folder, next to the path given to the package.
 */
#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/IUndoableCommand.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/FunctionController.h"
#include "mvxdatacontrol/graph/GroupController.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

#include "PackagesListFixture.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using PackagesListFixture::Services;
using ObjectBox = PackageController::ObjectBox;

namespace {

constexpr auto Append = PackageController::AppendPosition;

// Each test starts with one package that has a file path. The path matters for copied resources,
// whose folder is placed beside the package file.
class PackageControllerEditsTest : public testing::Test
{
protected:
    void SetUp() override { package = s.addPackage("pkg", s.folder.filePath("pkg.mvx")); }

    // Lists the direct children in their stored order, so one comparison covers both names and
    // positions. Items inside folders are not listed.
    QStringList identifiers(const Content& content) const
    {
        QStringList result;
        for (const ContentObjectBase* item : content.items())
            result.append(QString::fromStdString(item->identifier.value()));
        return result;
    }
    QString lastCommandName() const { return s.executed.isEmpty() ? QStringLiteral("<none>") : s.executed.last()->name(); }
    // Succeeds only if the whole array was accepted. The file is closed when the QFile goes out of
    // scope, so its content is on disk before the caller goes on.
    bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Declared before the package pointer, which points to an object these services made in SetUp.
    Services s;
    Package* package = nullptr;
};

TEST_F(PackageControllerEditsTest, DefaultGraphNamesAreNumberedAndEachAddIsOneUndoStep)
{
    const auto first = PackageController::addGraph(package, QString(), Append);
    const auto second = PackageController::addGraph(package, QString(), Append);
    const auto third = PackageController::addGraph(package, QString(), Append);

    // The first name is used as it stands, and the next ones get the first free number: "_1", then
    // "_2".
    EXPECT_EQ(identifiers(package->content), (QStringList{"Vessium_graph", "Vessium_graph_1", "Vessium_graph_2"}));
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(first->getGraph()->uid.value(), 0u);
    EXPECT_NE(first->getGraph()->uid.value(), second->getGraph()->uid.value());
    EXPECT_NE(second->getGraph()->uid.value(), third->getGraph()->uid.value());
    EXPECT_EQ(first->getIdentifier(), QStringLiteral("Vessium_graph"));
    EXPECT_EQ(lastCommandName(), QString());
    // One undo has to remove the third graph completely and leave the other two. If an add were
    // split over several commands, the list would still hold three entries or the graph would be
    // left half made.
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(identifiers(package->content), (QStringList{"Vessium_graph", "Vessium_graph_1"}));
    ASSERT_TRUE(s.redoLast());
    EXPECT_EQ(identifiers(package->content), (QStringList{"Vessium_graph", "Vessium_graph_1", "Vessium_graph_2"}));
}

// A name that is already taken and ends in a number is counted up, not extended: a second
// "Result_3" becomes "Result_4", not "Result_3_1". The space in "my folder" is replaced by an
// underscore.
TEST_F(PackageControllerEditsTest, RequestedIdentifiersAreMadeValidAndUnique)
{
    PackageController::addGraph(package, QStringLiteral("Result_3"), Append);
    PackageController::addGraph(package, QStringLiteral("Result_3"), Append);
    PackageController::addGroup(package, QStringLiteral("my folder"), Append);
    PackageController::addGroup(package, QString(), Append);
    PackageController::addFunction(package, QString(), Append);
    PackageController::addFunction(package, QString(), Append);

    EXPECT_EQ(identifiers(package->content),
              (QStringList{"Result_3", "Result_4", "my_folder", "Untitled_Folder", "Vessium_Function_graph",
                           "Vessium_Function_graph_1"}));
    EXPECT_TRUE(PackageController::isFunction(ObjectBox(package->content.itemAt(4))));
    // The function's controller is handed back, bound to the new function.
    const QSharedPointer<FunctionController> function = PackageController::addFunction(package, QString(), Append);
    ASSERT_TRUE(function);
    EXPECT_EQ(function->getIdentifier(), QStringLiteral("Vessium_Function_graph_2"));
    // Compares addresses, so the controller must belong to the function just added at the end, not
    // to one of the two earlier ones.
    EXPECT_EQ(function->getFunction().get(), package->content.back());
    EXPECT_TRUE(PackageController::isGroup(ObjectBox(package->content.itemAt(2))));
}

// After "a", position 0 gives b, a; position 1 then gives b, c, a. Position 99 lies past the end
// and appends "d" instead of failing.
TEST_F(PackageControllerEditsTest, PositionsInsertOrAppend)
{
    PackageController::addGraph(package, QStringLiteral("a"), Append);
    PackageController::addGraph(package, QStringLiteral("b"), 0);
    PackageController::addGraph(package, QStringLiteral("c"), 1);
    PackageController::addGraph(package, QStringLiteral("d"), 99);
    EXPECT_EQ(identifiers(package->content), (QStringList{"b", "c", "a", "d"}));
}

// Adding takes a folder in place of the package, and getParentElement leads back up from graph to
// folder to package to the packages list.
TEST_F(PackageControllerEditsTest, ItemsGoIntoFolders)
{
    const auto folderController = PackageController::addGroup(package, QStringLiteral("F"), Append);
    ASSERT_TRUE(folderController);
    EXPECT_EQ(folderController->getIdentifier(), QStringLiteral("F"));
    Ptv::MVXData::Content::Group* folder = folderController->getGroup().get();
    auto* graphController = PackageController::addGraph(ObjectBox(folder), QString(), Append);
    ASSERT_TRUE(graphController);
    Graph* graph = graphController->getGraph().get();
    // The direct parent of an item is the content list, not the folder. getParentElement skips
    // that list and returns the folder itself.
    EXPECT_EQ(graph->parent(), &folder->content);
    EXPECT_EQ(PackageController::getParentElement(ObjectBox(graph)).get(), folder);
    EXPECT_EQ(PackageController::getParentElement(ObjectBox(folder)).get(), package);
    EXPECT_EQ(PackageController::getParentElement(ObjectBox(package)).get(),
              static_cast<Ptv::Data::BaseObject*>(s.packages->getRoot().get()));
    // A graph without a parent gives an empty box, so callers have to expect null here.
    Graph detached;
    EXPECT_EQ(PackageController::getParentElement(ObjectBox(&detached)).get(), nullptr);
    // Names are unique per folder: the package may hold one of its own.
    EXPECT_EQ(PackageController::addGraph(package, QString(), Append)->getIdentifierBytes(), "Vessium_graph");
}

// A linked resource stores just the path, with no copy and no embedded data, so its source stays
// undefined. A single undo empties the package, which shows that the fields are set in the same
// step that inserts the item.
TEST_F(PackageControllerEditsTest, LinkedResourceIsOneUndoStep)
{
    const auto* listener = PackageController::addLinkedResource(package, "bitmap", QStringLiteral("PNG"), QString(),
                                                                 QStringLiteral("/images/leaf.png"), Append);
    ASSERT_TRUE(listener);
    const Resource* resource = listener->getResource().get();
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->identifier.value(), "Untitled_Resource");
    EXPECT_EQ(resource->type.value(), "bitmap");
    EXPECT_EQ(resource->format.value(), "PNG");
    EXPECT_EQ(resource->filepath.value(), "/images/leaf.png");
    EXPECT_FALSE(resource->source.isDefined());
    EXPECT_TRUE(resource->premultipliedAlpha.value());
    EXPECT_EQ(lastCommandName(), QStringLiteral("Add Linked Resource"));
    ASSERT_TRUE(s.undoLast());
    EXPECT_TRUE(package->content.empty());
}

TEST_F(PackageControllerEditsTest, EmbeddedResources)
{
    struct Case
    {
        std::string type;
        QString format;
        std::string stored;
    };
    // With no format given, the type "svg" is filled in as "SVG". A format that is passed in wins
    // over this, as "XML" does for the same type.
    const Case cases[] = {{"svg", {}, "SVG"}, {"SVG", {}, ""}, {"bitmap", {}, ""}, {"svg", "XML", "XML"}};
    for (const Case& c : cases) {
        const auto* listener = PackageController::addBinEmbeddedResource(package, c.type, QString(), QByteArray("x"),
                                                                          c.format, QString(), Append);
        ASSERT_TRUE(listener);
        const Resource* resource = listener->getResource().get();
        EXPECT_EQ(resource->format.value(), c.stored) << c.type;
    }
    EXPECT_EQ(lastCommandName(), QStringLiteral("Add Embedded Resource"));

    const QByteArray data("some bytes to keep inside the package");
    const auto* fullListener = PackageController::addBinEmbeddedResource(
        package, "bitmap", QStringLiteral("icon"), data, QStringLiteral("PNG"), QStringLiteral("/a/icon.png"), 0);
    ASSERT_TRUE(fullListener);
    const Resource* full = fullListener->getResource().get();
    auto* embedded = full->source.childAs<BinEmbedded>();
    ASSERT_TRUE(embedded);
    // The length is that of the data before compression, 37 bytes here, and not that of the stored
    // text.
    EXPECT_EQ(embedded->datalength.value(), unsigned(data.size()));
    // The bytes are compressed first and then written as Base64, so reading takes the reverse
    // order. qUncompress expects Qt's own form, with the length in front of the compressed data,
    // so a bare zlib stream would not do.
    EXPECT_EQ(qUncompress(QByteArray::fromBase64(QByteArray::fromStdString(embedded->strdata.value()))), data);
    EXPECT_EQ(full->filepath.value(), "/a/icon.png");
    // Position 0 puts the resource ahead of the four that the loop above has added.
    EXPECT_EQ(package->content.itemAt(0), full);

    const auto* emptyListener = PackageController::addBinEmbeddedResource(package, "scene", QString(), QByteArray(),
                                                                          QString(), QString(), Append);
    ASSERT_TRUE(emptyListener);
    Resource* empty = emptyListener->getResource().get();
    // The type "scene" decides the class of the new object. It still counts as a resource, as the
    // next check shows.
    EXPECT_TRUE(dynamic_cast<ResourceScene*>(empty));
    EXPECT_TRUE(PackageController::isResource(ObjectBox(empty)));
    // Empty data still gets a BinEmbedded source, so the resource remains an embedded one with
    // length 0.
    EXPECT_EQ(empty->source.childAs<BinEmbedded>()->strdata.value(), "");
    EXPECT_EQ(empty->source.childAs<BinEmbedded>()->datalength.value(), 0u);
}

// Adds the same file twice, so the second copy meets a name that is already taken in the folder of
// copies.
TEST_F(PackageControllerEditsTest, CopiedResourcesLandBesideThePackage)
{
    const QString source = s.folder.filePath("leaf.png");
    ASSERT_TRUE(writeFile(source, "pixels"));

    const auto* firstListener = PackageController::addExternalLinkedResource(package, "bitmap", QStringLiteral("PNG"),
                                                                             QString(), source, Append);
    const auto* secondListener = PackageController::addExternalLinkedResource(package, "bitmap", QStringLiteral("PNG"),
                                                                              QString(), source, Append);
    ASSERT_TRUE(firstListener && secondListener);
    const Resource* first = firstListener->getResource().get();
    const Resource* second = secondListener->getResource().get();
    // The folder takes its name from the package file: pkg.mvx gives pkg.resources in the same
    // directory.
    const QString folder = s.folder.filePath("pkg.resources");
    EXPECT_EQ(QString::fromStdString(first->source.childAs<ExternalCopy>()->filename.value()),
              QDir(folder).absoluteFilePath("leaf.png"));
    // A taken file name gets a number in front, so leaf.png becomes 1-leaf.png and the first copy
    // is not overwritten.
    EXPECT_EQ(QString::fromStdString(second->source.childAs<ExternalCopy>()->filename.value()),
              QDir(folder).absoluteFilePath("1-leaf.png"));
    // The resource remembers two paths: filepath keeps the original file, while the ExternalCopy
    // in its source names the copy.
    EXPECT_EQ(QString::fromStdString(first->filepath.value()), source);
    EXPECT_EQ(QString::fromStdString(second->filepath.value()), source);
    // Identifiers are numbered on their own, with the number at the end, whatever name the copied
    // file received.
    EXPECT_EQ(second->identifier.value(), "Untitled_Resource_1");
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).absoluteFilePath("1-leaf.png")));
    EXPECT_EQ(lastCommandName(), QStringLiteral("Add Linked Resource"));
}

TEST_F(PackageControllerEditsTest, FileThatCannotBeCopiedGivesNoResource)
{
    // Counted beforehand, because a failed copy must not leave an empty step in the undo history.
    const std::size_t commandsBefore = std::size_t(s.executed.size());
    const auto* resource = PackageController::addExternalLinkedResource(
        package, "bitmap", QStringLiteral("PNG"), QString(), s.folder.filePath("missing.png"), Append);
    EXPECT_FALSE(resource);
    EXPECT_TRUE(package->content.empty());
    EXPECT_EQ(std::size_t(s.executed.size()), commandsBefore);
}

// A resource's file path, format or type that the package cannot store
// failed every later save: each road that adds a resource refuses it, with
// no resource made, no copy and no undo step.
TEST_F(PackageControllerEditsTest, ResourceTextsThatCannotBeStoredAreRefused)
{
    // The control character U+0001 stands for text that cannot be stored. The file is really
    // created, so a refusal cannot be put down to a missing file. On a system that rejects such a
    // name, the assertion below ends the test.
    const QString source = s.folder.filePath(QStringLiteral("leaf\x01.png"));
    ASSERT_TRUE(writeFile(source, "pixels"));
    // A hex escape takes in every hex digit that follows it. "N" is not one, so the character ends
    // here; a letter from A to F in its place would become part of the escape.
    const QString bad = QStringLiteral("P\x01NG");
    const QString fine = s.folder.filePath(QStringLiteral("fine.png"));
    ASSERT_TRUE(writeFile(fine, "pixels"));
    struct Road
    {
        const char* name;
        std::function<const ResourceListener*()> add;
    };
    // Each entry spoils one text and keeps the others valid, so a refusal can be traced to that
    // text. The lambdas capture by reference and are called while those locals still exist.
    const std::vector<Road> roads = {
        {"linked path", [&] { return PackageController::addLinkedResource(package, "bitmap", QStringLiteral("PNG"), QString(), source, Append); }},
        {"linked format", [&] { return PackageController::addLinkedResource(package, "bitmap", bad, QString(), fine, Append); }},
        {"linked type", [&] { return PackageController::addLinkedResource(package, "bit\x01map", QStringLiteral("PNG"), QString(), fine, Append); }},
        {"copied path", [&] { return PackageController::addExternalLinkedResource(package, "bitmap", QStringLiteral("PNG"), QString(), source, Append); }},
        {"copied format", [&] { return PackageController::addExternalLinkedResource(package, "bitmap", bad, QString(), fine, Append); }},
        {"embedded path", [&] { return PackageController::addBinEmbeddedResource(package, "bitmap", QString(), QByteArray("x"), QStringLiteral("PNG"), source, Append); }},
        {"embedded format", [&] { return PackageController::addBinEmbeddedResource(package, "bitmap", QString(), QByteArray("x"), bad, QString(), Append); }},
    };
    for (const Road& road : roads) {
        // Adds the name of the entry to every failure message, since the checks in the loop are
        // the same for all of them.
        SCOPED_TRACE(road.name);
        const qsizetype before = s.executed.size();
        EXPECT_FALSE(road.add());
        EXPECT_TRUE(package->content.empty());
        EXPECT_EQ(s.executed.size(), before);
    }
    // The folder of copies must not even be created, so the texts have to be checked before any
    // file work begins.
    EXPECT_FALSE(QFileInfo::exists(s.folder.filePath(QStringLiteral("pkg.resources"))));
    // The same call with valid texts succeeds, which shows that the refusals above come from the
    // texts and not from the setup.
    EXPECT_TRUE(PackageController::addLinkedResource(package, "bitmap", QStringLiteral("PNG"), QString(), fine, Append));
}

TEST_F(PackageControllerEditsTest, GetOrAddGroup)
{
    const auto added = PackageController::getOrAddGroup(package, QStringLiteral("Folder"));
    ASSERT_TRUE(added);
    // The second request finds the folder by name and returns the same controller object, not just
    // another one for the same folder.
    EXPECT_EQ(PackageController::getOrAddGroup(package, QStringLiteral("Folder")).get(), added.get());
    EXPECT_EQ(PackageController::getGroupFromUrl(ObjectBox(package), QStringLiteral("pkg:///Folder")).get(),
              added->getGroup().get());
    EXPECT_EQ(PackageController::getOrAddGroup(package, QString())->getIdentifier(), QStringLiteral("Untitled_Folder"));
    // The search has to use the cleaned name. If it looked for "a b" as typed, it would miss "a_b"
    // and add another folder each time.
    const auto sanitised = PackageController::getOrAddGroup(package, QStringLiteral("a b"));
    EXPECT_EQ(sanitised->getIdentifier(), QStringLiteral("a_b"));
    // The same text again names the folder it added.
    EXPECT_EQ(PackageController::getOrAddGroup(package, QStringLiteral("a b")).get(), sanitised.get());
    // URL separators in the text never select another item: "a_b#x" is not
    // "a_b" with a fragment.
    const auto withQuery = PackageController::getOrAddGroup(package, QStringLiteral("a_b#x"));
    EXPECT_NE(withQuery.get(), sanitised.get());

    ASSERT_TRUE(s.modifier);
    // Erases the folder through the modifier while the test still holds its controller. The name
    // must then lead to a new folder at the end of the package, not back to the erased one.
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            return package->content.eraseObject(context, added->getGroup().get());
        },
        QString());
    const auto again = PackageController::getOrAddGroup(package, QStringLiteral("Folder"));
    ASSERT_TRUE(again);
    EXPECT_NE(again->getGroup().get(), added->getGroup().get());
    EXPECT_EQ(package->content.back(), again->getGroup().get());
}

// Puts questions to one controller: its names and paths, its metadata, and the file name of a
// dependency looked up by uid.
TEST_F(PackageControllerEditsTest, QuestionsAboutThePackage)
{
    auto* dependency = new Dependency();
    dependency->filename.setValueNoHistory("dep.mvx");
    dependency->uid.setValueNoHistory(42);
    package->dependencies.pushBackNoHistory(dependency);
    const auto* graph = PackageController::addGraph(package, QString(), Append);
    ASSERT_TRUE(graph);

    // The box holds a graph, not the package. The controller is that of the package containing the
    // graph, and it is the same shared object that getForPackage returns.
    const QSharedPointer<PackageController> controller = PackageController::get(ObjectBox(graph->getGraph().get()));
    ASSERT_TRUE(controller);
    EXPECT_EQ(PackageController::getForPackage(package), controller);
    EXPECT_EQ(controller->getIdentifier(), "pkg");
    EXPECT_EQ(controller->getFilePath(), QFileInfo(s.folder.filePath("pkg.mvx")).absoluteFilePath());
    EXPECT_EQ(controller->getFileName(), QStringLiteral("pkg.mvx"));
    // The box points to the package's own metadata member, not to a copy.
    EXPECT_EQ(controller->getMetadata().get(), &package->metadata);
    EXPECT_EQ(controller->getDependencyFilename(42), "dep.mvx");
    // Uid 43 belongs to no dependency, and the lookup answers with an empty name instead of
    // failing.
    EXPECT_EQ(controller->getDependencyFilename(43), "");
    EXPECT_FALSE(PackageController::isGraph(ObjectBox()));
    EXPECT_TRUE(PackageController::isGraph(ObjectBox(graph->getGraph().get())));
}

} // namespace
