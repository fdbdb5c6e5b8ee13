#pragma once

#include <cstdint>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

/// Answers the uid questions about the items of one package (graphs,
/// folders, function graphs, resources and the items of the other content
/// families): which item has the uid N, is N taken, what is the uid of this
/// item. It keeps no table of its own: the answers come from the package's
/// live content (through `PackageItemIndex`) and from the registered data
/// components, so they never go stale after an edit, an undo or a load.
/// Owned by its package, at most one per package.
class PackageUidsDictionary : public Ptv::Data::ListenerDeaf
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    /// The dictionary of the package that holds the object (the package
    /// itself included), attached on first use; null outside every package.
    static PackageUidsDictionary* get(const ObjectBox& object);

    ~PackageUidsDictionary() override;
    PackageUidsDictionary(const PackageUidsDictionary&) = delete;
    PackageUidsDictionary& operator=(const PackageUidsDictionary&) = delete;

    /// The first item (a folder before its items, items in list order) with
    /// the uid that hangs in the live tree; empty when there is none.
    ObjectBox findItem(std::uint32_t uid) const;
    /// Whether `findItem` finds an item.
    bool contains(std::uint32_t uid) const;
    /// The uid the data components give the object; 0 when none knows one.
    std::uint32_t getUid(const ObjectBox& object) const;
    /// The item with the uid at or below the given item (asked of the data
    /// components), when it hangs in the live tree; empty otherwise.
    static ObjectBox findItemUnder(Ptv::Data::BaseObject* item, std::uint32_t uid);

    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>& getPackage() const { return m_package; }

private:
    explicit PackageUidsDictionary(Ptv::MVXData::Content::Package* package);

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package> m_package;
};

} // namespace Ptv::MVXDataControl
