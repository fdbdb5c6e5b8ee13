#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"

namespace Ptv::Data {
class DataMessage;
class ModificationContext;
struct ModificationItem;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class OutputBridging;
class OutputBridgings;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl::Behavior {

/// The bridgings of an instance's list by identifier and by uid, for the
/// lookups of a rename or an addition of an instanced output (one or two
/// each: a walk each would make N renames cost N squared). Read from the
/// list at the first lookup, then kept by the items of each modification
/// that edits it, whoever made them, undos and redos too (the bridgings
/// inserted, removed and given an identifier or a uid, under their values
/// before and after, read at a lookup and when the list's notice comes),
/// and read again after a notice without modification, when the watch of
/// the list was lost, or when the entries pass twice those of the last
/// reading, or when the list's count is not the one they lead to (a
/// bridging put in or taken out without history, a rollback). An entry
/// may be stale (its bridging removed or renamed since): each one found
/// is checked against the list, and only entries of dead
/// bridgings are dropped, so that what a rolled back modification brings
/// back is found under the values it had. Every bridging of the list is in
/// the tables under its identifier and its uid.
class OutputBridgingLookup
{
public:
    explicit OutputBridgingLookup(Ptv::MVXData::Content::OutputBridgings* list);
    ~OutputBridgingLookup();
    OutputBridgingLookup(const OutputBridgingLookup&) = delete;
    OutputBridgingLookup& operator=(const OutputBridgingLookup&) = delete;

    /// The first bridging, in list order, with the identifier (and another
    /// uid than `otherThan`, when given).
    Ptv::MVXData::Content::OutputBridging* named(const std::string& identifier,
                                                 const std::uint32_t* otherThan = nullptr);
    /// The bridgings with the uid, in list order.
    std::vector<Ptv::MVXData::Content::OutputBridging*> withUid(std::uint32_t uid);
    /// Whether a bridging of the list has the uid.
    bool hasUid(std::uint32_t uid) { return !withUid(uid).empty(); }

private:
    using Entries = std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::OutputBridging>>;

    /// The list, with the tables brought up to date.
    Ptv::MVXData::Content::OutputBridgings* follow();
    void rebuild(Ptv::MVXData::Content::OutputBridgings& list);
    /// Takes in what the modification changed in the list since the last
    /// look.
    void catchUp(const Ptv::Data::ModificationContext* context);
    void onBridgingsChanged(const Ptv::Data::DataMessage& message);
    void take(Ptv::MVXData::Content::OutputBridging* bridging);
    /// Files the bridging under the identifier or the uid the item says it
    /// had.
    void takeFormer(Ptv::MVXData::Content::OutputBridging* bridging, const Ptv::Data::ModificationItem& item);
    void add(Entries& entries, Ptv::MVXData::Content::OutputBridging* bridging);
    /// Drops the entries of dead bridgings and repeated ones.
    void dropDead(Entries& entries);

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::OutputBridgings> m_list;
    /// Owned by the list (gone when it dies or drops its listeners).
    Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> m_watcher;
    std::unordered_map<std::string, Entries> m_byIdentifier;
    std::unordered_map<std::uint32_t, Entries> m_byUid;
    std::size_t m_entries = 0;
    std::size_t m_entryLimit = 0;
    /// The list's count as the last reading and the items read since have
    /// it.
    std::size_t m_expectedSize = 0;
    bool m_current = false;
    /// The modification whose items were read, and how far.
    std::uint64_t m_modification = 0;
    std::size_t m_itemsRead = 0;
};

} // namespace Ptv::MVXDataControl::Behavior
