// The file door's walk of folder trees on hostile shapes at N and 10N
// (bench/instruction-ratios.sh counts the instructions of each case with
// --once=CASE:N), the peak resident memory each timed step added beside:
// - list-chain: the files of a chain of N folders of 64-byte names, one
//   file at its bottom, listed (a walk keeping the path of every level
//   holds the square of the depth);
// - remove-chain: that chain removed;
// - copy-chain: that chain copied, the file saved at the copy's bottom
//   (the destination's folders open past the usual limit of open files if
//   each level keeps its own);
// - copy-lattice: N folders each holding a file and two links to the
//   next, copied (each folder once, not once for each of the 2^N roads).
// The trees are made in /dev/shm where it is there, so that the time is the
// walk's, not the disk's.
#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileTree.h"

#include "bench/support/BenchSupport.h"

namespace {

using namespace Ptv::Core;

/// A folder made for one run, removed with what it holds at the end.
class Scratch
{
public:
    Scratch()
    {
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/kestrune-tree-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            Ptv::Bench::failAt("making the scratch folder", 0);
        m_path = pattern;
    }
    ~Scratch()
    {
        std::string reason;
        FileTree::remove(m_path, reason);
    }
    std::string path(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
};

const std::string chainName(64, 'n');

/// Makes a chain of `depth` folders below the folder (made), each from the
/// one above it, with a file at its bottom.
void makeChain(const std::string& folder, int depth)
{
    if (::mkdir(folder.c_str(), 0700) != 0)
        Ptv::Bench::failAt("making the chain's top", depth);
    int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && at >= 0; ++i) {
        const int next = ::mkdirat(at, chainName.c_str(), 0700) == 0
            ? ::openat(at, chainName.c_str(), O_RDONLY | O_DIRECTORY)
            : -1;
        ::close(at);
        at = next;
    }
    const int file = at < 0 ? -1 : ::openat(at, "bottom.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (file < 0 || ::write(file, "bottom", 6) != 6)
        Ptv::Bench::failAt("making the chain", depth);
    ::close(file);
    ::close(at);
}

/// Copies the tree, telling why not when it fails.
bool copyTree(const std::string& from, const std::string& to)
{
    std::string reason;
    const bool copied = FileTree::copy(from, to, FileTree::CopyOptions{}, reason);
    if (!copied)
        std::fprintf(stderr, "%s\n", reason.c_str());
    return copied;
}

/// Times the step and prints the peak resident memory it added.
double timedWithPeak(const char* what, int n, const std::function<bool()>& step)
{
    Ptv::Bench::resetPeak();
    const long before = Ptv::Bench::statusKiB("VmHWM:");
    Ptv::Bench::TimedRegion region;
    const bool done = step();
    const double seconds = region.seconds();
    if (!done)
        Ptv::Bench::failAt(what, n);
    std::fprintf(stderr, "%s at %d: peak memory added %ld KiB\n", what, n, Ptv::Bench::statusKiB("VmHWM:") - before);
    return seconds;
}

double listChain(int n)
{
    Scratch scratch;
    makeChain(scratch.path("t"), n);
    std::vector<std::string> files;
    return timedWithPeak("list-chain", n, [&] {
        return FileTree::listFiles(scratch.path("t"), {"txt"}, true, FileTree::Order::FilesFirst, files)
            && files.size() == 1;
    });
}

double removeChain(int n)
{
    Scratch scratch;
    makeChain(scratch.path("t"), n);
    return timedWithPeak("remove-chain", n, [&] {
        std::string reason;
        return FileTree::remove(scratch.path("t"), reason);
    });
}

double copyChain(int n)
{
    Scratch scratch;
    makeChain(scratch.path("t"), n);
    return timedWithPeak("copy-chain", n, [&] { return copyTree(scratch.path("t"), scratch.path("c")); });
}

double copyLattice(int n)
{
    Scratch scratch;
    for (int level = 0; level < n; ++level) {
        const std::string folder = scratch.path("l" + std::to_string(level));
        const std::string next = scratch.path("l" + std::to_string(level + 1));
        const int made = ::mkdir(folder.c_str(), 0700);
        const int file = ::open((folder + "/file.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (made != 0 || file < 0 || ::write(file, "x", 1) != 1 || ::symlink(next.c_str(), (folder + "/a").c_str()) != 0
            || ::symlink(next.c_str(), (folder + "/b").c_str()) != 0)
            Ptv::Bench::failAt("making the lattice", n);
        ::close(file);
    }
    if (::mkdir(scratch.path("l" + std::to_string(n)).c_str(), 0700) != 0)
        Ptv::Bench::failAt("making the lattice's end", n);
    return timedWithPeak("copy-lattice", n, [&] { return copyTree(scratch.path("l0"), scratch.path("c")); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Ptv::Bench::runLinearCases(argc, argv,
                               {
                                   {"list-chain", 1000, listChain},
                                   {"remove-chain", 1000, removeChain},
                                   {"copy-chain", 1000, copyChain},
                                   {"copy-lattice", 100, copyLattice},
                               });
    return 0;
}
