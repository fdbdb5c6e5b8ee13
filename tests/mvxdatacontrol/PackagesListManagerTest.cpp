/*
 * Checks the packages list from registration to teardown: how uids are given and replaced, how
 * dependencies are repaired, collected and rewritten, and what is logged, announced and undone.
 * Most tests work on a fresh set of services, while a few use a bare manager to show that it works
 * without them. A package starts detached and is owned by the test until it is registered; from
 * then on the list answers for it, so tests delete just those they never registered. The last part
 * puts the signals of the list, of a package entry and of the reference arrivals into tables of
 * points, where listeners are attached, reached and dropped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "IoTestSupport.h"
#include "core/FileStatusWatcher.h"
#include "core/IUndoableCommand.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/package/PackageEntry.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"

#include "core/Msg.h"
#include "data/HistoryScratch.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Option.h"
#include "data/DataMessage.h"
#include "data/ListenerBase.h"
#include "data/ModificationContext.h"
#include "mvxdatacontrol/package/PackageListener.h"

#include "PackagesListFixture.h"
#include "support/EmitterRowSlotEdits.h"
#include "support/RunOnStack.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Dependency;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Group;
using Ptv::MVXData::Content::Package;
using PackagesListFixture::Services;

namespace {

// LogRecorder::texts() compares the category exactly, so this text has to be the one the manager
// logs under; otherwise the expected log lines are not found.
const QString kCategory = QStringLiteral("MVXDataControl/PackagesListManager");

// Writes the dependency without history and without any check, as if it had been read from a file.
// Tests can thus build clashes, repeats and empty names that the manager's own addDependency()
// would not produce, and no command is recorded for it.
Dependency* addDependency(Package* package, const std::string& filename, unsigned uid)
{
    auto* dependency = new Dependency();
    dependency->filename.setValueNoHistory(filename);
    dependency->uid.setValueNoHistory(uid);
    package->dependencies.pushBackNoHistory(dependency);
    return dependency;
}

// Keeps the order of the dependencies, and an empty filename stays in the list as an empty string,
// so a comparison also shows which unnamed ones were kept.
QStringList dependencyFiles(const Package* package)
{
    QStringList files;
    for (const Dependency* dependency : package->dependencies.items())
        files.append(QString::fromStdString(dependency->filename.value()));
    return files;
}

// Each test gets its own services and temporary folder, so uids, commands and log lines of one
// test do not reach another.
class PackagesListManagerTest : public testing::Test
{
protected:
    // Only joins the name to the folder and creates nothing. Tests that read a package have to
    // write the file first; the others need just a distinct path.
    QString path(const QString& name) const { return s.folder.filePath(name); }
    // Zero stands for a package that is not registered.
    std::uint32_t uidOf(Package* package) const { return s.packages->getPackageUid(package); }
    /// The packages collected from the package registered under the file,
    /// in order.
    QList<Package*> collectedFrom(Package* package, const QString& file)
    {
        // The start record carries the uid the package has now, so the package must be registered
        // before this is called.
        PackageToLoadList collected;
        s.packages->collectDependencies(collected, Services::record(package, uidOf(package), path(file)));
        QList<Package*> order;
        for (const PackageToLoad& record : collected)
            order.append(record.package.get());
        return order;
    }

    Services s;
};

TEST_F(PackagesListManagerTest, BatchOfInputsGetsDistinctUidsAndIsAnnouncedInOrder)
{
    QList<const Package*> announced;
    QObject receiver; // disconnects the handler before `announced` goes
    QObject::connect(s.packages.get(), &PackagesListManager::packageAdded, &receiver,
                     [&](const PackageEntry* entry) { announced.append(entry ? entry->getPackage().get() : nullptr); });
    Package* a = Services::newPackage("a");
    Package* b = Services::newPackage("b");

    // A uid of 0 asks the list to draw one. Both records ask for it in one batch, so the two draws
    // must differ from each other as well.
    const auto inserted = s.packages->registerPackages({Services::record(a, 0, path("a.mvx")),
                                                        Services::record(b, 0, path("b.mvx"))});

    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[0].get(), a);
    EXPECT_EQ(inserted[1].get(), b);
    EXPECT_NE(uidOf(a), 0u);
    EXPECT_NE(uidOf(b), 0u);
    EXPECT_NE(uidOf(a), uidOf(b));
    // The batch runs one command per package, not one for the whole batch.
    EXPECT_EQ(s.commandsNamed("Reference package").size(), 2);
    EXPECT_EQ(announced, (QList<const Package*>{a, b}));
    EXPECT_EQ(s.packages->getPackages(), (PackagesListManager::PackageBoxList{a, b}));
    EXPECT_TRUE(a->isAttachedToRoot());
}

TEST_F(PackagesListManagerTest, EachChangeOfTheListIsAnnouncedOnce)
{
    // Registered before the handlers are connected, so its own addition is not counted.
    Package* leaving = s.addPackage("leaving", path("leaving.mvx"));
    int added = 0;
    int removed = 0;
    // The receiver disconnects the handlers before the counters go (the
    // fixture's teardown removes packages too).
    QObject receiver;
    QObject::connect(s.packages.get(), &PackagesListManager::packageAdded, &receiver,
                     [&](const PackageEntry*) { ++added; });
    QObject::connect(s.packages.get(), &PackagesListManager::packageRemoved, &receiver,
                     [&](const PackageEntry*) { ++removed; });
    // One modification both inserts and erases, past registerPackages() and unregisterData(). The
    // announcements must therefore come from the change of the content itself, one for each
    // object.
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            s.packages->getRoot()->content.pushBack(context, Services::newPackage("arriving"));
            return s.packages->getRoot()->content.eraseObject(context, leaving);
        },
        QString());
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 1);
}

TEST_F(PackagesListManagerTest, ReferenceAndUnreferenceUndoRedoKeepUidAndPath)
{
    Package* package = s.addPackage("p", path("p.mvx"));
    const std::uint32_t uid = uidOf(package);
    // value(0) gives a null pointer when no such command ran, so the assertion below fails cleanly
    // instead of reading past the end.
    auto reference = s.commandsNamed("Reference package").value(0).dynamicCast<Ptv::Core::IUndoableCommand>();
    ASSERT_TRUE(reference);

    ASSERT_TRUE(reference->undo());
    EXPECT_EQ(uidOf(package), 0u);
    // Redo has to restore the uid it had, not draw a new one: dependencies and URLs name the
    // package by that number.
    ASSERT_TRUE(reference->redo());
    EXPECT_EQ(uidOf(package), uid);
    EXPECT_EQ(s.packages->getPackageFilePath(package), path("p.mvx"));

    // The same round trip from the other side: undoing the removal must restore uid, path and the
    // lookup by uid together, and redoing it must clear the lookup again.
    s.packages->unregisterData({package});
    auto unreference = s.commandsNamed("Unreference package").value(0).dynamicCast<Ptv::Core::IUndoableCommand>();
    ASSERT_TRUE(unreference);
    EXPECT_EQ(uidOf(package), 0u);
    EXPECT_FALSE(package->isAttachedToRoot());
    ASSERT_TRUE(unreference->undo());
    EXPECT_EQ(uidOf(package), uid);
    EXPECT_EQ(s.packages->findPackageByUid(uid).get(), package);
    EXPECT_EQ(s.packages->getPackageFilePath(package), path("p.mvx"));
    ASSERT_TRUE(unreference->redo());
    EXPECT_EQ(s.packages->findPackageByUid(uid).get(), nullptr);
}

// The uid stored in the dependency is only a wish. Here nobody holds 7, so the package gets it and
// the referrer needs no rewriting.
TEST_F(PackagesListManagerTest, DependencyKeepsItsUidWhenFree)
{
    Package* referrer = s.addPackage("r", path("r.mvx"));
    Dependency* dependency = addDependency(referrer, path("d.mvx").toStdString(), 7);
    Package* read = Services::newPackage("d");

    const auto inserted = s.packages->registerPackages({Services::record(read, 7, path("d.mvx"), referrer)});

    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(uidOf(read), 7u);
    EXPECT_EQ(dependency->uid.value(), 7u);
}

// The uid 7 belongs to another package, so the new one gets a fresh uid, and whatever in the
// referrer named it by 7 has to follow: the dependency's uid and the URL in `desc`.
TEST_F(PackagesListManagerTest, TakenUidIsReplacedAndReferencesFollow)
{
    Package* other = Services::newPackage("other");
    s.packages->registerPackages({Services::record(other, 7, path("other.mvx"))});
    Package* referrer = s.addPackage("r", path("r.mvx"));
    // The filename differs from the path of the record on purpose: it shows that the dependency is
    // also rewritten to the path the file was really read from.
    Dependency* dependency = addDependency(referrer, "old/d.mvx", 7);
    referrer->desc.setValueNoHistory("pkg:///Graph?dependency=7");
    // A URL with another uid must stay as it is. This shows that the rewriting compares the number
    // and does not touch each `dependency=` it meets.
    referrer->formatVersion.setValueNoHistory("pkg:///Graph?dependency=8");
    Package* read = Services::newPackage("d");

    s.packages->registerPackages({Services::record(read, 7, path("d.mvx"), referrer)});

    const std::uint32_t uid = uidOf(read);
    EXPECT_NE(uid, 0u);
    EXPECT_NE(uid, 7u);
    EXPECT_EQ(dependency->uid.value(), uid);
    EXPECT_EQ(QString::fromStdString(dependency->filename.value()), path("d.mvx"));
    EXPECT_EQ(QString::fromStdString(referrer->desc.value()), QStringLiteral("pkg:///Graph?dependency=%1").arg(uid));
    EXPECT_EQ(referrer->formatVersion.value(), "pkg:///Graph?dependency=8");
    EXPECT_EQ(uidOf(other), 7u);
}

// The file is in the list under 12 while the referrer expects it under 7. The loaded package wins:
// the dependency and the URL change from 7 to 12, nothing is inserted, and the copy just read is
// deleted.
TEST_F(PackagesListManagerTest, FileLoadedAlreadyKeepsItsRegistrationAndTheCopyIsDiscarded)
{
    Package* loaded = Services::newPackage("d");
    s.packages->registerPackages({Services::record(loaded, 12, path("d.mvx"))});
    Package* referrer = s.addPackage("r", path("r.mvx"));
    Dependency* dependency = addDependency(referrer, path("d.mvx").toStdString(), 7);
    referrer->desc.setValueNoHistory("pkg:///Graph?dependency=7");
    // The box turns null when its package is deleted, which is how the test can see the copy go
    // without touching freed memory.
    Ptv::Data::DataPointerBox<Package> copy(Services::newPackage("d again"));

    const auto inserted = s.packages->registerPackages({Services::record(copy.get(), 7, path("d.mvx"), referrer)});

    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(dependency->uid.value(), 12u);
    EXPECT_EQ(referrer->desc.value(), "pkg:///Graph?dependency=12");
    EXPECT_EQ(copy.get(), nullptr) << "the second copy of a loaded file must not leak";
    EXPECT_EQ(s.packages->getPackages().size(), 2);
    EXPECT_EQ(s.log->texts(1, kCategory).size(), 1);
}

TEST_F(PackagesListManagerTest, SameFileSpelledOtherwiseIsOnePackage)
{
    // The folder is made so that "sub/../x.mvx" leads to x.mvx on disk too, not only as text.
    QDir(s.folder.path()).mkdir("sub");
    Package* first = s.addPackage("x", path("x.mvx"));
    Ptv::Data::DataPointerBox<Package> again(Services::newPackage("x"));

    // A record without a referrer and with uid 0 is still matched by its file, so the second
    // package is discarded rather than listed under a new uid.
    s.packages->registerPackages({Services::record(again.get(), 0, path("sub/../x.mvx"))});

    EXPECT_EQ(again.get(), nullptr);
    EXPECT_EQ(s.packages->getPackages().size(), 1);
    EXPECT_EQ(s.packages->findPackageByFilePath(path("sub/../x.mvx")).get(), first);
    EXPECT_EQ(s.packages->findPackageByFilePath(path("./x.mvx")).get(), first);
}

// The package is its own referrer here. When 7 is taken, its dependency on itself follows to the
// new uid, but "?himself" must not be replaced by the path as an ordinary filename would be.
TEST_F(PackagesListManagerTest, HimselfDependencyKeepsItsNameWhenRenumbered)
{
    Package* other = Services::newPackage("other");
    s.packages->registerPackages({Services::record(other, 7, path("other.mvx"))});
    Package* self = Services::newPackage("self");
    Dependency* himself = addDependency(self, "?himself", 7);

    s.packages->registerPackages({Services::record(self, 7, path("self.mvx"), self)});

    EXPECT_NE(uidOf(self), 7u);
    EXPECT_EQ(himself->uid.value(), uidOf(self));
    EXPECT_EQ(himself->filename.value(), "?himself");
}

TEST_F(PackagesListManagerTest, BatchUidIsNeverDrawnForAnotherRecord)
{
    // Clock and counter always add up to 5, for example a counter of 2 gives a clock of 3. This
    // steers the generator towards the very uid that the second record asks for.
    Ptv::MVXData::UidGenerator::setClock([] { return std::int64_t(5) - std::int64_t(Ptv::MVXData::UidGenerator::counter()); });
    Package* fresh = Services::newPackage("fresh");
    Package* five = Services::newPackage("five");

    // The record that needs a drawn uid comes first. The list must therefore look at the uids
    // wanted by the whole batch before it draws, or `fresh` could take 5 and `five` would lose it.
    s.packages->registerPackages({Services::record(fresh, 0, path("fresh.mvx")), Services::record(five, 5, path("five.mvx"))});
    // The clock is set through a static function, so it is taken back right after the batch,
    // before an expectation or another test can draw from it.
    Ptv::MVXData::UidGenerator::setClock({});

    EXPECT_EQ(uidOf(five), 5u);
    EXPECT_NE(uidOf(fresh), 5u);
    EXPECT_NE(uidOf(fresh), 0u);
}

// An empty path does not count as a file: two records without one are not copies of each other,
// unlike two records of the same path.
TEST_F(PackagesListManagerTest, PackagesWithoutFilesCanBothBeRegistered)
{
    Package* a = Services::newPackage("a");
    Package* b = Services::newPackage("b");
    EXPECT_EQ(s.packages->registerPackages({Services::record(a, 0, {}), Services::record(b, 0, {})}).size(), 2);
    EXPECT_NE(uidOf(a), uidOf(b));
}

TEST_F(PackagesListManagerTest, RenumberingRewritesTheRecordsOwnDependency)
{
    // Two dependencies of one package claim the uid 7 for two files; the
    // second file cannot keep 7, and only its own dependency may follow.
    Package* referrer = s.addPackage("r", path("r.mvx"));
    Dependency* first = addDependency(referrer, path("a.mvx").toStdString(), 7);
    Dependency* second = addDependency(referrer, path("b.mvx").toStdString(), 7);
    // Both dependencies survive the repair because their files differ, although their uids are
    // equal. The clash is left for registerPackages() to settle.
    PackageToLoadList records = s.packages->repairDependencies(Services::record(referrer, uidOf(referrer), path("r.mvx")));
    ASSERT_EQ(records.size(), 2);
    // Neither file is loaded, so the records need a package before they can be registered. The
    // test fills them in, in the order of the dependencies, as a loader would after reading each
    // path.
    records[0].package = Services::newPackage("a");
    records[1].package = Services::newPackage("b");

    s.packages->registerPackages(records);

    EXPECT_EQ(first->uid.value(), 7u);
    EXPECT_EQ(QString::fromStdString(first->filename.value()), path("a.mvx"));
    EXPECT_EQ(second->uid.value(), uidOf(records[1].package));
    EXPECT_NE(second->uid.value(), 7u);
    EXPECT_EQ(QString::fromStdString(second->filename.value()), path("b.mvx"));
}

// Eight dependencies go in and five stay. The two spellings of p.mvx lead back to the package
// itself and are removed, as is the second q.mvx. The unnamed one with 999 stays but yields no
// record, because no package has that uid, which leaves four records for five dependencies.
TEST_F(PackagesListManagerTest, RepairRemovesSelfAndRepeatedDependencies)
{
    QDir(s.folder.path()).mkdir("sub");
    Package* known = s.addPackage("known", path("known.mvx"));
    Package* package = Services::newPackage("p");
    addDependency(package, "?himself", 3);
    addDependency(package, path("p.mvx").toStdString(), 4);
    addDependency(package, path("sub/../p.mvx").toStdString(), 5);
    addDependency(package, path("q.mvx").toStdString(), 6);
    addDependency(package, path("q.mvx").toStdString(), 6);
    addDependency(package, "", 999);
    // With no filename the dependency can only be resolved by its uid. It and the named one after
    // it lead to the same package, yet both are kept and each gives a record.
    addDependency(package, "", uidOf(known));
    addDependency(package, path("known.mvx").toStdString(), uidOf(known));

    const PackageToLoadList records = s.packages->repairDependencies(Services::record(package, 0, path("p.mvx")));

    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].package.get(), package);
    // The record takes the uid written in the dependency, 3, and not the 0 that was passed in for
    // the package.
    EXPECT_EQ(records[0].uid, 3u);
    EXPECT_EQ(records[0].path, path("p.mvx"));
    EXPECT_EQ(records[1].path, path("q.mvx"));
    // A file that is not loaded yet gives a record with a path and no package; the caller has to
    // read it.
    EXPECT_EQ(records[1].package.get(), nullptr);
    EXPECT_EQ(records[2].package.get(), known);
    EXPECT_EQ(records[2].path, path("known.mvx"));
    EXPECT_EQ(records[3].package.get(), known);
    for (const PackageToLoad& record : records)
        EXPECT_EQ(record.referrer.get(), package);
    EXPECT_EQ(dependencyFiles(package),
              (QStringList{"?himself", path("q.mvx"), QString(), QString(), path("known.mvx")}));
    // The messages quote the filename as it was written, so "sub/../p.mvx" appears in that form
    // although it was compared as the same file.
    EXPECT_EQ(s.log->texts(1, kCategory),
              (QStringList{QStringLiteral("Removed bad himself dependency %1").arg(path("p.mvx")),
                           QStringLiteral("Removed bad himself dependency %1").arg(path("sub/../p.mvx")),
                           QStringLiteral("Removed multi dependency '%1'").arg(path("q.mvx"))}));
    // The package was only repaired and not registered, so the test still owns it.
    delete package;
}

// The first argument is the package depended on and the second the one that receives the
// dependency: addDependency(b, a) writes into `a`.
TEST_F(PackagesListManagerTest, AddAndRemoveDependencies)
{
    Package* a = s.addPackage("a", path("a.mvx"));
    Package* b = s.addPackage("b", path("b.mvx"));

    EXPECT_TRUE(s.packages->addDependency(a, a));
    // Adding a dependency that is there already answers true and changes nothing, so callers may
    // add without looking first.
    EXPECT_TRUE(s.packages->addDependency(a, a));
    ASSERT_EQ(a->dependencies.size(), 1u);
    EXPECT_EQ(a->dependencies.itemAt(0)->filename.value(), "?himself");
    EXPECT_EQ(a->dependencies.itemAt(0)->uid.value(), uidOf(a));

    EXPECT_TRUE(s.packages->addDependency(b, a));
    ASSERT_EQ(a->dependencies.size(), 2u);
    EXPECT_EQ(QString::fromStdString(a->dependencies.itemAt(1)->filename.value()), path("b.mvx"));
    EXPECT_EQ(a->dependencies.itemAt(1)->type.value(), "package");

    // A package outside the list has no uid to refer to, so it is refused like a null one, and the
    // referrer's dependencies stay untouched.
    Package* unregistered = Services::newPackage("u");
    EXPECT_FALSE(s.packages->addDependency(unregistered, a));
    EXPECT_FALSE(s.packages->addDependency({}, a));
    EXPECT_EQ(a->dependencies.size(), 2u);

    // Uid 0 means no package, so asking to remove 0 must not sweep away dependencies that merely
    // have no uid yet. The entry added here has to survive the call below.
    addDependency(b, "zero.mvx", 0);
    s.packages->removeDependenciesWithUid(b, 0);
    EXPECT_EQ(b->dependencies.size(), 1u);
    s.packages->removeDependenciesWithUid(a, uidOf(b));
    EXPECT_EQ(dependencyFiles(a), QStringList{"?himself"});
    delete unregistered;
}

// A dependency is added in a command group of its own: a listener of the
// list that throws takes the edit back, and the group is closed all the
// same (later commands do not join it).
TEST_F(PackagesListManagerTest, AListenerThatThrowsAtAnAddedDependencyLeavesNoGroupOpen)
{
    Package* a = s.addPackage("a", path("a.mvx"));
    Package* b = s.addPackage("b", path("b.mvx"));
    // Lives on the stack of the test, so it says it is not owned by the object it listens to, and
    // it has to be removed before it goes out of scope. Its interest is limited to inserted
    // children, the step at which it throws.
    struct Thrower : Ptv::Data::ListenerBase
    {
        bool isOwnedByObject() const override { return false; }
        Ptv::Data::ListenerPriority priority() const override { return 2; }
        std::int32_t interest() const override { return Ptv::Data::MessageKind::ChildrenInserted; }
        void notify(const Ptv::Data::DataMessage&) override { throw std::runtime_error("a listener failed"); }
    } thrower;
    a->dependencies.addListener(thrower);
    // Drops the commands of the two registrations, so the names collected below come from the
    // failing call alone.
    s.executed.clear();
    EXPECT_THROW(s.packages->addDependency(b, a), std::runtime_error);
    // Taken off before the second addition, which must succeed on the same list after the failure.
    a->dependencies.removeListener(&thrower);
    QStringList names;
    for (const Ptv::Core::ICommand::SPtr& command : s.executed)
        names.append(command->name());
    // The opening command is matched by the start of its name and the closing one by the whole
    // name. Equal counts mean that each group that was opened was closed too.
    EXPECT_EQ(names.filter(QRegularExpression("^BeginGroupCommand")).size(), names.count("EndGroupCommand"))
        << "a command group was left open: " << names.join(", ").toStdString();
    EXPECT_TRUE(a->dependencies.empty());
    EXPECT_TRUE(s.packages->addDependency(b, a));
    EXPECT_EQ(a->dependencies.size(), 1u);
}

// The walk goes from `a` to `b` to `c`. The way back from `c` to `a` ends there, since `a` is
// already being visited, so `c` is finished first, then `b`, then `a`. The dependency of `a` on
// itself adds no second entry.
TEST_F(PackagesListManagerTest, CollectsDependenciesFirstAndEachOnce)
{
    Package* a = s.addPackage("a", path("a.mvx"));
    Package* b = s.addPackage("b", path("b.mvx"));
    Package* c = s.addPackage("c", path("c.mvx"));
    s.packages->addDependency(b, a);
    s.packages->addDependency(c, b);
    s.packages->addDependency(a, c); // a cycle
    s.packages->addDependency(a, a);

    EXPECT_EQ(collectedFrom(a, "a.mvx"), (QList<Package*>{c, b, a}));
}

TEST_F(PackagesListManagerTest, CollectsAChainOfDependenciesAsLongAsTheListOnASmallStack)
{
    // Each package depends on the next: the deepest comes first.
    constexpr int length = 100000;
    // The packages go in as one batch and the links are added afterwards, since addDependency()
    // needs both ends registered.
    PackageToLoadList batch;
    std::vector<Package*> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(Services::newPackage("p" + std::to_string(i)));
        batch.append(Services::record(chain.back(), 0, path(QStringLiteral("p%1.mvx").arg(i))));
    }
    s.packages->registerPackages(batch);
    // Package i gets package i + 1 as its dependency, so the loop stops one short and the last
    // package depends on nothing.
    for (int i = 0; i + 1 < length; ++i)
        ASSERT_TRUE(s.packages->addDependency(chain[std::size_t(i + 1)], chain[std::size_t(i)]));

    PackageToLoadList collected;
    // 256 KiB shared by 100000 levels is less than 3 bytes a level. A walk that calls itself for
    // each dependency cannot fit, so the collection has to keep its open packages on the heap.
    EXPECT_TRUE(TestSupport::runOnStackOf(256 * 1024, [&] {
        s.packages->collectDependencies(collected, Services::record(chain.front(), uidOf(chain.front()),
                                                                    path(QStringLiteral("p0.mvx"))));
    }));
    // The size is asserted first because the loop below indexes by it.
    ASSERT_EQ(collected.size(), length);
    // The order is turned round: entry 0 is package 99999 and the last entry is package 0. A wrong
    // order stops at its first mismatch instead of printing one failure for each package.
    for (int i = 0; i < length; ++i)
        ASSERT_EQ(collected[i].package.get(), chain[std::size_t(length - 1 - i)]) << i;
}

TEST_F(PackagesListManagerTest, CollectsASharedDependencyOnceAfterEachOfItsReferrers)
{
    // a depends on b and c, both on d; d depends on a (a cycle back).
    Package* a = s.addPackage("a", path("a.mvx"));
    Package* b = s.addPackage("b", path("b.mvx"));
    Package* c = s.addPackage("c", path("c.mvx"));
    Package* d = s.addPackage("d", path("d.mvx"));
    s.packages->addDependency(b, a);
    s.packages->addDependency(c, a);
    s.packages->addDependency(d, b);
    s.packages->addDependency(d, c);
    s.packages->addDependency(a, d);

    // From `a` the walk enters `b` and then `d`, whose link back to `a` is skipped, so `d` and `b`
    // are finished in that order. `c` then finds `d` collected already and follows, and `a` closes
    // the list.
    EXPECT_EQ(collectedFrom(a, "a.mvx"), (QList<Package*>{d, b, c, a}));
}

TEST_F(PackagesListManagerTest, Queries)
{
    Package* a = s.addPackage("a", path("a.mvx"));
    // Values that name nothing, namely uid 0, a null package and an index below or beyond the
    // list, answer null or empty instead of failing.
    EXPECT_EQ(s.packages->findPackageByUid(0).get(), nullptr);
    EXPECT_EQ(s.packages->getPackageFilePath({}), QString());
    EXPECT_EQ(s.packages->getPackageByIndex(0).get(), a);
    EXPECT_EQ(s.packages->getPackageByIndex(1).get(), nullptr);
    EXPECT_EQ(s.packages->getPackageByIndex(-1).get(), nullptr);

    QString changedTo;
    s.packages->packageFilePathChanged.connect(
        [&](const PackagesListManager::PackageBox&, const QString& changed) { changedTo = changed; });
    // Moving a package changes the lookup by path in the same step: the new path finds it and the
    // old one no longer does.
    EXPECT_TRUE(s.packages->setPackageFilePath(a, path("moved.mvx")));
    EXPECT_EQ(changedTo, path("moved.mvx"));
    EXPECT_EQ(s.packages->findPackageByFilePath(path("moved.mvx")).get(), a);
    EXPECT_EQ(s.packages->findPackageByFilePath(path("a.mvx")).get(), nullptr);
    // A package that is not in the list has no path to set, so the call answers false and the test
    // deletes the package itself.
    Package* loose = Services::newPackage("loose");
    EXPECT_FALSE(s.packages->setPackageFilePath(loose, path("x.mvx")));
    delete loose;
}

// No services are registered here, so there is no command manager or modifier to go through. The
// list must still attach, number and release packages by itself.
TEST(PackagesListManagerAlone, RegistersAndUnregistersWithoutServices)
{
    PackagesListManager manager;
    // newPackage() and record() are static, so they can be used without creating the services they
    // belong to.
    Ptv::Data::DataPointerBox<Package> package(Services::newPackage("a"));
    EXPECT_EQ(manager.registerPackages({Services::record(package.get(), 0, QStringLiteral("/tmp/none/a.mvx"))}).size(), 1);
    EXPECT_TRUE(package->isAttachedToRoot());
    EXPECT_NE(manager.getPackageUid(package), 0u);
    manager.unregisterData({package});
    EXPECT_EQ(manager.getPackageUid(package), 0u);
    EXPECT_TRUE(manager.getPackages().isEmpty());
}

TEST(PackagesListManagerAlone, DestructionReleasesEntriesAndPackages)
{
    auto manager = std::make_unique<PackagesListManager>();
    Ptv::Data::DataPointerBox<Package> package(Services::newPackage("a"));
    manager->registerPackages({Services::record(package.get(), 0, QStringLiteral("/tmp/none/a.mvx"))});
    // Nothing was unregistered before, so the null box below shows that the destructor itself
    // deletes the package.
    manager.reset();
    EXPECT_EQ(package.get(), nullptr);
}

// A slot of the announcement of the first package of a batch ends the list
// (the program shuts its services down): the other packages are not
// announced and nothing of the list is read again.
TEST(PackagesListManagerAlone, AnAdditionSlotMayEndTheList)
{
    // The test owns the manager through this pointer and the slot clears it, so the manager is
    // destroyed while its own registerPackages() is still running.
    auto manager = std::make_unique<PackagesListManager>();
    Ptv::Data::DataPointerBox<Package> first(Services::newPackage("a"));
    Ptv::Data::DataPointerBox<Package> second(Services::newPackage("b"));
    int announced = 0;
    QObject::connect(manager.get(), &PackagesListManager::packageAdded, [&manager, &announced] {
        ++announced;
        manager.reset();
    });
    // The owning pointer becomes null in the middle of the call, so the call is made through a
    // plain one. It dangles as soon as the call returns and must not be used again.
    PackagesListManager* registering = manager.get();
    registering->registerPackages({Services::record(first.get(), 0, QStringLiteral("/tmp/none/a.mvx")),
                                   Services::record(second.get(), 0, QStringLiteral("/tmp/none/b.mvx"))});
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(announced, 1);
    // Both packages are gone, including the second, which was not announced.
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
}

TEST_F(PackagesListManagerTest, DestructionRunsNoCommandAndAnnouncesNothing)
{
    // With live services the list still goes without an undo record or a
    // message: the packages are deleted at once.
    auto manager = std::make_unique<PackagesListManager>();
    Ptv::Data::DataPointerBox<Package> package(Services::newPackage("b"));
    manager->registerPackages({Services::record(package.get(), 0, path(QStringLiteral("b.mvx")))});
    ASSERT_TRUE(package->isAttachedToRoot());
    int removed = 0;
    QObject::connect(manager.get(), &PackagesListManager::packageRemoved, [&removed] { ++removed; });
    // Registering has recorded commands already, so the count before the destruction is compared
    // rather than an empty list expected.
    const qsizetype commandsBefore = s.executed.size();
    // This is a second list beside the one of the services; only this one ends here, while the
    // command manager that would record a command is still running.
    manager.reset();
    EXPECT_EQ(package.get(), nullptr);
    EXPECT_EQ(s.executed.size(), commandsBefore);
    EXPECT_EQ(removed, 0);
}

// ---- Files ----------------------------------------------------------------------

QByteArray packageFile(const QByteArray& head, const QByteArray& dependencies)
{
    // The version is asked from the test support and not written out, so the files stay at the
    // current version when it changes.
    const QByteArray kCurrent = IoTest::currentVersion().toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"p\"/>" + head
        + "<formatVersion v=\"" + kCurrent + "\"/><updaterVersion v=\"" + kCurrent
        + "\"/><fileUID v=\"{0}\"/><versionUID v=\"0\"/><dependencies>" + dependencies
        + "</dependencies><content/></package>";
}

// The filename goes into the XML as it is, without escaping, so it must not contain characters
// with a meaning there. A relative name stays relative.
QByteArray dependencyElement(const QByteArray& file, unsigned uid)
{
    return "<dependency><filename v=\"" + file + "\"/><uid v=\"" + QByteArray::number(uid)
        + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
}

// Adds real files to the tests of the list: write() puts a package file into the temporary folder
// and read() loads it without registering it.
class PackagesListFilesTest : public PackagesListManagerTest
{
protected:
    // The outcome comes back in two ways: the returned box is null on failure and `failed` is
    // written for both results. The report may be null when the messages are not wanted.
    PackagesListManager::PackageBox read(const QString& file, bool& failed,
                                         const std::shared_ptr<Ptv::Core::Msg>& report)
    {
        int flags = 1;
        return s.packages->readPackageFile(file, failed, progress, {}, nullptr, report, nullptr, flags);
    }
    // The assertion leaves only this function, not the test that called it. After a failed write
    // the test goes on and its reads fail as well.
    void write(const QString& name, const QByteArray& text) { ASSERT_TRUE(TestSupport::writeFile(path(name), text)); }

    struct : Ptv::Core::ProgressCB
    {
        // The reader wants a progress receiver; these tests have no use for the values.
        void setProgress(float) override {}
    } progress;
};

TEST_F(PackagesListFilesTest, ReadingReportsUnderTheFilesName)
{
    write("good.mvx", packageFile({}, {}));
    write("junk.mvx", "not a package at all");
    auto report = std::make_shared<Ptv::Core::Msg>();
    // Starts as the opposite of what is expected, so the check below proves that reading has
    // written it.
    bool failed = true;

    const auto good = read(path("good.mvx"), failed, report);
    ASSERT_TRUE(good);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(report->children().isEmpty());
    EXPECT_FALSE(good->parent()) << "reading registers nothing";
    // Reading leaves the package detached and without an owner, so the test has to delete it.
    delete good.get();

    EXPECT_FALSE(read(path("junk.mvx"), failed, report));
    EXPECT_TRUE(failed);
    ASSERT_EQ(report->children().size(), 1);
    // The report gets one child for the failed file, titled with the bare file name, and the
    // details hang below that child.
    EXPECT_EQ(report->children()[0]->text(), QStringLiteral("junk.mvx"));
    EXPECT_FALSE(report->children()[0]->children().isEmpty());

    // Without a report the failure is still told through the result and the flag. It adds no child
    // either, which is why the next failure makes two and not three.
    EXPECT_FALSE(read(path("junk.mvx"), failed, nullptr));
    EXPECT_TRUE(failed);
    // A location that cannot be reached fails like a broken file and is also reported under the
    // last part of its path.
    EXPECT_FALSE(read(QStringLiteral("nolib://somewhere/alias.mvx"), failed, report));
    EXPECT_EQ(report->children().size(), 2);
    EXPECT_EQ(report->children()[1]->text(), QStringLiteral("alias.mvx"));
}

TEST_F(PackagesListFilesTest, UnsavedPackages)
{
    const auto named = s.packages->createUnsavedPackage(QStringLiteral("Output"));
    const auto unnamed = s.packages->createUnsavedPackage(QString());
    EXPECT_EQ(named->identifier.value(), "Output");
    EXPECT_EQ(unnamed->identifier.value(), "Unsaved Package");
    const QString id = QString::fromStdString(named->fileUID.value());
    // A UUID in braces has 32 hex digits, 4 hyphens and 2 braces, which makes 38 characters.
    EXPECT_EQ(id.size(), 38);
    EXPECT_TRUE(id.startsWith('{') && id.endsWith('}'));
    EXPECT_NE(named->fileUID.value(), unnamed->fileUID.value());
    // Creating a package does not register it. It gets a uid only from the call below, where the
    // empty paths keep the two from being taken for one file.
    EXPECT_EQ(s.packages->getPackageUid(named), 0u);
    EXPECT_EQ(s.packages->registerPackages({Services::record(named.get(), 0, {}), Services::record(unnamed.get(), 0, {})}).size(), 2);
}

// Follows a load step by step: read the main file, register it, repair its dependencies, read the
// files they name, and register those. The last step finds 7 taken by another package, so the
// dependency and the URL in `desc` of the main package must change together.
TEST_F(PackagesListFilesTest, LoadingRenumbersADependencyWhoseUidIsTaken)
{
    Package* other = Services::newPackage("other");
    s.packages->registerPackages({Services::record(other, 7, path("other.mvx"))});
    write("main.mvx", packageFile("<desc v=\"pkg:///G?dependency=7\"/>", dependencyElement("dep.mvx", 7)));
    write("dep.mvx", packageFile({}, {}));

    bool failed = true;
    auto report = std::make_shared<Ptv::Core::Msg>();
    const auto main = read(path("main.mvx"), failed, report);
    ASSERT_TRUE(main) << report->toString(2).toStdString();
    s.packages->registerPackages({Services::record(main.get(), 0, path("main.mvx"))});
    PackageToLoadList dependencies = s.packages->repairDependencies(Services::record(main.get(), 0, path("main.mvx")));
    ASSERT_EQ(dependencies.size(), 1);
    EXPECT_EQ(dependencies[0].uid, 7u);
    // The file says just "dep.mvx". The repair makes it absolute against the folder of the package
    // that names it, so it can be read from any working directory.
    EXPECT_EQ(dependencies[0].path, QDir(s.folder.path()).absoluteFilePath("dep.mvx"));
    dependencies[0].package = read(dependencies[0].path, failed, report);
    ASSERT_TRUE(dependencies[0].package);
    // The records come from the repair and so carry their referrer, through which the new uid
    // finds its way back into the main package.
    s.packages->registerPackages(dependencies);

    const std::uint32_t uid = uidOf(dependencies[0].package.get());
    EXPECT_NE(uid, 7u);
    EXPECT_EQ(uidOf(other), 7u);
    EXPECT_EQ(main->dependencies.itemAt(0)->uid.value(), uid);
    EXPECT_EQ(QString::fromStdString(main->desc.value()), QStringLiteral("pkg:///G?dependency=%1").arg(uid));
    // The three are `other`, the main package and its dependency.
    EXPECT_EQ(s.packages->getPackages().size(), 3);
}

// ---- Identifier paths ------------------------------------------------------------

class PackagesListPathsTest : public PackagesListManagerTest
{
protected:
    // Builds a package with a group F that holds the graph G, and beside it a graph Holder whose
    // options will carry the URLs. The edits keep no history, so they leave no commands behind
    // that undoLast() could pick up.
    void SetUp() override
    {
        package = s.addPackage("pkg", path("pkg.mvx"));
        folder = new Group();
        folder->identifier.setValueNoHistory("F");
        package->content.pushBackNoHistory(folder);
        graph = new Graph();
        graph->identifier.setValueNoHistory("G");
        folder->content.pushBackNoHistory(graph);
        holder = new Graph();
        holder->identifier.setValueNoHistory("Holder");
        package->content.pushBackNoHistory(holder);
        // The uid is drawn when the package is registered, so the text for the URLs can only be
        // made after that.
        uid = QString::number(uidOf(package));
    }

    Package* package = nullptr;
    Group* folder = nullptr;
    Graph* graph = nullptr;
    Graph* holder = nullptr;
    QString uid;
};

TEST_F(PackagesListPathsTest, ListsAndRewritesUrlsBelowTheOldPath)
{
    const std::string dependency = "?dependency=" + uid.toStdString();
    const std::string below = "pkg:///F/G" + dependency;
    const std::string itself = "pkg:///F" + dependency;
    const std::string unresolved = "pkg:///F/G";
    for (const std::string& value : {below, itself, "pkg:///FG" + dependency, std::string("pkg:///F/G?dependency=999"),
                                     unresolved})
        holder->options.pushBackNoHistory(Ptv::MVXData::Content::createOption("url", value));
    // Neither the package's "desc" nor an option's "name" is examined.
    package->desc.setValueNoHistory(below);
    holder->options.pushBackNoHistory(Ptv::MVXData::Content::createOption(below, "plain"));

    const QString oldPath = QString::fromStdString(itself);
    const QStringList affected = s.packages->getAffectedPaths(oldPath);
    EXPECT_EQ(affected, (QStringList{QString::fromStdString(below), oldPath, QString::fromStdString(below)}));

    const QString newPath = QStringLiteral("pkg:///H?dependency=%1").arg(uid);
    bool replaced = false;
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            // The answer is carried out in a variable because the value returned by the lambda is
            // the one meant for the modifier.
            replaced = s.packages->replaceOldIdentifierInPath(context, s.packages->getRoot().get(), affected, newPath,
                                                              oldPath);
            return true;
        },
        QString());
    EXPECT_TRUE(replaced);
    QStringList values;
    for (const Ptv::MVXData::Content::Option* option : holder->options.items())
        values.append(QString::fromStdString(option->value.value()));
    // Looks at the first five options only; the sixth is the one with the URL in its name. The URL
    // without a dependency part keeps its text.
    EXPECT_EQ(values.mid(0, 5),
              (QStringList{QStringLiteral("pkg:///H/G?dependency=%1").arg(uid), newPath,
                           QString::fromStdString("pkg:///FG" + dependency), QStringLiteral("pkg:///F/G?dependency=999"),
                           QString::fromStdString(unresolved)}));
    EXPECT_EQ(package->desc.value(), below);

    // The replacement ran as the last command, so one undo has to bring back both rewritten
    // values.
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(holder->options.itemAt(0)->value.value(), below);
    EXPECT_EQ(holder->options.itemAt(1)->value.value(), itself);
}

TEST_F(PackagesListPathsTest, InactivePackagesAreLeftAlone)
{
    holder->options.pushBackNoHistory(
        Ptv::MVXData::Content::createOption("url", "pkg:///F/G?dependency=" + uid.toStdString()));
    // The same URL is listed while the package is active, so the empty answer here is due to the
    // flag alone.
    PackageListener::get(package)->setFlag(PackageListener::Active, false);
    EXPECT_TRUE(s.packages->getAffectedPaths(QStringLiteral("pkg:///F?dependency=%1").arg(uid)).isEmpty());
}

TEST_F(PackagesListPathsTest, ReplacementAnswersFalseWhenNothingIsToBeDone)
{
    // A scratch history is enough for the context, since neither call is expected to change
    // anything.
    auto history = std::make_shared<Ptv::Data::HistoryScratch>();
    Ptv::Data::ModificationContext context(history);
    // The two cases are an empty list of affected paths, and an old path equal to the new one even
    // though a path is listed.
    EXPECT_FALSE(s.packages->replaceOldIdentifierInPath(context, s.packages->getRoot().get(), {}, "pkg:///A", "pkg:///B"));
    EXPECT_FALSE(s.packages->replaceOldIdentifierInPath(context, s.packages->getRoot().get(), {"pkg:///A"}, "pkg:///A",
                                                        "pkg:///A"));
}

} // namespace

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// The packages list of fresh services (the services own the manager, so
/// that no listener ends it): registering a new package is the addition
/// each call announces, registering one and unregistering it again the
/// removal, and moving one registered package to a new path each call the
/// path change.
class PackagesListPoint : public TestSupport::EmitterPoint
{
public:
    // Selects both the signal that listen() connects to and the change that reach() makes, so the
    // two must be kept in step.
    enum class Point { Added, Removed, PathChanged };

    explicit PackagesListPoint(Point point)
        : m_point(point)
    {
    }
    // Attaches one listener and hands back the function that takes it off again. The connection is
    // held by value in that function, so it can be called from inside the listener too.
    std::function<void()> listen(std::function<void()> heard) override
    {
        PackagesListManager* manager = m_services.packages.data();
        if (m_point == Point::PathChanged) {
            boost::signals2::connection connection = manager->packageFilePathChanged.connect(
                [heard](const PackagesListManager::PackageBox&, const QString&) { heard(); });
            return [connection]() mutable { connection.disconnect(); };
        }
        const auto signal =
            m_point == Point::Removed ? &PackagesListManager::packageRemoved : &PackagesListManager::packageAdded;
        // The manager is sender and context at once, so the connection ends with it. The direct
        // connection runs the listener inside the emission, which is the moment under test.
        const QMetaObject::Connection connection = QObject::connect(
            manager, signal, manager, [heard] { heard(); }, Qt::DirectConnection);
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override
    {
        // The number makes each call a change of its own: a repeated path would be taken for a
        // loaded file and its package discarded, and nothing new would be announced.
        const int call = ++m_calls;
        if (m_point == Point::PathChanged) {
            // The package to move is registered at the first call and reused. It then goes to
            // moved1.mvx, moved2.mvx and so on, each a path it did not have before.
            if (!m_moved)
                m_moved = m_services.addPackage("moved", m_services.folder.filePath(QStringLiteral("moved.mvx")));
            EXPECT_TRUE(m_services.packages->setPackageFilePath(
                PackagesListManager::PackageBox(m_moved), m_services.folder.filePath(QStringLiteral("moved%1.mvx").arg(call))));
            return;
        }
        const std::string identifier = "listed" + std::to_string(call);
        Ptv::MVXData::Content::Package* package =
            m_services.addPackage(identifier, m_services.folder.filePath(QString::fromStdString(identifier + ".mvx")));
        // The addition just made is announced as well, but a point for removals listens to the
        // other signal and hears only this step.
        if (m_point == Point::Removed)
            m_services.packages->unregisterPackages({PackagesListManager::PackageBox(package)});
    }

private:
    Point m_point;
    int m_calls = 0;
    PackagesListFixture::Services m_services;
    // Belongs to the list once registered, so it is not deleted here.
    Ptv::MVXData::Content::Package* m_moved = nullptr;
};

// The rows hold functions that make a point, not points, so each use starts from fresh services.
const std::vector<TestSupport::EmitterRow>& packagesListRows()
{
    using Point = PackagesListPoint::Point;
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"PackagesListManager packageAdded", [] { return std::make_unique<PackagesListPoint>(Point::Added); }},
        {"PackagesListManager packageRemoved", [] { return std::make_unique<PackagesListPoint>(Point::Removed); }},
        {"PackagesListManager packageFilePathChanged",
         [] { return std::make_unique<PackagesListPoint>(Point::PathChanged); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(PackagesListManagerListenerActionsTest, packagesListRows);

namespace {

/// An entry of a package file that grows while the entry forwards content
/// changes: the point is its `fileContentChangedSignal`, or its
/// `fileChangedSignal` that follows.
class PackageEntryPoint final : public TestSupport::GrowingFilePoint
{
public:
    // Sets up an entry without a package on the growing file and turns its watching on. The point
    // can then be heard through one of two signals, chosen by the flag.
    explicit PackageEntryPoint(bool qtPoint)
        : m_qt(qtPoint)
    {
        m_entry = std::make_unique<PackageEntry>(PackagesListManager::PackageBox(), file, 7);
        m_entry->setWatchFileChanges(true);
        countDeliveries();
        // The drop is noted before the entry is destroyed, so the base already knows of it if
        // anything still runs during the destruction.
        drop = [this] {
            dropped();
            m_entry.reset();
        };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        if (m_qt) {
            const QMetaObject::Connection connection = QObject::connect(
                m_entry.get(), &PackageEntry::fileChangedSignal, m_entry.get(), [heard] { heard(); });
            return [connection] { QObject::disconnect(connection); };
        }
        // The pointer is emptied before the entry is deleted, so the expectation also catches a
        // call that comes while the entry is being torn down.
        boost::signals2::connection connection = m_entry->fileContentChangedSignal.connect([this, heard] {
            EXPECT_TRUE(m_entry) << "a listener was called on an entry that is gone";
            heard();
        });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reachAgain() override
    {
        // The file has to change before the notice is sent. The slot below is then called by its
        // name on the watcher found among the children of the entry, so renaming the slot would
        // still compile and only fail when the test runs.
        grow();
        // The notification the platform watcher would send.
        QMetaObject::invokeMethod(m_entry->findChild<Ptv::Core::FileStatusWatcher*>(), "onFileChanged",
                                  Qt::DirectConnection, Q_ARG(QString, file));
    }

private:
    bool m_qt;
    std::unique_ptr<PackageEntry> m_entry;
};

const std::vector<TestSupport::EmitterRow>& packageEntryRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"PackageEntry fileContentChangedSignal", [] { return std::make_unique<PackageEntryPoint>(false); }},
        {"PackageEntry fileChangedSignal", [] { return std::make_unique<PackageEntryPoint>(true); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(PackageEntryListenerActionsTest, packageEntryRows);

namespace {

/// An own ReferenceArrivals whose subscribers wait for a graph of a loaded
/// package: the point is the graph's arrival, told to the subscribers filed
/// under its key. A subscriber told after a subscriber ended the
/// arrivals was called on an object that is gone.
class ReferenceArrivalPoint final : public TestSupport::EmitterPoint
{
public:
    // The graph is put into a registered package, so that a key can be formed for it. The key is
    // taken last, after the graph has its identifier and its place.
    ReferenceArrivalPoint()
    {
        Ptv::MVXData::Content::Package* package = m_services.addPackage("arrivals", m_services.folder.filePath("a.mvx"));
        m_graph = new Ptv::MVXData::Content::Graph();
        m_graph->identifier.setValueNoHistory("G");
        package->content.pushBackNoHistory(m_graph);
        m_key = ReferenceArrivals::keyOfObject(m_graph);
        EXPECT_FALSE(m_key.isEmpty());
        drop = [this] { m_arrivals.reset(); };
        laterListenersHearAThrow = true;
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        // Kept as long as the point: a subscriber may take itself off
        // from inside its call.
        Told* subscriber = m_told.emplace_back(std::make_unique<Told>(this, std::move(heard))).get();
        m_arrivals->subscribe(subscriber, m_key);
        // The arrivals may have been dropped before the listener is taken off, and then there is
        // nothing left to unsubscribe from.
        return [this, subscriber] {
            if (m_arrivals)
                m_arrivals->unsubscribe(subscriber);
        };
    }
    // Goes straight through the pointer, so it must not be called once the arrivals have been
    // dropped.
    void reach() override { m_arrivals->arrived(m_graph); }

private:
    using ReferenceArrivals = Ptv::MVXDataControl::Behavior::ReferenceArrivals;

    // Turns the virtual call of a subscriber into the plain function that the table works with,
    // and checks on the way that the arrivals still exist.
    struct Told final : ReferenceArrivals::Subscriber
    {
        Told(ReferenceArrivalPoint* point, std::function<void()> heard) : point(point), heard(std::move(heard)) {}
        void referenceArrived(Ptv::Data::BaseObject*) override
        {
            EXPECT_TRUE(point->m_arrivals) << "a subscriber was told by a ReferenceArrivals that is gone";
            heard();
        }
        ReferenceArrivalPoint* point;
        std::function<void()> heard;
    };

    PackagesListFixture::Services m_services;
    Ptv::MVXData::Content::Graph* m_graph = nullptr;
    QString m_key;
    // Held through pointers, because the arrivals keep the address of each subscriber and a
    // growing vector would move the objects themselves.
    std::vector<std::unique_ptr<Told>> m_told;
    // Declared last and therefore destroyed first, while the subscribers, the graph and the
    // services it refers to are still alive.
    std::unique_ptr<ReferenceArrivals> m_arrivals = std::make_unique<ReferenceArrivals>();
};

const std::vector<TestSupport::EmitterRow>& referenceArrivalRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"ReferenceArrivals arrived", [] { return std::make_unique<ReferenceArrivalPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ReferenceArrivalsListenerActionsTest, referenceArrivalRows);
