// What a save through the file door promises about the file at its target:
// it replaces only the file it found there when it began (another writer's
// file put there meanwhile is left), never a file the user may not write,
// keeps the owner and group of the file it replaces, and a killed save
// leaves nothing for good: where the file system allows, its file has no
// name until the commit; elsewhere the next save into the folder removes
// the temporary files of saves that no longer run. Each case runs with the
// file without a name and with a named temporary file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileSaveDevice.h"
#include "core/FileTree.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "support/ProcessSignals.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Ptv::Core;

namespace {

/// The value of a file's extended attribute; empty when it has none.
std::string attributeOf(const std::string& path, const char* name)
{
    std::vector<char> value(65536);
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    return size < 0 ? std::string() : std::string(value.data(), std::size_t(size));
}

/// Whether the file system refuses the attribute itself (not the user).
bool attributesUnsupported()
{
    return errno == ENOTSUP || errno == EOPNOTSUPP;
}

/// An access control list as the system stores it: a version, then entries
/// of tag, permissions and id, sorted by tag and id.
std::string accessList(const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>>& entries)
{
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return bytes;
}

/// Which form of new file the saves of a case use.
enum class NewFile { Unnamed, Named };

std::string formName(const ::testing::TestParamInfo<NewFile>& info)
{
    return info.param == NewFile::Unnamed ? "Unnamed" : "Named";
}

class OutputFileTest : public ::testing::TestWithParam<NewFile>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        OutputFile::setUnnamedFiles(GetParam() == NewFile::Unnamed);
    }
    void TearDown() override { OutputFile::setUnnamedFiles(true); }

    std::string path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }
    void put(const std::string& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(TestSupport::writeFile(qpath(name), bytes));
    }
    QByteArray bytesOf(const std::string& name) const { return TestSupport::readFile(qpath(name)); }
    /// The names in the folder, hidden ones included, sorted.
    QStringList entries(const std::string& folder = {}) const
    {
        return QDir(folder.empty() ? m_dir.path() : qpath(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    /// Another writer's save: a whole new file renamed over the path.
    void replaceByAnotherWriter(const std::string& name, const QByteArray& bytes) const
    {
        put("theirs.new", bytes);
        ASSERT_EQ(std::rename(path("theirs.new").c_str(), path(name).c_str()), 0);
    }

    /// Starts a process that saves `size` bytes to the target and waits
    /// (without committing) until it is killed; answers it once the bytes
    /// are written.
    pid_t startSaveThatWaits(const std::string& target, std::size_t size) const
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            OutputFile file;
            std::string reason;
            const bool written = file.open(target, reason) && file.write(std::string(size, 'x')) && file.seek(0);
            const char answer = written ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1 || !written)
                ::_exit(1);
            while (true)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        const bool started = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        if (!started && child > 0) {
            TestSupport::signalProcess(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return -1;
        }
        return child;
    }
    static void kill(pid_t child)
    {
        TestSupport::signalProcess(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    /// The descriptors open in the process, once the door's own (the one
    /// that follows the folders saved into) is open.
    /// The descriptors the process holds of the test's folder and what lies
    /// in it: those the rest of the process opens and closes meanwhile
    /// (other tests' threads winding down) are not counted.
    qsizetype descriptors() const
    {
        QTemporaryDir warm;
        std::string reason;
        EXPECT_TRUE(FileDoor::writeFile(QDir(warm.path()).filePath("warm").toStdString(), "w", reason)) << reason;
        const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
        qsizetype held = 0;
        for (const QString& number : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFileInfo(QStringLiteral("/proc/self/fd/") + number).symLinkTarget();
            held += target == folder || target.startsWith(folder + QLatin1Char('/'));
        }
        return held;
    }
    /// The number of a process that has ended.
    static pid_t endedProcess()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Where nothing was at the open, another writer's file put there before the
// commit is left and the commit fails naming the path; where a file was, a
// file renamed over it meanwhile is left the same way. The file found at
// the open is replaced, also when the user wrote into it meanwhile.
TEST_P(OutputFileTest, ACommitReplacesOnlyTheFileFoundAtTheOpen)
{
    std::string reason;
    {
        OutputFile ours;
        ASSERT_TRUE(ours.open(path("new.mvx"), reason)) << reason;
        EXPECT_TRUE(ours.write("ours"));
        put("new.mvx", "theirs");
        EXPECT_FALSE(ours.commit(reason));
        EXPECT_EQ(reason, "'" + path("new.mvx") + "' was made by another writer while it was saved; that file is left as it is");
        EXPECT_EQ(bytesOf("new.mvx"), "theirs");
    }
    put("old.mvx", "earlier");
    {
        // Nothing but the named temporary file is seen beside the target
        // while the save runs.
        OutputFile ours;
        ASSERT_TRUE(ours.open(path("old.mvx"), reason)) << reason;
        EXPECT_EQ(entries().size(), GetParam() == NewFile::Unnamed ? 2 : 3) << entries().join(' ').toStdString();
        EXPECT_EQ(ours.temporaryPath().empty(), GetParam() == NewFile::Unnamed);
    }
    {
        OutputFile ours;
        ASSERT_TRUE(ours.open(path("old.mvx"), reason)) << reason;
        EXPECT_TRUE(ours.write("ours"));
        replaceByAnotherWriter("old.mvx", "theirs");
        EXPECT_FALSE(ours.commit(reason));
        EXPECT_EQ(reason, "'" + path("old.mvx") + "' was replaced by another writer while it was saved; that file is left as it is");
        EXPECT_EQ(bytesOf("old.mvx"), "theirs");
    }
    {
        FileSaveDevice ours(qpath("old.mvx"));
        ASSERT_TRUE(ours.open(QIODevice::WriteOnly)) << ours.errorString().toStdString();
        EXPECT_EQ(ours.write("ours"), 4);
        replaceByAnotherWriter("old.mvx", "another");
        EXPECT_FALSE(ours.commit());
        EXPECT_TRUE(ours.errorString().contains(qpath("old.mvx"))) << ours.errorString().toStdString();
        EXPECT_EQ(bytesOf("old.mvx"), "another");
    }
    {
        OutputFile ours;
        ASSERT_TRUE(ours.open(path("old.mvx"), reason)) << reason;
        EXPECT_TRUE(ours.write("ours"));
        put("old.mvx", "written into");
        EXPECT_TRUE(ours.commit(reason)) << reason;
        EXPECT_EQ(bytesOf("old.mvx"), "ours");
    }
    // The file gone meanwhile: nothing of anyone's is replaced.
    {
        OutputFile ours;
        ASSERT_TRUE(ours.open(path("old.mvx"), reason)) << reason;
        EXPECT_TRUE(ours.write("again"));
        ASSERT_EQ(::unlink(path("old.mvx").c_str()), 0);
        EXPECT_TRUE(ours.commit(reason)) << reason;
        EXPECT_EQ(bytesOf("old.mvx"), "again");
    }
    EXPECT_EQ(entries(), QStringList({"new.mvx", "old.mvx"}));
}

// A file the user may not write is refused by every kind of save with the
// reason, and left as it is; for the super-user, whom the system lets write
// any file, a file none of whose write bits is set is such a file.
TEST_P(OutputFileTest, AFileTheUserMayNotWriteIsRefused)
{
    put("read-only.mvx", "kept");
    put("source", "new");
    ASSERT_EQ(::chmod(path("read-only.mvx").c_str(), 0444), 0);
    const std::string expected = "cannot write '" + path("read-only.mvx") + "': it is read-only";
    std::string reason;
    EXPECT_FALSE(FileDoor::writeFile(path("read-only.mvx"), "new", reason));
    EXPECT_EQ(reason, expected);
    reason.clear();
    EXPECT_FALSE(FileDoor::copyFile(path("source"), path("read-only.mvx"), FileDoor::Existing::Replace, reason));
    EXPECT_EQ(reason, expected);
    FileSaveDevice device(qpath("read-only.mvx"));
    EXPECT_FALSE(device.open(QIODevice::WriteOnly));
    EXPECT_EQ(device.errorString().toStdString(), expected);
    EXPECT_EQ(bytesOf("read-only.mvx"), "kept");
    struct stat status {};
    ASSERT_EQ(::stat(path("read-only.mvx").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);

    // Writable by its group only, it is saved by whoever may.
    ASSERT_EQ(::chmod(path("read-only.mvx").c_str(), 0464), 0);
    if (::geteuid() == 0) {
        EXPECT_TRUE(FileDoor::writeFile(path("read-only.mvx"), "new", reason)) << reason;
    }
    EXPECT_EQ(entries(), QStringList({"read-only.mvx", "source"}));
}

// A save by the super-user gives the new file the owner and group of the
// file it replaces, and its permissions.
TEST_P(OutputFileTest, ASaveKeepsTheOwnerAndGroupOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user may give a file to another user";
    put("theirs.mvx", "earlier");
    ASSERT_EQ(::chown(path("theirs.mvx").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path("theirs.mvx").c_str(), 0640), 0);
    std::string reason;
    ASSERT_TRUE(FileDoor::writeFile(path("theirs.mvx"), "saved", reason)) << reason;
    FileSaveDevice device(qpath("theirs.mvx"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    EXPECT_EQ(device.write("saved again"), 11);
    ASSERT_TRUE(device.commit()) << device.errorString().toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(path("theirs.mvx").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(bytesOf("theirs.mvx"), "saved again");
    // A new file is the user's own.
    ASSERT_TRUE(FileDoor::writeFile(path("mine.mvx"), "new", reason)) << reason;
    ASSERT_EQ(::stat(path("mine.mvx").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
}

// A save gives the new file the extended attributes the user set on the
// file it replaces, through every kind of save.
TEST_P(OutputFileTest, ASaveKeepsTheExtendedAttributesOfTheFileItReplaces)
{
    put("noted.mvx", "earlier");
    const std::string note = "checked by hand";
    const std::string binary("\0\x01\xff tag", 6);
    if (::setxattr(path("noted.mvx").c_str(), "user.kestrune.note", note.data(), note.size(), 0) != 0
        && attributesUnsupported())
        GTEST_SKIP() << "the file system of the test folder keeps no user attributes";
    ASSERT_EQ(::setxattr(path("noted.mvx").c_str(), "user.kestrune.binary", binary.data(), binary.size(), 0), 0);
    ASSERT_EQ(::setxattr(path("noted.mvx").c_str(), "user.kestrune.empty", "", 0, 0), 0);
    std::string reason;
    ASSERT_TRUE(FileDoor::writeFile(path("noted.mvx"), "saved", reason)) << reason;
    EXPECT_EQ(attributeOf(path("noted.mvx"), "user.kestrune.note"), note);
    EXPECT_EQ(attributeOf(path("noted.mvx"), "user.kestrune.binary"), binary);
    EXPECT_EQ(::getxattr(path("noted.mvx").c_str(), "user.kestrune.empty", nullptr, 0), 0);
    put("source", "copied");
    ASSERT_TRUE(FileDoor::copyFile(path("source"), path("noted.mvx"), FileDoor::Existing::Replace, reason)) << reason;
    FileSaveDevice device(qpath("noted.mvx"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    EXPECT_EQ(device.write("saved again"), 11);
    ASSERT_TRUE(device.commit()) << device.errorString().toStdString();
    EXPECT_EQ(bytesOf("noted.mvx"), "saved again");
    EXPECT_EQ(attributeOf(path("noted.mvx"), "user.kestrune.note"), note);
    EXPECT_EQ(attributeOf(path("noted.mvx"), "user.kestrune.binary"), binary);
    // A new file has none of them.
    ASSERT_TRUE(FileDoor::writeFile(path("new.mvx"), "new", reason)) << reason;
    EXPECT_EQ(attributeOf(path("new.mvx"), "user.kestrune.note"), "");
    EXPECT_EQ(entries(), QStringList({"new.mvx", "noted.mvx", "source"}));
}

// A save keeps the access control list of the file it replaces, and the
// permissions that go with it.
TEST_P(OutputFileTest, ASaveKeepsTheAccessControlListOfTheFileItReplaces)
{
    put("shared.mvx", "earlier");
    // The owner reads and writes, user 12345 reads, the group and others
    // nothing.
    const std::string list = accessList({{0x01, 6, 0xffffffff}, {0x02, 4, 12345}, {0x04, 0, 0xffffffff},
                                         {0x10, 4, 0xffffffff}, {0x20, 0, 0xffffffff}});
    if (::setxattr(path("shared.mvx").c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0
        && attributesUnsupported())
        GTEST_SKIP() << "the file system of the test folder keeps no access control lists";
    ASSERT_EQ(attributeOf(path("shared.mvx"), "system.posix_acl_access"), list);
    struct stat before {};
    ASSERT_EQ(::stat(path("shared.mvx").c_str(), &before), 0);
    std::string reason;
    ASSERT_TRUE(FileDoor::writeFile(path("shared.mvx"), "saved", reason)) << reason;
    EXPECT_EQ(bytesOf("shared.mvx"), "saved");
    EXPECT_EQ(attributeOf(path("shared.mvx"), "system.posix_acl_access"), list);
    struct stat after {};
    ASSERT_EQ(::stat(path("shared.mvx").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// The file capabilities of a program replaced by a save are not given to
// the new file: they were granted to the replaced content, and the system
// itself takes them away when a file is written. Neither is an access
// control list the folder's default gives a new file kept where the
// replaced file had none.
TEST_P(OutputFileTest, ASaveKeepsNoCapabilityAndNoListTheReplacedFileLacked)
{
    put("tool", "earlier");
    ASSERT_EQ(::chmod(path("tool").c_str(), 0755), 0);
    // Version 2, effective, permitting the raw network capability (13).
    std::string capability;
    for (const std::uint32_t word : {0x02000001u, 1u << 13, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i)
            capability += char((word >> (8 * i)) & 0xff);
    if (::setxattr(path("tool").c_str(), "security.capability", capability.data(), capability.size(), 0) != 0)
        GTEST_SKIP() << "this process may not give a file capabilities here";
    std::string reason;
    // Empty, so that no write takes them away on the way.
    ASSERT_TRUE(FileDoor::writeFile(path("tool"), "", reason)) << reason;
    EXPECT_EQ(attributeOf(path("tool"), "security.capability"), "");
    struct stat status {};
    ASSERT_EQ(::stat(path("tool").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("shared")));
    // Every new file in the folder reads and writes for user 12345.
    const std::string inherited = accessList({{0x01, 7, 0xffffffff}, {0x02, 6, 12345}, {0x04, 5, 0xffffffff},
                                              {0x10, 7, 0xffffffff}, {0x20, 5, 0xffffffff}});
    if (::setxattr(path("shared").c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) != 0
        && attributesUnsupported())
        GTEST_SKIP() << "the file system of the test folder keeps no access control lists";
    put("shared/own.mvx", "earlier");
    ::removexattr(path("shared/own.mvx").c_str(), "system.posix_acl_access");
    ASSERT_EQ(::chmod(path("shared/own.mvx").c_str(), 0600), 0);
    ASSERT_TRUE(FileDoor::writeFile(path("shared/own.mvx"), "saved", reason)) << reason;
    EXPECT_EQ(bytesOf("shared/own.mvx"), "saved");
    EXPECT_LT(::getxattr(path("shared/own.mvx").c_str(), "system.posix_acl_access", nullptr, 0), 0);
    ASSERT_EQ(::stat(path("shared/own.mvx").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // A new file gets the folder's list, as any new file there.
    ASSERT_TRUE(FileDoor::writeFile(path("shared/new.mvx"), "new", reason)) << reason;
    EXPECT_GT(::getxattr(path("shared/new.mvx").c_str(), "system.posix_acl_access", nullptr, 0), 0);
}

// Without /proc (a container without it), the attributes are read through
// the path of the file replaced.
TEST_P(OutputFileTest, ASaveWithoutProcKeepsTheExtendedAttributes)
{
    put("noted.mvx", "earlier");
    const std::string note = "checked by hand";
    if (::setxattr(path("noted.mvx").c_str(), "user.kestrune.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "the file system of the test folder keeps no user attributes";
    const pid_t child = ::fork();
    if (child == 0) {
        // In a mount namespace of its own, so that nothing else loses /proc.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::umount2("/proc", MNT_DETACH) != 0)
            ::_exit(2);
        std::string reason;
        const bool saved = ::access("/proc/self", F_OK) != 0 && FileDoor::writeFile(path("noted.mvx"), "saved", reason);
        ::_exit(saved ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "this process may not take /proc away in a namespace of its own";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bytesOf("noted.mvx"), "saved");
    EXPECT_EQ(attributeOf(path("noted.mvx"), "user.kestrune.note"), note);
}

// A file whose names of extended attributes pass what the system lists at
// once (64 KiB; a file system in memory takes more) is saved all the same,
// without the attributes no one can list.
TEST_P(OutputFileTest, AFileWithMoreAttributesThanTheSystemListsIsSaved)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/kestrune-test-XXXXXX"));
    if (!memory.isValid())
        GTEST_SKIP() << "no file system in memory at /dev/shm";
    const std::string target = memory.filePath(QStringLiteral("crowded")).toStdString();
    std::string reason;
    ASSERT_TRUE(FileDoor::writeFile(target, "earlier", reason)) << reason;
    for (int i = 0; ::listxattr(target.c_str(), nullptr, 0) <= 65536; ++i) {
        const std::string name = "user." + std::string(240, 'n') + std::to_string(1000 + i);
        if (::setxattr(target.c_str(), name.c_str(), "v", 1, 0) != 0)
            GTEST_SKIP() << "the file system keeps no list of attributes that long";
    }
    ASSERT_TRUE(FileDoor::writeFile(target, "saved", reason)) << reason;
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(target)), "saved");
}

// A save killed while it writes: its file, without a name, goes with it;
// a named temporary file stays until the next save into its folder, which
// leaves the temporary file of a save still running.
TEST_P(OutputFileTest, AKilledSaveLeavesNothingForGood)
{
    // A folder this process has not saved into yet, as for the next run.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("in"));
    put("in/in.mvx", "earlier");
    const pid_t killed = startSaveThatWaits(path("in/in.mvx"), 500 * 1000);
    ASSERT_GT(killed, 0);
    kill(killed);
    const QStringList left = entries("in");
    if (GetParam() == NewFile::Unnamed) {
        EXPECT_EQ(left, QStringList({"in.mvx"}));
    } else {
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
        EXPECT_TRUE(left.at(0).startsWith(".in.mvx.") && left.at(0).endsWith(".tmp")) << left.at(0).toStdString();
    }

    // A save that runs meanwhile, in another process, keeps its own.
    OutputFile::setUnnamedFiles(false);
    const pid_t running = startSaveThatWaits(path("in/in.mvx"), 10);
    OutputFile::setUnnamedFiles(GetParam() == NewFile::Unnamed);
    ASSERT_GT(running, 0);
    QStringList withRunning = entries("in");
    std::string reason;
    EXPECT_TRUE(FileDoor::writeFile(path("in/in.mvx"), "next", reason)) << reason;
    EXPECT_EQ(bytesOf("in/in.mvx"), "next");
    const QStringList afterNext = entries("in");
    kill(running);
    ASSERT_EQ(afterNext.size(), 2) << afterNext.join(' ').toStdString();
    EXPECT_TRUE(withRunning.contains(afterNext.at(0))) << "the running save's file stayed";
    EXPECT_FALSE(left.size() == 2 && afterNext.contains(left.at(0))) << "the killed save's file went";

    // Its save ended, the temporary file goes at the next sweep.
    OutputFile::removeStaleTemporaries(path("in"));
    EXPECT_EQ(entries("in"), QStringList({"in.mvx"}));
}

// Files finished before any replaces its target (a folder saved whole) each
// keep a descriptor only up to a bound: many of them do not use up the
// descriptors of the process, and each commits as well.
TEST_P(OutputFileTest, ManyFinishedFilesCommitWithoutADescriptorEach)
{
    const qsizetype before = descriptors();
    constexpr int count = 300;
    std::vector<OutputFile> files(count);
    std::string reason;
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i);
        put(name, "earlier");
        ASSERT_TRUE(files[i].open(path(name), reason)) << reason;
        ASSERT_TRUE(files[i].write(name));
        ASSERT_TRUE(files[i].finish(reason)) << reason;
    }
    EXPECT_LT(descriptors() - before, 200);
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(files[i].commit(reason)) << reason;
    for (int i = 0; i < count; i += 37)
        EXPECT_EQ(bytesOf("f" + std::to_string(i)), QByteArray::fromStdString("f" + std::to_string(i)));
    EXPECT_EQ(entries().size(), count);
    EXPECT_EQ(descriptors(), before);
}

// A sweep removes only the door's own temporary files whose process has
// ended, that the user owns: other programs' hidden files of a like shape,
// a running process's and another user's (also for the super-user) stay; a
// file a commit swapped out goes, as a temporary does, once its process has
// ended; so does one its user may write but not read.
TEST_P(OutputFileTest, ASweepRemovesOnlyTheDoorsOwnFilesOfEndedProcesses)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("in"));
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getpid());
    struct Case
    {
        std::string name;
        bool goes;
    };
    const std::vector<Case> cases = {
        {".notes.backup.tmp", false},
        {".report.odt.a1b2c3.tmp", false},
        {".zzz.qwerty.tmp", false},
        {".thesis.tex.000001.tmp", false},
        {".in.mvx.kestrune-save-" + running + "-abc123.tmp", false},
        {".in.mvx.kestrune-swap-" + ended + "-abc123.tmp", true},
        {".in.mvx.kestrune-swap-" + running + "-abc123.tmp", false},
        {".kestrune-save-" + ended + "-abc123.tmp", false},
        {".in.mvx.kestrune-save-" + ended + "-ABC123.tmp", false},
        {".in.mvx.kestrune-save-" + ended + "-abc123.tmp", true},
        {".out.mvx.kestrune-save-" + ended + "-abc123.tmp", true},
    };
    for (const Case& c : cases)
        put("in/" + c.name, "theirs");
    ASSERT_EQ(::chmod(path("in/.out.mvx.kestrune-save-" + ended + "-abc123.tmp").c_str(), 0200), 0);
    const std::string foreign = ".other.mvx.kestrune-save-" + ended + "-abc123.tmp";
    put("in/" + foreign, "another user's");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path("in/" + foreign).c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(TestSupport::runHonouringPermissions([this] { OutputFile::removeStaleTemporaries(path("in")); }));
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(qpath("in/" + c.name)), !c.goes) << c.name;
    if (::geteuid() == 0) {
        EXPECT_EQ(bytesOf("in/" + foreign), "another user's");
    }
}

// A second name is a link where it can be, so no save runs in its folder:
// what killed saves left there (a killed copy, the road it falls back on)
// goes all the same, by either form of the call.
TEST_P(OutputFileTest, ASecondNameTakesWhatKilledSavesLeftInItsFolder)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("in"));
    const std::string left = "in/.u.txt.kestrune-save-" + std::to_string(endedProcess()) + "-abc123.tmp";
    put("in/t.txt", "ours");
    put(left, "left by a killed copy");
    std::string reason;
    ASSERT_TRUE(Ptv::Core::FileDoor::addName(path("in/t.txt"), path("in/u.txt"), reason)) << reason;
    EXPECT_FALSE(QFileInfo::exists(qpath(left))) << "a name given by its path";
    put(left, "left by a killed copy");
    Ptv::Core::FileDoor::Folder folder;
    ASSERT_TRUE(folder.open(path("in"), reason)) << reason;
    ASSERT_TRUE(Ptv::Core::FileDoor::addName(folder, path("in"), "t.txt", "v.txt", reason)) << reason;
    EXPECT_FALSE(QFileInfo::exists(qpath(left))) << "a name given in a held folder";
    EXPECT_EQ(bytesOf("in/v.txt"), "ours");
}

// A process number is given again once its process ended: the door's files
// a killed process left are taken away by the next save although a process
// of that number runs now (one begun after them: a program restarted as its
// container's first process has the killed one's number), while those a
// running process made since it began stay.
TEST_P(OutputFileTest, ASweepTakesWhatAKilledProcessLeftWhoseNumberWasGivenAgain)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("in"));
    // The numbers the next processes are given, as far as the system gives
    // them in turn.
    const pid_t last = endedProcess();
    constexpr int ahead = 400;
    const auto leftName = [](long pid) { return ".t.txt.kestrune-save-" + std::to_string(pid) + "-abc123.tmp"; };
    for (int i = 1; i <= ahead; ++i)
        put("in/" + leftName(last + i), "left by a killed save");
    ::usleep(300000);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t later = ::fork();
    ASSERT_GE(later, 0);
    if (later == 0) {
        char byte;
        ::close(ready[1]);
        while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[0]);
    const bool inRange = later > last && later <= last + ahead;
    const std::string own = ".u.txt.kestrune-save-" + std::to_string(later) + "-def456.tmp";
    put("in/" + own, "made by a running save");
    std::string reason;
    EXPECT_TRUE(FileDoor::writeFile(path("in/t.txt"), "new", reason)) << reason;
    const bool leftGone = !QFileInfo::exists(qpath("in/" + leftName(later)));
    const bool ownKept = QFileInfo::exists(qpath("in/" + own));
    ::close(ready[1]);
    int status = 0;
    ::waitpid(later, &status, 0);
    EXPECT_TRUE(ownKept) << "a running process's file was taken";
    if (!inRange)
        GTEST_SKIP() << "the system gave the next process the number " << later << ", not one after " << last;
    EXPECT_TRUE(leftGone) << "what the killed process " << later << " left stays";
}

// The file found at the open is held until the commit: removed and another
// file made at its name (which the file system may give the same number),
// or a folder made there, what stands there is left and the commit fails;
// so is a file that replaced one that replaced it.
TEST_P(OutputFileTest, ACommitTellsTheFileFoundFromOneMadeAtItsNameSince)
{
    std::string reason;
    for (int round = 0; round < 20; ++round) {
        put("t", "old");
        OutputFile save;
        ASSERT_TRUE(save.open(path("t"), reason)) << reason;
        ASSERT_TRUE(save.write("ours"));
        ASSERT_EQ(::unlink(path("t").c_str()), 0);
        put("t", "theirs");
        EXPECT_FALSE(save.commit(reason)) << "round " << round;
        EXPECT_EQ(bytesOf("t"), "theirs");

        ASSERT_TRUE(FileDoor::writeFile(path("t"), "old", reason)) << reason;
        OutputFile late;
        ASSERT_TRUE(late.open(path("t"), reason)) << reason;
        ASSERT_TRUE(late.write("late"));
        ASSERT_TRUE(FileDoor::writeFile(path("t"), "A", reason)) << reason;
        ASSERT_TRUE(FileDoor::writeFile(path("t"), "C", reason)) << reason;
        EXPECT_FALSE(late.commit(reason)) << "round " << round;
        EXPECT_EQ(bytesOf("t"), "C");
        ASSERT_EQ(::unlink(path("t").c_str()), 0);
    }
    for (int round = 0; round < 10; ++round) {
        put("d", "old");
        OutputFile save;
        ASSERT_TRUE(save.open(path("d"), reason)) << reason;
        ASSERT_TRUE(save.write("ours"));
        ASSERT_EQ(::unlink(path("d").c_str()), 0);
        ASSERT_EQ(::mkdir(path("d").c_str(), 0755), 0);
        put("d/inside", "their work");
        EXPECT_FALSE(save.commit(reason)) << "round " << round;
        EXPECT_EQ(bytesOf("d/inside"), "their work");
        EXPECT_EQ(entries(), QStringList({"d"}));
        ASSERT_TRUE(QDir(qpath("d")).removeRecursively());
    }
}

// Finished files past those that keep their descriptor until their commit
// keep their temporary files from another process's sweep while their
// process runs, and all commit.
TEST_P(OutputFileTest, FilesFinishedLongBeforeTheirCommitOutliveAnotherProcesssSweep)
{
    constexpr int count = 140;
    std::vector<OutputFile> files(count);
    std::string reason;
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i);
        ASSERT_TRUE(files[i].open(path(name), reason)) << reason;
        ASSERT_TRUE(files[i].write(name));
        ASSERT_TRUE(files[i].finish(reason)) << reason;
    }
    const pid_t sweeper = ::fork();
    if (sweeper == 0) {
        OutputFile::removeStaleTemporaries(m_dir.path().toStdString());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(sweeper, &status, 0), sweeper);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(files[i].commit(reason)) << reason;
    EXPECT_EQ(bytesOf("f139"), "f139");
    EXPECT_EQ(entries().size(), count);
}

// Past the files that hold the file found at their target, a file made
// at the target's name since (which may have its number) is told from it
// by its time of birth, where the file system keeps one.
TEST_P(OutputFileTest, AFileFinishedPastTheBoundTellsTheFileFoundFromOneMadeSince)
{
    put("probe", "x");
    struct statx birth {};
    if (::statx(AT_FDCWD, path("probe").c_str(), 0, STATX_BTIME, &birth) != 0 || !(birth.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "the file system keeps no time of birth";
    constexpr int count = 140;
    std::vector<OutputFile> files(count);
    std::string reason;
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i);
        put(name, "old");
        ASSERT_TRUE(files[i].open(path(name), reason)) << reason;
        ASSERT_TRUE(files[i].write("ours"));
        ASSERT_TRUE(files[i].finish(reason)) << reason;
    }
    const std::string last = "f" + std::to_string(count - 1);
    ASSERT_EQ(::unlink(path(last).c_str()), 0);
    put(last, "theirs");
    for (int i = 0; i < count - 1; ++i)
        EXPECT_TRUE(files[i].commit(reason)) << reason;
    EXPECT_FALSE(files[count - 1].commit(reason));
    EXPECT_EQ(bytesOf(last), "theirs");
    EXPECT_EQ(bytesOf("f0"), "ours");
}

// A commit killed right after it swapped its file with the target's: what
// came out stands under a name no sweep removes.
TEST_P(OutputFileTest, WhatACommitCutShortSwappedOutGoesWithTheNextSweep)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("in"));
    put("in/t", "old");
    const pid_t saver = ::fork();
    if (saver == 0) {
        OutputFile::setExchangeHook([](const std::string&) { ::_exit(7); });
        OutputFile save;
        std::string reason;
        if (save.open(path("in/t"), reason) && save.write("ours"))
            save.commit(reason);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    EXPECT_EQ(bytesOf("in/t"), "ours");
    OutputFile::removeStaleTemporaries(path("in"));
    std::string reason;
    ASSERT_TRUE(FileDoor::writeFile(path("in/other"), "x", reason)) << reason;
    // The file the commit replaced, which it was to remove, goes with the
    // next sweep: nothing of the killed save is left.
    const QStringList left = entries("in");
    EXPECT_EQ(left, QStringList({"other", "t"})) << left.join(' ').toStdString();
    EXPECT_EQ(bytesOf("in/t"), "ours");
}

// A save whose new file is in place while the file it replaced can be
// neither removed nor put back (made immutable right after the exchange)
// is done, and tells where that file is left: to the door's reporter, or
// to the caller alone where the caller tells it itself.
namespace {
std::string replacedOutside;
bool replacedMadeImmutable = false;
std::string reportedNotices;

bool setImmutable(const std::string& file, bool immutable)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    int flags = 0;
    bool set = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return set;
}
} // namespace

TEST_P(OutputFileTest, ASaveWhoseReplacedFileStaysBesideItTellsWhereItIs)
{
    const OutputFile::NoticeReporter before
        = OutputFile::setNoticeReporter([](const std::string& notice) { reportedNotices += notice + "\n"; });
    OutputFile::setExchangeHook([](const std::string& outside) {
        replacedOutside = outside;
        replacedMadeImmutable = setImmutable(outside, true);
    });
    struct Restore
    {
        OutputFile::NoticeReporter reporter;
        ~Restore()
        {
            OutputFile::setExchangeHook(nullptr);
            OutputFile::setNoticeReporter(reporter);
            if (replacedMadeImmutable)
                setImmutable(replacedOutside, false);
        }
    } restore{before};
    struct Row
    {
        const char* how;
        bool callerTells;
    };
    for (const Row row : {Row{"a save", false}, Row{"a save below a folder held whose caller tells it", true}}) {
        SCOPED_TRACE(row.how);
        if (replacedMadeImmutable)
            setImmutable(replacedOutside, false);
        replacedOutside.clear();
        replacedMadeImmutable = false;
        reportedNotices.clear();
        ASSERT_TRUE(QDir(qpath("in")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(qpath("in")));
        put("in/t", "old");
        std::string reason;
        std::string notice;
        bool saved = false;
        if (row.callerTells) {
            FileDoor::Folder folder;
            ASSERT_TRUE(folder.open(path("in"), reason)) << reason;
            saved = FileDoor::writeFileBelow(folder, path("in"), "t", "ours", FileDoor::Existing::Replace, reason, {}, &notice);
        } else {
            saved = FileDoor::writeFile(path("in/t"), "ours", reason);
        }
        if (!replacedMadeImmutable)
            GTEST_SKIP() << "this process may not make a file immutable here";
        ASSERT_TRUE(saved) << reason;
        EXPECT_EQ(bytesOf("in/t"), "ours");
        EXPECT_EQ(TestSupport::readFile(QString::fromStdString(replacedOutside)), "old");
        const std::string told = row.callerTells ? notice : reportedNotices;
        EXPECT_NE(told.find("it is left as '" + replacedOutside + "'"), std::string::npos) << told;
        EXPECT_EQ(row.callerTells ? reportedNotices : notice, std::string()) << "told twice";
    }
}

// What a caller notes of a save before its file appears is the identity
// the file keeps at its target; a refusal there leaves nothing, the target
// as it was. Copies and devices pass the call on.
TEST_P(OutputFileTest, TheCallBeforePlacingSeesTheFileThatAppears)
{
    std::vector<FileDoor::FileIdentity> seen;
    const FileDoor::BeforePlacing note = [&seen](const FileDoor::FileIdentity& identity, std::string&) {
        seen.push_back(identity);
        return true;
    };
    OutputFile file;
    file.setBeforePlacing(note);
    std::string reason;
    ASSERT_TRUE(file.open(path("noted.txt"), reason)) << reason;
    ASSERT_TRUE(file.write(std::string_view("noted")));
    ASSERT_TRUE(file.commit(reason)) << reason;
    FileDoor::FileIdentity placed;
    ASSERT_TRUE(FileDoor::identityOf(path("noted.txt"), placed));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back(), placed);
    EXPECT_EQ(placed.size, 5u);

    ASSERT_TRUE(FileDoor::copyFile(path("noted.txt"), path("copy.txt"), FileDoor::Existing::Keep, reason, note))
        << reason;
    ASSERT_TRUE(FileDoor::identityOf(path("copy.txt"), placed));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), placed);
    EXPECT_NE(seen.front(), seen.back());

    FileSaveDevice device(qpath("device.txt"));
    device.setBeforePlacing(note);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    ASSERT_EQ(device.write("device"), 6);
    ASSERT_TRUE(device.commit()) << device.errorString().toStdString();
    ASSERT_TRUE(FileDoor::identityOf(path("device.txt"), placed));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), placed);

    const QStringList before = entries();
    const FileDoor::BeforePlacing refuse = [](const FileDoor::FileIdentity&, std::string& why) {
        why = "not noted";
        return false;
    };
    EXPECT_FALSE(FileDoor::copyFile(path("noted.txt"), path("noted.txt"), FileDoor::Existing::Replace, reason, refuse));
    EXPECT_EQ(reason, "not noted");
    EXPECT_FALSE(FileDoor::copyFile(path("noted.txt"), path("refused.txt"), FileDoor::Existing::Keep, reason, refuse));
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(bytesOf("noted.txt"), "noted");
    // A link is no regular file of its own.
    ASSERT_EQ(::symlink(path("noted.txt").c_str(), path("link.txt").c_str()), 0);
    EXPECT_FALSE(FileDoor::identityOf(path("link.txt"), placed));
}

// The target's folder is held from the open to the commit: renamed away
// and another folder or a link to one put at its name, the commit still
// replaces (or makes) the file in the folder the save was begun in, also
// when the file was finished before, and nothing goes into the other
// folder; a discarded save takes its temporary file from the folder held
// too.
TEST_P(OutputFileTest, ASaveLandsInTheFolderItWasBegunIn)
{
    std::string reason;
    struct Case
    {
        bool existed;
        bool link;
        bool finishFirst;
        bool discard;
    };
    std::vector<Case> cases;
    for (const bool existed : {true, false})
        for (const bool link : {true, false})
            for (const int end : {0, 1, 2})
                cases.push_back({existed, link, end == 1, end == 2});
    for (const Case& c : cases) {
        const std::string shown = std::string(c.existed ? "existing" : "new") + (c.link ? ", link" : ", folder")
            + (c.finishFirst ? ", finished first" : "") + (c.discard ? ", discarded" : "");
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("d"));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("elsewhere"));
        if (c.existed)
            put("d/f.txt", "old");
        OutputFile save;
        ASSERT_TRUE(save.open(path("d/f.txt"), reason)) << reason;
        ASSERT_TRUE(save.write("new"));
        if (c.finishFirst) {
            ASSERT_TRUE(save.finish(reason)) << reason;
        }
        ASSERT_EQ(std::rename(path("d").c_str(), path("moved").c_str()), 0);
        if (c.link) {
            ASSERT_EQ(::symlink(path("elsewhere").c_str(), path("d").c_str()), 0);
        } else {
            ASSERT_TRUE(QDir(m_dir.path()).mkdir("d"));
        }
        if (c.discard) {
            save.discard();
        } else {
            EXPECT_TRUE(save.commit(reason)) << shown << ": " << reason;
        }
        const bool made = c.existed || !c.discard;
        EXPECT_EQ(entries("moved"), made ? QStringList({"f.txt"}) : QStringList()) << shown;
        if (made) {
            EXPECT_EQ(bytesOf("moved/f.txt"), c.discard ? "old" : "new") << shown;
        }
        EXPECT_EQ(entries("elsewhere"), QStringList()) << shown;
        EXPECT_EQ(entries(c.link ? "elsewhere" : "d"), QStringList()) << shown;
        ASSERT_TRUE(QDir(qpath("moved")).removeRecursively());
        ASSERT_TRUE(QDir(qpath("elsewhere")).removeRecursively());
        ASSERT_TRUE(FileDoor::removeFile(path("d")) || QDir(qpath("d")).removeRecursively());
    }
}

// Any number of files finished before their commits commit, each after
// the call before placing sees the identity it then has at its target:
// files of one folder and files of folders of their own, more than keep a
// descriptor each. Past that bound a file whose folder was moved away
// meanwhile fails and puts nothing where the folder's name now leads.
TEST_P(OutputFileTest, AnyNumberOfFilesFinishedBeforeTheirCommitsCommit)
{
    const qsizetype before = descriptors();
    constexpr int together = 120;
    constexpr int apart = 160;
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("one"));
    std::vector<std::string> names;
    for (int i = 0; i < together; ++i) {
        names.push_back("one/f" + std::to_string(i));
        put(names.back(), "earlier");
    }
    for (int i = 0; i < apart; ++i) {
        const std::string folder = "apart" + std::to_string(i);
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QString::fromStdString(folder)));
        names.push_back(folder + "/f");
    }
    std::vector<OutputFile> files(names.size());
    std::vector<FileDoor::FileIdentity> noted(names.size());
    std::string reason;
    for (std::size_t i = 0; i < names.size(); ++i) {
        files[i].setBeforePlacing([&noted, i](const FileDoor::FileIdentity& identity, std::string&) {
            noted[i] = identity;
            return true;
        });
        ASSERT_TRUE(files[i].open(path(names[i]), reason)) << reason;
        ASSERT_TRUE(files[i].write(names[i]));
        ASSERT_TRUE(files[i].finish(reason)) << reason;
    }
    EXPECT_LT(descriptors() - before, 200);
    // The last folder is moved away and a link to another put at its name.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("elsewhere"));
    const std::string last = "apart" + std::to_string(apart - 1);
    ASSERT_EQ(std::rename(path(last).c_str(), path("moved").c_str()), 0);
    ASSERT_EQ(::symlink(path("elsewhere").c_str(), path(last).c_str()), 0);
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        ASSERT_TRUE(files[i].commit(reason)) << names[i] << ": " << reason;
        FileDoor::FileIdentity placed;
        ASSERT_TRUE(FileDoor::identityOf(path(names[i]), placed)) << names[i];
        EXPECT_EQ(noted[i], placed) << names[i];
        EXPECT_EQ(bytesOf(names[i]), QByteArray::fromStdString(names[i]));
    }
    EXPECT_FALSE(files.back().commit(reason));
    EXPECT_EQ(entries("elsewhere"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(qpath("moved/f")));
    EXPECT_EQ(entries("one").size(), together);
    files.clear();
    // None left open (one another test's thread held may have closed).
    EXPECT_LE(descriptors(), before);
}

// So they do under a low limit of open files: the files finished first keep
// their descriptors only as far as the limit leaves room for the saves
// still to come.
TEST_P(OutputFileTest, FilesFinishedBeforeTheirCommitsLeaveDescriptorsUnderALowLimit)
{
    constexpr int count = 60;
    std::vector<OutputFile> files(count);
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit kept = limit;
    limit.rlim_cur = rlim_t(descriptors()) + 40;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        GTEST_SKIP() << "the hard limit of open files is too low";
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::string reason;
    bool finished = true;
    for (int i = 0; i < count && finished; ++i) {
        finished = files[i].open(path("f" + std::to_string(i)), reason) && files[i].write(std::string("new"))
                   && files[i].finish(reason);
        EXPECT_TRUE(finished) << "file " << i << ": " << reason;
    }
    bool committed = finished;
    for (int i = 0; i < count && committed; ++i) {
        committed = files[i].commit(reason);
        EXPECT_TRUE(committed) << "file " << i << ": " << reason;
    }
    files.clear();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &kept), 0);
    if (committed) {
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(bytesOf("f" + std::to_string(i)), QByteArray("new"));
    }
}

// Every save into a folder takes away the temporary files there of another
// process's saves that were killed, however many saves this process made
// there before; the temporary file of a save that still runs stays until
// its process is killed too.
TEST_P(OutputFileTest, EverySaveTakesAwayAnotherProcesssKilledSaves)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("in"));
    std::string reason;
    ASSERT_TRUE(FileDoor::writeFile(path("in/mine"), "0", reason)) << reason;
    const auto theirs = [this](pid_t process) {
        QStringList found;
        for (const QString& name : entries("in")) {
            if (name.contains(QStringLiteral(".kestrune-save-%1-").arg(process)))
                found << name;
        }
        return found;
    };
    for (int round = 0; round < 3; ++round) {
        // The other process's saves have named temporary files.
        OutputFile::setUnnamedFiles(false);
        const pid_t killed = startSaveThatWaits(path("in/theirs"), 10);
        const pid_t running = startSaveThatWaits(path("in/other"), 10);
        OutputFile::setUnnamedFiles(GetParam() == NewFile::Unnamed);
        ASSERT_GT(killed, 0);
        ASSERT_GT(running, 0);
        ASSERT_EQ(theirs(killed).size(), 1);
        ASSERT_EQ(theirs(running).size(), 1);
        kill(killed);
        ASSERT_TRUE(FileDoor::writeFile(path("in/mine"), std::to_string(round + 1), reason)) << reason;
        EXPECT_EQ(theirs(killed), QStringList()) << "round " << round;
        EXPECT_EQ(theirs(running).size(), 1) << "round " << round;
        kill(running);
        ASSERT_TRUE(FileDoor::writeFile(path("in/mine"), "again", reason)) << reason;
        EXPECT_EQ(theirs(running), QStringList()) << "round " << round;
        EXPECT_EQ(entries("in"), QStringList({"mine"})) << "round " << round;
    }
}

// Saves on several threads at once, into one folder (sharing its
// descriptor and its sweep) and into folders of their own, some finished
// long before their commits: each target ends holding one whole version
// (on the target of all, a save that finds another's file put there
// meanwhile fails, leaving it), and nothing else is left.
TEST_P(OutputFileTest, SavesOnSeveralThreadsShareTheirFolders)
{
    constexpr int threads = 6;
    constexpr int rounds = 20;
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("shared"));
    for (int t = 0; t < threads; ++t)
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("own%1").arg(t)));
    std::vector<std::thread> running;
    std::vector<int> failures(threads, 0);
    std::vector<std::string> reasons(threads);
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([this, t, &failures, &reasons] {
            std::string reason;
            std::vector<OutputFile> held(rounds);
            for (int round = 0; round < rounds; ++round) {
                const std::string version = std::to_string(t) + ":" + std::to_string(round);
                const std::string own = "own" + std::to_string(t) + "/f" + std::to_string(round % 4);
                // On the one target of all, a save may find another's file
                // put there meanwhile, which it leaves.
                if (!FileDoor::writeFile(path("shared/common"), version, reason)
                    && reason.find("by another writer while it was saved") == std::string::npos) {
                    ++failures[t];
                    reasons[t] = reason;
                }
                if (!FileDoor::writeFile(path(own), version, reason)) {
                    ++failures[t];
                    reasons[t] = reason;
                }
                // Finished now, committed at the end.
                const std::string late = "shared/late" + std::to_string(t) + "-" + std::to_string(round);
                if (!held[round].open(path(late), reason) || !held[round].write(version) || !held[round].finish(reason))
                    ++failures[t];
            }
            for (OutputFile& file : held) {
                if (!file.commit(reason))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : running)
        thread.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t << ": " << reasons[t];
    const QByteArray common = bytesOf("shared/common");
    EXPECT_TRUE(common.contains(':') && common.size() <= 5) << common.toStdString();
    EXPECT_EQ(entries("shared").size(), 1 + threads * rounds) << entries("shared").filter(QRegularExpression("^\\.")).join(' ').toStdString();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(entries("own" + std::to_string(t)).size(), 4);
}

// The permissions given are the new file's, a write after a seek back
// overwrites what it covers, and a copy from a file cut short after it was
// opened fails saying so, leaving the target whole.
TEST_P(OutputFileTest, PermissionsPositionsAndASourceCutShort)
{
    std::string reason;
    {
        OutputFile out;
        ASSERT_TRUE(out.open(path("placed.bin"), reason)) << reason;
        EXPECT_TRUE(out.setPermissions(0640));
        EXPECT_TRUE(out.write("abcdef"));
        EXPECT_TRUE(out.seek(2));
        EXPECT_TRUE(out.write("XY"));
        EXPECT_EQ(out.size(), 6u);
        ASSERT_TRUE(out.commit(reason)) << reason;
    }
    EXPECT_EQ(bytesOf("placed.bin"), "abXYef");
    struct stat status {};
    ASSERT_EQ(::stat(path("placed.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    put("source.bin", QByteArray(100000, 's'));
    put("target.bin", "earlier");
    InputFile in;
    ASSERT_TRUE(in.open(path("source.bin"), reason)) << reason;
    ASSERT_EQ(::truncate(path("source.bin").c_str(), 10), 0);
    OutputFile out;
    ASSERT_TRUE(out.open(path("target.bin"), reason)) << reason;
    reason.clear();
    EXPECT_FALSE(out.writeFrom(in, reason));
    EXPECT_NE(reason.find("cannot be read"), std::string::npos) << reason;
    out.discard();
    EXPECT_EQ(bytesOf("target.bin"), "earlier");
}

// A process forked while a save is under way shares the save's files but
// does not own the save: when its copy ends (the child returns through the
// code that opened it), the save's temporary file stays, and the parent's
// commit puts the whole new file at the target.
TEST_P(OutputFileTest, AForkedProcessEndingItsCopyLeavesTheParentsSave)
{
    put("fork.txt", "old");
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished before the fork" : "open at the fork");
        std::string reason;
        OutputFile out;
        ASSERT_TRUE(out.open(path("fork.txt"), reason)) << reason;
        ASSERT_TRUE(out.write(std::string_view("new contents")));
        if (finished)
            ASSERT_TRUE(out.finish(reason)) << reason;
        const pid_t child = ::fork();
        if (child == 0) {
            out.discard();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(out.commit(reason)) << reason;
        EXPECT_EQ(bytesOf("fork.txt"), QByteArray("new contents"));
        put("fork.txt", "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, OutputFileTest, ::testing::Values(NewFile::Unnamed, NewFile::Named), formName);

// A save whose path is longer than the system takes fails for that reason,
// not for a folder said to be missing: every folder on its way is there.
TEST(OutputFileReasons, APathLongerThanTheSystemTakesIsRefusedForItsLength)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string path = dir.path().toStdString();
    int at = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(at, 0);
    const std::string part(100, 'd');
    while (path.size() <= PATH_MAX) {
        ASSERT_EQ(::mkdirat(at, part.c_str(), 0777), 0);
        const int below = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = below;
        ASSERT_GE(at, 0);
        path += "/" + part;
    }
    ::close(at);
    OutputFile file;
    std::string reason;
    EXPECT_FALSE(file.open(path + "/f.txt", reason));
    EXPECT_NE(reason.find(std::strerror(ENAMETOOLONG)), std::string::npos) << reason;
    EXPECT_EQ(reason.find("does not exist"), std::string::npos) << reason;
    EXPECT_FALSE(FileDoor::writeFile(path + "/f.txt", "x", reason));
    EXPECT_NE(reason.find(std::strerror(ENAMETOOLONG)), std::string::npos) << reason;
    // A chain that deep is taken away by the door's walk.
    EXPECT_TRUE(FileTree::remove(dir.path().toStdString() + "/" + part, reason)) << reason;
}
