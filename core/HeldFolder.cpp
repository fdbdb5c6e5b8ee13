#include "core/HeldFolder.h"

#include "core/FileDoorPaths.h"

#include <cerrno>
#include <map>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core {

namespace {

using HeldKey = std::pair<std::uint64_t, std::uint64_t>;

struct HeldTable
{
    std::mutex mutex;
    std::map<HeldKey, std::weak_ptr<HeldFolder>> held;
};

/// Never destroyed: a lock may be released, and a save end, while the
/// process ends. Made in storage of its own, not on the heap, so that a
/// library compiling the door in and unloaded again leaves nothing behind.
HeldTable& heldTable()
{
    alignas(HeldTable) static unsigned char storage[sizeof(HeldTable)];
    static HeldTable* const table = new (storage) HeldTable;
    return *table;
}

} // namespace

HeldFolder::HeldFolder(int descriptor, std::uint64_t device, std::uint64_t inode)
    : m_descriptor(descriptor)
    , m_device(device)
    , m_inode(inode)
{
}

HeldFolder::~HeldFolder()
{
    {
        HeldTable& table = heldTable();
        const std::lock_guard<std::mutex> guard(table.mutex);
        const auto entry = table.held.find(HeldKey(m_device, m_inode));
        // Not when the folder has been held anew meanwhile.
        if (entry != table.held.end() && entry->second.expired())
            table.held.erase(entry);
    }
    ::close(m_descriptor);
    if (m_counted.load())
        if (void (*giveBack)() = m_giveBack.load())
            giveBack();
}

std::shared_ptr<HeldFolder> HeldFolder::hold(const std::string& path)
{
    return adopt(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::shared_ptr<HeldFolder> HeldFolder::holdResolved(const std::string& path)
{
    // Resolved already: from "/" through no link, so that a link put on
    // the way since the path was resolved is not followed.
    return adopt(FileDoorPaths::openFolderBelow("/", FileDoorPaths::partsOf(path)));
}

std::shared_ptr<HeldFolder> HeldFolder::hold(int folder)
{
    return adopt(folder < 0 ? -1 : ::fcntl(folder, F_DUPFD_CLOEXEC, 0));
}

std::shared_ptr<HeldFolder> HeldFolder::adopt(int descriptor)
{
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    const bool examined = ::fstat(descriptor, &status) == 0;
    if (!examined || !S_ISDIR(status.st_mode)) {
        const int error = examined ? ENOTDIR : errno;
        ::close(descriptor);
        errno = error;
        return nullptr;
    }
    const HeldKey key(std::uint64_t(status.st_dev), std::uint64_t(status.st_ino));
    HeldTable& table = heldTable();
    const std::lock_guard<std::mutex> guard(table.mutex);
    std::weak_ptr<HeldFolder>& entry = table.held[key];
    if (std::shared_ptr<HeldFolder> shared = entry.lock()) {
        ::close(descriptor);
        return shared;
    }
    auto made = std::make_shared<HeldFolder>(descriptor, key.first, key.second);
    entry = made;
    return made;
}

bool HeldFolder::countOnce(bool (*take)(), void (*giveBack)())
{
    if (m_counted.load())
        return true;
    if (!take())
        return false;
    m_giveBack.store(giveBack);
    bool counted = false;
    if (!m_counted.compare_exchange_strong(counted, true))
        giveBack();
    return true;
}

} // namespace Ptv::Core
