#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/BlockedSequence.h"
#include "data/ContainerListBase.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"
#include "mvxdatacontrol/data/TakenIdentifiers.h"

namespace Ptv::MVXDataControl {

/// The keys of the items of one list (the outputs, inputs or root outputs
/// of a graph), kept in step with the list through its data messages, so
/// that finding an item by key, or a key free for a new item, takes no read
/// of every item: a listener owned by the list, made on the first request.
/// An item's keys are its first member named "identifier", when that is a
/// text attribute, and its first member with the index's number name
/// ("uid", or "output" for root outputs), when that is an unsigned
/// attribute.
///
/// It answers only while nothing it has not heard of can have changed the
/// list (`isCurrent`): not while a change of the list waits for delivery,
/// not for a list outside the tree (data being built, edited without
/// messages), and not after a modification whose changes it heard was
/// rolled back or items came or went without messages (it then reads the
/// list again at the next request). It hears the list before
/// every other listener, so that listeners asking it during a delivery find
/// it in step.
class ListKeyIndex final : public Ptv::Data::ListenerBase
{
public:
    using ListBox = Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase>;

    /// The list's index, made, filled and registered when it has none; null
    /// when the list's index reads another number member, and for a list
    /// outside the tree.
    static ListKeyIndex* of(const Ptv::Data::ContainerListBase& list, const char* numberName = "uid");

    /// The keys of one item.
    struct Keys
    {
        std::string identifier;
        std::uint32_t number = 0;
        bool hasIdentifier = false;
        bool hasNumber = false;
    };
    /// The keys of the item (none for null), its number read from the
    /// member named `numberName`.
    static Keys keysOf(const Ptv::Data::BaseObject* item, const char* numberName);

    /// The identifier of an item, or null when it has none.
    static const std::string* identifierOf(const Ptv::Data::BaseObject* item);
    /// The position of the item in the list when it is found without
    /// recording the list's positions (the last item, or a list whose
    /// positions are recorded already); -1 otherwise.
    static std::int64_t knownPosition(const Ptv::Data::ContainerListBase& list, const Ptv::Data::BaseObject* item);

    /// Whether the index can answer now (see the class comment); it reads
    /// the list again when it had lost track.
    bool isCurrent();
    /// The number of items with the identifier.
    std::size_t count(const std::string& identifier) const;
    /// The items' identifiers, with the runs of numbered names found held
    /// (see `TakenIdentifiers`); to be asked only while `isCurrent`.
    TakenIdentifiers& identifiers() { return m_identifiers; }
    /// The number of items with the number.
    std::size_t numberCount(std::uint32_t number) const;
    /// The item holding the number when exactly one does and the index
    /// knows which; else null.
    Ptv::Data::BaseObject* soleItemWithNumber(std::uint32_t number) const;

    bool isOwnedByObject() const override { return true; }
    Ptv::Data::ListenerPriority priority() const override;
    /// Children inserted, removed, moved, and changes inside them.
    std::int32_t interest() const override { return 1 | 8 | 16 | 128; }
    void notify(const Ptv::Data::DataMessage& message) override;

private:
    ListKeyIndex(const Ptv::Data::ContainerListBase& list, const char* numberName);

    /// How many items hold a number, and which when one does (null when
    /// unknown: several held it and all but one left).
    struct Holders
    {
        std::size_t count = 0;
        Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> sole;
    };

    void rebuild();
    /// Reads the item's keys into the entry at the position.
    void setEntry(std::size_t position, Ptv::Data::BaseObject* item);
    void forgetEntry(std::size_t position);
    void forgetNumber(const Keys& entry);
    /// Reads the list again at the next request when the modification
    /// whose changes were just heard is rolled back in the end.
    void watchForRollback(Ptv::Data::ModificationContext* context);

    ListBox m_list;
    const char* m_numberName;
    /// One entry per item, in the list's order; in blocks, so that an item
    /// put back in the middle of a long list moves few entries.
    Ptv::Platform::BlockedSequence<Keys> m_entries;
    TakenIdentifiers m_identifiers;
    std::unordered_map<std::uint32_t, Holders> m_numbers;
    bool m_lost = false;
    /// The modification whose end is watched already (by its id).
    std::uint64_t m_watchedModification = 0;
};

} // namespace Ptv::MVXDataControl
