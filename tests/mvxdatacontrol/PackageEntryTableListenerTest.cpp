/*
 * Tests the table that ties a uid, a file path and a package together, and the entries it is made
 * of. The table is a listener attached to a PackagesList, so it can be found again from that root
 * or from a package inside it. Entries refer to packages without owning them and stay in the table
 * when a package dies, which lookups and removal have to allow for. File changes are simulated by
 * calling methods on the entry's child object, so no test waits for the file system.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QTemporaryDir>

#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::PackagesList;

TEST(PackageEntryTableListener, OneTablePerRootFoundAgain)
{
    PackagesList root;
    PackageEntryTableListener* table = PackageEntryTableListener::get(&root);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(PackageEntryTableListener::get(&root), table);
    EXPECT_EQ(PackageEntryTableListener::fromListBox(&root), table);
    EXPECT_EQ(root.listenerCount(), 1u);
    EXPECT_EQ(PackageEntryTableListener::get(nullptr), nullptr);

    auto* package = new Package();
    // The table is reached through the list that holds the package, so a package outside any list
    // has none. Once pushed, the package belongs to the root.
    EXPECT_EQ(PackageEntryTableListener::getForBox(package), nullptr);
    root.content.pushBackNoHistory(package);
    EXPECT_EQ(PackageEntryTableListener::getForBox(package), table);
    EXPECT_EQ(PackageEntryTableListener::getForBox(nullptr), nullptr);
}

TEST(PackageEntryTableListener, AddKeepsUidsPathsAndPackagesUnique)
{
    PackagesList root;
    PackageEntryTableListener* table = PackageEntryTableListener::get(&root);
    // These packages are never put into the root's content: the table accepts any package, and it
    // does not own them. Being declared after the root, they are destroyed before it.
    Package a, b, c, d;
    EXPECT_TRUE(table->addEntry(1, QStringLiteral("/p/a.mvx"), &a));
    EXPECT_FALSE(table->addEntry(1, QStringLiteral("/p/other.mvx"), &b)); // uid taken
    EXPECT_FALSE(table->addEntry(2, QStringLiteral("/p/a.mvx"), &b));     // path taken
    EXPECT_FALSE(table->addEntry(3, QString(), &a));                      // package taken
    EXPECT_TRUE(table->addEntry(0, QString(), &b));
    EXPECT_FALSE(table->addEntry(0, QString(), &c)); // uid 0 taken as well
    EXPECT_TRUE(table->addEntry(4, QString(), &c));  // empty paths are not compared
    // Differs from the first path only in the case of one letter, and counts as another file.
    EXPECT_TRUE(table->addEntry(5, QStringLiteral("/p/A.mvx"), &d));
    // Four of the eight calls were accepted, with uids 1, 0, 4 and 5; a refused call leaves
    // nothing behind.
    EXPECT_EQ(table->entries().size(), 4u);

    // An entry with uid 0 exists, the one for b, but 0 is never looked up. In the same way the
    // empty path below finds nothing, although b and c have one.
    EXPECT_EQ(table->findByUid(0), nullptr);
    EXPECT_EQ(table->findByUid(4)->getPackage().get(), &c);
    EXPECT_EQ(table->findByPackage(&a)->getUid(), 1);
    EXPECT_EQ(table->findByPackage(nullptr), nullptr);
    EXPECT_EQ(table->findByFilePath(QStringLiteral("/p/a.mvx"))->getUid(), 1);
    // The path is normalised before the search, so a detour through the parent folder leads to the
    // same entry.
    EXPECT_EQ(table->findByFilePath(QStringLiteral("/p/../p/a.mvx"))->getUid(), 1);
    EXPECT_EQ(table->findByFilePath(QString()), nullptr);

    table->removeEntry(&a);
    EXPECT_EQ(table->findByUid(1), nullptr);
    table->removeEntry(&a); // nothing left to remove
    // Removal releases the uid, the path and the package together, so the very same entry can be
    // added again.
    EXPECT_TRUE(table->addEntry(1, QStringLiteral("/p/a.mvx"), &a));
}

TEST(PackageEntryTableListener, EntriesOutliveTheirPackages)
{
    PackagesList root;
    PackageEntryTableListener* table = PackageEntryTableListener::get(&root);
    // On the heap so that it can be destroyed while its entry is still in the table.
    auto* gone = new Package();
    Package kept;
    ASSERT_TRUE(table->addEntry(7, QString(), gone));
    delete gone;
    PackageEntry* entry = table->findByUid(7);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->getPackage().isNull());
    EXPECT_EQ(table->findByPackage(nullptr), entry); // an empty box matches a dead package

    EXPECT_FALSE(table->setPackageForUid(0, &kept));
    // No entry has uid 8, and the call does not create one.
    EXPECT_FALSE(table->setPackageForUid(8, &kept));
    EXPECT_TRUE(table->setPackageForUid(7, &kept));
    EXPECT_EQ(entry->getPackage().get(), &kept);
    // There is no entry 99 either, yet the answer is true because kept already has its entry under
    // uid 7. Success therefore does not prove that the uid exists.
    EXPECT_TRUE(table->setPackageForUid(99, &kept)); // already pointed to

    // Entry 7 now has a live package, so no dead one is left for null to match.
    EXPECT_FALSE(table->setFilePath(nullptr, QStringLiteral("/x.mvx")));
    EXPECT_TRUE(table->setFilePath(&kept, QStringLiteral("/x.mvx")));
    EXPECT_EQ(entry->getFilePath(), QStringLiteral("/x.mvx"));
}

TEST(PackageEntry, ForwardsWritabilityAndContentChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.mvx"));
    {
        QFile file(path);
        // The file is created empty, and the end of the block closes it before the entry is made.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Package package;
    PackageEntry entry(&package, path, 3);
    EXPECT_TRUE(entry.isWritable());
    int changed = 0;
    QObject::connect(&entry, &PackageEntry::fileChangedSignal, [&changed] { ++changed; });
    int contentChanged = 0;
    entry.fileContentChangedSignal.connect([&contentChanged] { ++contentChanged; });
    entry.setWatchFileChanges(true);
    entry.setWatchFileChanges(true);
    // Switching on twice and then off and on again would leave several connections if they piled
    // up, and the counters below would exceed 1.
    entry.setWatchFileChanges(false);
    entry.setWatchFileChanges(true);
    // One connection after repeated calls: a content change counts once.
    QMetaObject::invokeMethod(entry.findChild<QObject*>(), "fileContentChanged");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(contentChanged, 1);

    std::vector<bool> writable;
    entry.writableChangedSignal.connect([&writable](bool value) { writable.push_back(value); });
    // Called by name on the child object, as if the file had become read-only. The call is direct
    // within one thread, so the result can be checked on the next line, and the vector shows both
    // the value and that it came once.
    QMetaObject::invokeMethod(entry.findChild<QObject*>(), "isWritableChanged", Q_ARG(bool, false));
    EXPECT_EQ(writable, std::vector<bool>{false});
}

// The owner drops the package when its file changes (to read it again):
// the entry goes in the first announcement, which is then the last.
TEST(PackageEntry, AContentChangeSlotMayRemoveTheEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.mvx"));
    ASSERT_TRUE(TestSupport::writeFile(path, QByteArray()));
    PackagesList root;
    PackageEntryTableListener* table = PackageEntryTableListener::get(&root);
    Package package;
    ASSERT_TRUE(table->addEntry(3, path, &package));
    PackageEntry* entry = table->findByUid(3);
    ASSERT_NE(entry, nullptr);
    entry->setWatchFileChanges(true);
    int removals = 0;
    entry->fileContentChangedSignal.connect([&] {
        ++removals;
        // Destroys the entry while it is still announcing the change, so the entry must not touch
        // its own members once this slot returns.
        table->removeEntry(&package);
    });
    int told = 0;
    QObject::connect(entry, &PackageEntry::fileChangedSignal, [&told] { ++told; });
    // Becomes null when the entry is destroyed. The raw pointer would dangle after the call below
    // and could not be tested.
    const QPointer<PackageEntry> watched(entry);

    QMetaObject::invokeMethod(entry->findChild<QObject*>(), "fileContentChanged");
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(watched.isNull());
    // The second announcement would have to come from an entry that is gone, so it must not
    // happen.
    EXPECT_EQ(told, 0);
    EXPECT_EQ(table->findByUid(3), nullptr);
}

TEST(PackageEntryTableListener, OneFileIsOneEntryWhateverItsSpelling)
{
    QTemporaryDir dir;
    // Creates the folder so that the spelling through sub and back names a real location.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    PackagesList root;
    PackageEntryTableListener* table = PackageEntryTableListener::get(&root);
    Package a, b;
    ASSERT_TRUE(table->addEntry(1, dir.filePath(QStringLiteral("x.mvx")), &a));
    // Uid and package are both new, so only the path can cause the refusal.
    EXPECT_FALSE(table->addEntry(2, dir.filePath(QStringLiteral("sub/../x.mvx")), &b));
    EXPECT_EQ(table->findByFilePath(dir.filePath(QStringLiteral("sub/../x.mvx"))), table->findByUid(1));
    // A file URL given as text is accepted as well and leads to the same entry.
    EXPECT_EQ(table->findByFilePath(QUrl::fromLocalFile(dir.filePath(QStringLiteral("x.mvx"))).toString()),
              table->findByUid(1));
}

TEST(PackageEntryTableListener, IndexesFollowPathAndPackageChanges)
{
    PackagesList root;
    PackageEntryTableListener* table = PackageEntryTableListener::get(&root);
    Package a, b, c;
    ASSERT_TRUE(table->addEntry(1, QStringLiteral("/p/a.mvx"), &a));
    ASSERT_TRUE(table->addEntry(2, QStringLiteral("/p/b.mvx"), &b));
    PackageEntry* first = table->findByUid(1);

    // Changed on the entry itself, the path is found under its new name only.
    first->setFilePath(QStringLiteral("/p/moved.mvx"));
    EXPECT_EQ(table->findByFilePath(QStringLiteral("/p/moved.mvx")), first);
    EXPECT_EQ(table->findByFilePath(QStringLiteral("/p/a.mvx")), nullptr);
    // The old path is free as soon as the entry has moved, so another package can take it.
    EXPECT_TRUE(table->addEntry(3, QStringLiteral("/p/a.mvx"), &c));

    // Two entries may end up on one file; the first added answers.
    ASSERT_TRUE(table->setFilePath(&c, QStringLiteral("/p/b.mvx")));
    // addEntry refuses a path in use but setFilePath does not, so entries 2 and 3 now share one
    // file. The path index must remember both: once entry 2 is removed, entry 3 has to answer.
    EXPECT_EQ(table->findByFilePath(QStringLiteral("/p/b.mvx"))->getUid(), 2);
    table->removeEntry(&b);
    EXPECT_EQ(table->findByFilePath(QStringLiteral("/p/b.mvx"))->getUid(), 3);

    // b lost its entry just above, so it can be given to this one. The package index must drop a
    // and take up b in the same step.
    first->setPackage(&b);
    EXPECT_EQ(table->findByPackage(&a), nullptr);
    EXPECT_EQ(table->findByPackage(&b), first);
    EXPECT_EQ(table->size(), 2u);
}

TEST(PackageEntryTableListener, DeadPackagesAreRemovedThroughAnEmptyBox)
{
    PackagesList root;
    PackageEntryTableListener* table = PackageEntryTableListener::get(&root);
    auto* gone = new Package();
    Package kept;
    ASSERT_TRUE(table->addEntry(1, QStringLiteral("/p/gone.mvx"), gone));
    ASSERT_TRUE(table->addEntry(2, QStringLiteral("/p/kept.mvx"), &kept));
    delete gone;
    // Null stands for the dead package here: its entry goes together with its uid and path, while
    // the entry of the living package stays.
    table->removeEntry(nullptr);
    EXPECT_EQ(table->findByUid(1), nullptr);
    EXPECT_EQ(table->findByFilePath(QStringLiteral("/p/gone.mvx")), nullptr);
    EXPECT_EQ(table->findByPackage(&kept)->getUid(), 2);
    // A new package at the dead one's address is not taken for it.
    auto* fresh = new Package();
    // The allocator may reuse the freed address, so an index that still held the old pointer could
    // refuse this package or return the wrong entry.
    EXPECT_TRUE(table->addEntry(3, QStringLiteral("/p/fresh.mvx"), fresh));
    EXPECT_EQ(table->findByPackage(fresh)->getUid(), 3);
    delete fresh;
}
