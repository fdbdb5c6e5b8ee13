#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringView>

#include "core/IdentifierTable.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/ListenerDeaf.h"

namespace Ptv::MVXData::Content {
class Content;
class ContentObjectBase;
class Package;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class DataComponent;

/// Indexes of the items of one package (graphs, functions, folders,
/// resources and the items of other content families, at every folder
/// level): by uid over the whole package, and by identifier within each
/// content list. They answer "which item has this uid" and "is this name
/// taken here" without walking the package, so that adding many items one
/// after the other does not slow down as the package grows.
///
/// The indexes never go stale: they follow every committed insertion, removal
/// and renumbering or renaming of items (undo and redo included), every hit
/// is checked against the live tree, and while a modification that changed
/// something in the package is still running the answers come from a walk of
/// the package instead. Owned by the package (a deaf listener on it).
class PackageItemIndex : public Ptv::Data::ListenerDeaf
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    /// The package's index, attached first when it has none; null for null.
    static PackageItemIndex* get(Ptv::MVXData::Content::Package* package);
    ~PackageItemIndex() override;
    PackageItemIndex(const PackageItemIndex&) = delete;
    PackageItemIndex& operator=(const PackageItemIndex&) = delete;

    /// The first item, in pre-order over the package's items (a folder before
    /// the items it holds), whose uid is `uid` and that hangs in the live
    /// tree; null when there is none (always null for a package that is not
    /// in the packages list).
    Ptv::Data::BaseObject* findItemByUid(std::uint32_t uid);

    /// Whether a direct item of the list other than `ignore` has the
    /// identifier (exact comparison).
    bool isIdentifierTaken(const Ptv::MVXData::Content::Content& list, const std::string& identifier,
                           const Ptv::Data::BaseObject* ignore);
    /// The same for the identifier's UTF-8 form.
    bool isIdentifierTaken(const Ptv::MVXData::Content::Content& list, QStringView identifier,
                           const Ptv::Data::BaseObject* ignore);
    /// The direct items of the list whose identifier is `identifier`, in list
    /// order. One item filed under it and still there is answered from the
    /// index; anything else (no item filed, as after a rename made without
    /// history, several items, one gone or renamed since) from the list. A
    /// second item given the identifier without history is seen once the
    /// index learns of it (a committed change, a change of the list's size).
    std::vector<Ptv::MVXData::Content::ContentObjectBase*> findItemsByIdentifier(
        const Ptv::MVXData::Content::Content& list, const std::string& identifier);
    /// The first number n from `start` on for which base + "_" + n is not
    /// the identifier of a direct item of the list other than `ignore`.
    /// Numbers are 64 bits wide: a run of names reaching the largest 32-bit
    /// number goes on past it.
    std::int64_t firstFreeNumber(const Ptv::MVXData::Content::Content& list, const QString& base, std::int64_t start,
                                 const Ptv::Data::BaseObject* ignore);
    /// Both in one: none when the identifier is not taken (as
    /// `isIdentifierTaken` tells), else `firstFreeNumber` of the base.
    std::optional<std::int64_t> numberIfTaken(const Ptv::MVXData::Content::Content& list, QStringView identifier,
                                              const QString& base, std::int64_t start,
                                              const Ptv::Data::BaseObject* ignore);

    /// The uid that the registered data components give the item (the
    /// package content model's component is registered when missing).
    static std::uint32_t uidOf(const QList<QSharedPointer<DataComponent>>& components,
                               Ptv::Data::BaseObject* item);
    /// The registered data components, in registration order.
    static QList<QSharedPointer<DataComponent>> dataComponents();

    /// Replaces the text by the UTF-8 form of the identifier (no allocation
    /// when the text has room).
    static void assignUtf8(std::string& text, QStringView identifier);
    /// Appends the decimal number to the text.
    static void appendNumber(std::string& text, std::int64_t number);

private:
    explicit PackageItemIndex(Ptv::MVXData::Content::Package* package);

    using ItemBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ContentObjectBase>;

    /// What the index knows of one identifier of a list: the item that
    /// carries it, and the rarer rest in an extra record. An index is made
    /// from every item of a list at once, so the entry is kept to one line.
    struct IdentifierEntry
    {
        std::string identifier;
        /// An item carrying the identifier; empty when the extra record
        /// holds them all, or none is known.
        ItemBox item;
        /// Place of the extra record in the list's index plus one; 0: none.
        std::uint32_t extra = 0;
        bool used = false;
    };

    /// The further items that carry an identifier and, when names were
    /// numbered on it as a base, the range [runFrom, runTo) of numbers found
    /// taken, valid while `runEpoch` is the list's.
    struct EntryExtra
    {
        std::vector<ItemBox> items;
        std::uint32_t runEpoch = 0;
        std::int64_t runFrom = 0;
        std::int64_t runTo = 0;
    };

    using IdentifierTable = Ptv::Core::IdentifierTable<IdentifierEntry>;

    struct ListIndex
    {
        Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> list;
        IdentifierTable byIdentifier;
        /// The entries' extra records; the places listed in `freeExtras`
        /// are unused.
        std::vector<EntryExtra> extras;
        std::vector<std::uint32_t> freeExtras;
        /// Size of the list as the index knows it.
        std::size_t size = 0;
        /// Runs of numbers recorded under another epoch are forgotten.
        std::uint32_t runEpoch = 1;
    };

    /// The numbers n from `start` on for which base + "_" + n is the
    /// identifier of an item other than `ignore`, noted while an index is
    /// made from the list: the first free number of that request is then
    /// read here instead of being probed number after number in the new
    /// index.
    struct NumberScan
    {
        /// The base of the running request.
        const QString* base = nullptr;
        /// UTF-8 form of base + "_", written when the scan begins.
        std::string prefix;
        std::int64_t start = 0;
        const Ptv::Data::BaseObject* ignore = nullptr;
        /// Whether it was filled by the making of the index.
        bool filled = false;
        /// Bit i: start + i is taken; one bit more than the list has items,
        /// so that one of them is free.
        std::vector<bool> taken;

        void begin(std::size_t count);
        void note(const Ptv::MVXData::Content::ContentObjectBase* item, const std::string& identifier);
        std::int64_t firstFree() const;
    };

    bool isQuiet() const;
    bool belongsHere(const Ptv::Data::BaseObject* object) const;
    void buildUids();
    /// The list's index, made afresh from the list when it has none or
    /// its size is not the list's (`built` then set, and `scan` filled).
    ListIndex* listIndex(const Ptv::MVXData::Content::Content& list, bool* built = nullptr,
                         NumberScan* scan = nullptr);
    void addToUids(const QList<QSharedPointer<DataComponent>>& components, Ptv::Data::BaseObject* item);
    static void forgetRuns(ListIndex& index);
    /// The entry's extra record, or null.
    static EntryExtra* extraOf(ListIndex& index, const IdentifierEntry& entry);
    /// The entry's extra record, made when it has none.
    static EntryExtra& extraFor(ListIndex& index, IdentifierEntry& entry);
    /// Files the item under the entry (`once`: unless it is there already).
    static void addItem(ListIndex& index, IdentifierEntry& entry, Ptv::MVXData::Content::ContentObjectBase* item,
                        bool once);
    /// Erases the entry and its extra record.
    static void eraseEntry(ListIndex& index, IdentifierEntry& entry);
    /// Files the item (`inserted`: one more in its list) and every item
    /// below it.
    void addSubtree(const QList<QSharedPointer<DataComponent>>& components, Ptv::Data::BaseObject* item,
                    bool inserted);
    /// Files the one item.
    void addOne(const QList<QSharedPointer<DataComponent>>& components, Ptv::Data::BaseObject* item, bool inserted);
    void onDataMessage(const Ptv::Data::DataMessage& message) override;
    /// `fresh`: the index was made from the list in the running call, so
    /// that its hits need no check against the live tree; `scan`: the
    /// numbers noted meanwhile for this very request, or null.
    std::int64_t freeNumberIn(ListIndex& index, bool fresh, const Ptv::MVXData::Content::Content& list,
                              const QString& base, std::int64_t start, const Ptv::Data::BaseObject* ignore,
                              const NumberScan* scan = nullptr);
    bool takenBy(ListIndex& index, const std::string& identifier, const Ptv::Data::BaseObject* ignore,
                 const Ptv::Data::BaseObject* list, bool fresh = false) const;
    Ptv::Data::BaseObject* walkForUid(std::uint32_t uid) const;

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package> m_package;
    Ptv::Data::ListenerBridge<0, 1 | 2 | 8 | 16 | 128> m_watcher;
    /// The modification running when the index was made (0: none).
    std::uint64_t m_createdDuring = 0;
    bool m_uidsBuilt = false;
    std::size_t m_topSize = 0;
    std::unordered_map<std::uint32_t, std::vector<ObjectBox>> m_byUid;
    std::unordered_map<const Ptv::Data::BaseObject*, ListIndex> m_lists;
    /// Identifier texts being looked up (kept to reuse their storage).
    std::string m_key;
    std::string m_baseKey;
    NumberScan m_scan;
};

} // namespace Ptv::MVXDataControl
