// Runs one operation of the file door, for the door's fault harness, which
// starts it with the fault shim preloaded (DoorFaultShim.c):
//
//   door_fault_run <operation> <argument>...
//
// It prints "ok" (and what a listing found, one path a line) and exits 0,
// or prints "failed" and the reason and exits 1; a failure without a reason
// exits 2, a broken promise in itself.
//
//   door_fault_run serve
//
// runs many, each in a process of its own forked from this one (which
// makes no call the shim counts), so that a run costs no program start: a
// request is a line of tab-separated fields, settings NAME=VALUE (the
// shim's among them), "--", the file the run's output goes to, then the
// operation and its arguments; the answer is a line with the run's wait
// status.
#include "core/FileDoor.h"
#include "core/FileLock.h"
#include "core/FileTree.h"
#include "core/OutputFile.h"
#include "ForkServer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace Ptv::Core;

namespace {

std::string payload(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Several saves finished before any is committed, as a package is saved.
bool saveSeveral(const std::vector<std::string>& targets, const std::string& bytes, std::string& reason)
{
    std::vector<OutputFile> files(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!files[i].open(targets[i], reason) || !files[i].write(bytes) || !files[i].finish(reason)) {
            if (reason.empty())
                reason = files[i].failure();
            return false;
        }
    }
    for (OutputFile& file : files) {
        if (!file.commit(reason))
            return false;
    }
    return true;
}

bool run(const std::vector<std::string>& a, std::string& reason, std::vector<std::string>& listed)
{
    const std::string& operation = a.at(0);
    if (operation == "save")
        return FileDoor::writeFile(a.at(1), payload(a.at(2)), reason);
    if (operation == "saves")
        return saveSeveral(std::vector<std::string>(a.begin() + 2, a.end()), payload(a.at(1)), reason);
    if (operation == "copy")
        return FileDoor::copyFile(a.at(1), a.at(2), FileDoor::Existing::Replace, reason);
    if (operation == "move")
        return FileDoor::moveFile(a.at(1), a.at(2), reason);
    if (operation == "renameOver")
        return FileDoor::renameOver(a.at(1), a.at(2), reason);
    if (operation == "addName")
        return FileDoor::addName(a.at(1), a.at(2), reason);
    if (operation == "remove") {
        if (FileDoor::removeFile(a.at(1)))
            return true;
        reason = "cannot remove " + a.at(1);
        return false;
    }
    if (operation == "treeCopy")
        return FileTree::copy(a.at(1), a.at(2), FileTree::CopyOptions(), reason);
    if (operation == "treeRemove")
        return FileTree::remove(a.at(1), reason);
    if (operation == "treeList") {
        if (FileTree::listFiles(a.at(1), {}, true, FileTree::Order::InTurn, listed))
            return true;
        reason = "cannot list " + a.at(1);
        return false;
    }
    if (operation == "lock") {
        FileLock lock(a.at(1));
        if (lock.isLocked())
            return true;
        reason = lock.errorText();
        return false;
    }
    reason = "no operation " + operation;
    return false;
}

} // namespace

int runOnce(const std::vector<std::string>& arguments)
{
    std::string reason;
    std::vector<std::string> listed;
    if (run(arguments, reason, listed)) {
        std::cout << "ok\n";
        for (const std::string& path : listed)
            std::cout << path << '\n';
        return 0;
    }
    std::cout << "failed\n" << reason << '\n';
    return reason.empty() ? 2 : 1;
}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << "usage: door_fault_run <operation> <argument>... | serve\n";
        return 3;
    }
    if (arguments == std::vector<std::string>{"serve"})
        return serveRuns(runOnce);
    return runOnce(arguments);
}
