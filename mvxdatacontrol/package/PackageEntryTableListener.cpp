/*
 * Owns the package entries of one packages list and finds them by uid, file or package. The list
 * of entries holds ownership and order, while the slots and the three indexes hold plain pointers
 * into it, so an entry must leave them all before it is destroyed. Changes of path or package go
 * through the entry, which stores the new value and then calls back here to be filed again.
 */
#include "mvxdatacontrol/package/PackageEntryTableListener.h"

#include <algorithm>

#include "data/AttachedListener.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackageFilePath.h"

namespace Ptv::MVXDataControl {

PackageEntryTableListener::PackageEntryTableListener() = default;

PackageEntryTableListener::~PackageEntryTableListener()
{
    // Entries may outlive their indexes by a moment while they die; cut the
    // link first so that nothing calls back into a half-destroyed table.
    for (const auto& entry : m_entries)
        entry->m_table = nullptr;
}

PackageEntryTableListener* PackageEntryTableListener::get(Ptv::Data::BaseObject* root)
{
    return Ptv::Data::findOrAttachListener<PackageEntryTableListener>(root,
                                                                      [] { return new PackageEntryTableListener(); });
}

PackageEntryTableListener* PackageEntryTableListener::fromListBox(
    const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& root)
{
    return get(root.get());
}

// Climbs two levels, from the package to the list that contains it and on to the root object that
// carries the table.
PackageEntryTableListener* PackageEntryTableListener::getForBox(const PackageBox& package)
{
    const Ptv::MVXData::Content::Package* object = package.get();
    if (!object || !object->parent() || !object->parent()->parent())
        return nullptr;
    return get(object->parent()->parent());
}

std::uint64_t PackageEntryTableListener::orderOf(const PackageEntry* entry) const
{
    const auto it = m_slots.find(entry);
    return it == m_slots.end() ? 0 : it->second.order;
}

// Puts the entry before the first one with a higher order, so the bucket stays sorted by
// insertion: an entry of order 3 joining orders 1 and 4 lands between them. The entry must already
// have its slot, since its order is read from there.
void PackageEntryTableListener::insertOrdered(Bucket& bucket, PackageEntry* entry) const
{
    const std::uint64_t order = orderOf(entry);
    auto position = std::find_if(bucket.begin(), bucket.end(),
                                 [&](const PackageEntry* other) { return orderOf(other) > order; });
    bucket.insert(position, entry);
}

void PackageEntryTableListener::eraseFrom(Bucket& bucket, const PackageEntry* entry)
{
    bucket.erase(std::remove(bucket.begin(), bucket.end(), entry), bucket.end());
}

bool PackageEntryTableListener::addEntry(int uid, const QString& filePath, const PackageBox& package)
{
    // The three refusals come before anything is created, so a refused call leaves the table as it
    // was.
    if (m_byUid.count(uid) != 0)
        return false;
    const QString key = canonicalPackageFilePath(filePath);
    if (!key.isEmpty()) {
        const auto it = m_byPath.constFind(key);
        if (it != m_byPath.cend() && !it->empty())
            return false;
    }
    if (findByPackage(package))
        return false;

    auto owned = std::make_unique<PackageEntry>(package, filePath, uid);
    PackageEntry* entry = owned.get();
    entry->m_table = this;
    // Appending to a std::list leaves the iterators to other elements valid, which is why each
    // slot can keep one and removal needs no search.
    m_entries.push_back(std::move(owned));
    m_slots.emplace(entry, Slot{std::prev(m_entries.end()), m_nextOrder++});
    m_byUid.emplace(uid, entry);
    // The new entry has the highest order so far, so appending it keeps the buckets sorted without
    // insertOrdered.
    if (!entry->getCanonicalFilePath().isEmpty())
        m_byPath[entry->getCanonicalFilePath()].push_back(entry);
    m_byPackage[package.get()].push_back(entry);
    return true;
}

void PackageEntryTableListener::removeEntry(const PackageBox& package)
{
    PackageEntry* entry = findByPackage(package);
    if (!entry)
        return;
    const auto slot = m_slots.find(entry);
    m_byUid.erase(entry->getUid());
    if (!entry->getCanonicalFilePath().isEmpty()) {
        auto it = m_byPath.find(entry->getCanonicalFilePath());
        if (it != m_byPath.end()) {
            eraseFrom(*it, entry);
            if (it->empty())
                m_byPath.erase(it);
        }
    }
    if (package.get()) {
        auto it = m_byPackage.find(package.get());
        if (it != m_byPackage.end()) {
            eraseFrom(it->second, entry);
            if (it->second.empty())
                m_byPackage.erase(it);
        }
    } else {
        // The entry is filed under the address its package had; that
        // package died, so sweep every bucket (a rare case).
        for (auto it = m_byPackage.begin(); it != m_byPackage.end();) {
            eraseFrom(it->second, entry);
            it = it->second.empty() ? m_byPackage.erase(it) : std::next(it);
        }
    }
    // The iterator is copied before its slot goes. Erasing from the list comes last because it
    // destroys the entry, whose uid and path were still needed above.
    Entries::iterator position = slot->second.position;
    m_slots.erase(slot);
    entry->m_table = nullptr;
    m_entries.erase(position);
}

PackageEntry* PackageEntryTableListener::findByPackage(const PackageBox& package) const
{
    const void* object = package.get();
    if (!object) {
        for (const auto& entry : m_entries) {
            if (!entry->getPackage().get())
                return entry.get();
        }
        return nullptr;
    }
    const auto it = m_byPackage.find(object);
    if (it == m_byPackage.end())
        return nullptr;
    for (PackageEntry* entry : it->second) {
        // A bucket can hold an entry whose package died and whose address a new package now uses.
        // The entry's own box tells the two apart.
        if (entry->getPackage().get() == object)
            return entry;
    }
    return nullptr;
}

PackageEntry* PackageEntryTableListener::findByFilePath(const QString& path) const
{
    const QString key = canonicalPackageFilePath(path);
    if (key.isEmpty())
        return nullptr;
    const auto it = m_byPath.constFind(key);
    if (it == m_byPath.cend() || it->empty())
        return nullptr;
    // Buckets are in insertion order, so the front is the oldest entry. Several can share a file,
    // because changing an entry's path does not check for duplicates as addEntry does.
    return it->front();
}

PackageEntry* PackageEntryTableListener::findByUid(int uid) const
{
    if (uid == 0)
        return nullptr;
    const auto it = m_byUid.find(uid);
    return it == m_byUid.end() ? nullptr : it->second;
}

bool PackageEntryTableListener::setFilePath(const PackageBox& package, const QString& path)
{
    PackageEntry* entry = findByPackage(package);
    if (!entry)
        return false;
    entry->setFilePath(path);
    return true;
}

bool PackageEntryTableListener::setPackageForUid(int uid, const PackageBox& package)
{
    // A package that already has an entry leaves the table unchanged and counts as success, even
    // if that entry has another uid.
    if (findByPackage(package))
        return true;
    PackageEntry* entry = findByUid(uid);
    if (!entry)
        return false;
    entry->setPackage(package);
    return true;
}

void PackageEntryTableListener::onEntryPathChanged(PackageEntry* entry, const QString& previousCanonicalPath)
{
    // An empty path is never filed, so there is no old bucket to clear.
    if (!previousCanonicalPath.isEmpty()) {
        auto it = m_byPath.find(previousCanonicalPath);
        if (it != m_byPath.end()) {
            eraseFrom(*it, entry);
            if (it->empty())
                m_byPath.erase(it);
        }
    }
    // The moved entry may be older than those already under the new path, so it goes in by order
    // and not at the end.
    if (!entry->getCanonicalFilePath().isEmpty())
        insertOrdered(m_byPath[entry->getCanonicalFilePath()], entry);
}

void PackageEntryTableListener::onEntryPackageChanged(PackageEntry* entry, const void* previousPackage)
{
    // The old address serves only as a key and is never followed, since nothing here needs the
    // object behind it.
    auto it = m_byPackage.find(previousPackage);
    if (it != m_byPackage.end()) {
        eraseFrom(it->second, entry);
        if (it->second.empty())
            m_byPackage.erase(it);
    }
    insertOrdered(m_byPackage[entry->getPackage().get()], entry);
}

} // namespace Ptv::MVXDataControl
