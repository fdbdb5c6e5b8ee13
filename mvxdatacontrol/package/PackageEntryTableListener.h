#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QString>

#include "data/ListenerDeaf.h"
#include "mvxdatacontrol/package/PackageEntry.h"

namespace Ptv::MVXDataControl {

/// The table of package entries of one packages list, held by a listener
/// attached to the list's root object so that it lives and dies with it.
/// Entries keep their insertion order; every search takes the first match.
/// Lookups by uid, by file and by package go through indexes, so they do not
/// grow with the number of loaded packages. Files are compared in their
/// canonical form (`canonicalPackageFilePath`): "a/../x.mvx" and "x.mvx"
/// name the same package.
class PackageEntryTableListener : public Ptv::Data::ListenerDeaf
{
public:
    using PackageBox = PackageEntry::PackageBox;
    using Entries = std::list<std::unique_ptr<PackageEntry>>;

    PackageEntryTableListener();
    ~PackageEntryTableListener() override;

    /// The table attached to the packages-list root, attached first when the
    /// object has none. Null for a null object.
    static PackageEntryTableListener* get(Ptv::Data::BaseObject* root);
    /// `get` on the boxed packages-list root (null for an empty box).
    static PackageEntryTableListener* fromListBox(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& root);
    /// The table of the packages list that holds the package (its
    /// grandparent); null when the package hangs in no list.
    static PackageEntryTableListener* getForBox(const PackageBox& package);

    /// Appends a new entry; refused when the uid is taken, when a non-empty
    /// path names a file that already has an entry, or when the package
    /// already has an entry.
    bool addEntry(int uid, const QString& filePath, const PackageBox& package);
    /// Deletes the first entry of the package; nothing when there is none.
    /// An empty box matches the first entry whose package has died.
    void removeEntry(const PackageBox& package);
    /// The first entry of the package; an empty box matches the first entry
    /// whose package has died.
    PackageEntry* findByPackage(const PackageBox& package) const;
    /// First entry whose non-empty path names the same file.
    PackageEntry* findByFilePath(const QString& path) const;
    /// First entry with the uid; null for 0.
    PackageEntry* findByUid(int uid) const;
    bool setFilePath(const PackageBox& package, const QString& path);
    bool setPackageForUid(int uid, const PackageBox& package);

    const Entries& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }

private:
    friend class PackageEntry;

    struct Slot
    {
        Entries::iterator position;
        std::uint64_t order = 0;
    };
    /// Entries under one key, in insertion order.
    using Bucket = std::vector<PackageEntry*>;

    void onEntryPathChanged(PackageEntry* entry, const QString& previousCanonicalPath);
    void onEntryPackageChanged(PackageEntry* entry, const void* previousPackage);
    void insertOrdered(Bucket& bucket, PackageEntry* entry) const;
    static void eraseFrom(Bucket& bucket, const PackageEntry* entry);
    std::uint64_t orderOf(const PackageEntry* entry) const;

    Entries m_entries;
    std::uint64_t m_nextOrder = 0;
    std::unordered_map<const PackageEntry*, Slot> m_slots;
    std::unordered_map<int, PackageEntry*> m_byUid;
    QHash<QString, Bucket> m_byPath;
    /// Keyed by the package's address when it was recorded; a package that
    /// died leaves its entries there, so every hit is checked.
    std::unordered_map<const void*, Bucket> m_byPackage;
};

} // namespace Ptv::MVXDataControl
