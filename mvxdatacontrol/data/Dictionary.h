#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "data/AttachedListener.h"
#include "data/Attribute.h"
#include "data/ContainerListBase.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData {

/// The uid bookkeeping shared by every `Dictionary<T>`: the uids of one list
/// container of uid-bearing content objects, kept in step with the
/// container's committed insertions, removals and moves and with every
/// change of an element's uid. Not used directly: see `Dictionary<T>`.
class DictionaryBase : public Ptv::Data::ListenerBase
{
public:
    /// The uid attribute of an element of the container.
    using UidOf = Ptv::Data::Attribute<unsigned int>* (*)(Ptv::Data::BaseObject* element);

    ~DictionaryBase() override;
    DictionaryBase(const DictionaryBase&) = delete;
    DictionaryBase& operator=(const DictionaryBase&) = delete;

    bool isOwnedByObject() const override { return true; }
    Ptv::Data::ListenerPriority priority() const override { return 0; }
    /// Children inserted, removed and moved.
    std::int32_t interest() const override { return 8 | 16 | 128; }
    void notify(const Ptv::Data::DataMessage& message) override;

    /// Whether an element of the container held the uid when the last
    /// modification committed (one ordered lookup). While elements are
    /// removed, the uid stays known as long as another element holds it.
    bool contains(std::uint32_t uid) const { return m_uids.count(uid) != 0; }
    /// `contains`, or an element inserted into the container (or given the
    /// uid) by the running modification, which the dictionary takes in only
    /// when that modification commits, holds the uid. The test of uid draws:
    /// two elements drawn for one list in one modification never share a
    /// uid. When the container's count is not the one the dictionary and
    /// the running modification account for (an element put in without
    /// history after the dictionary was made, which no notice tells of),
    /// the container's elements are read instead.
    bool isTaken(std::uint32_t uid) const;
    /// The element recorded for the uid, or null.
    Ptv::Data::BaseObject* find(std::uint32_t uid) const;
    /// The uids of the elements, in the container's order.
    const std::list<std::uint32_t>& uidList() const { return m_uidList; }
    std::size_t size() const { return m_uids.size(); }

protected:
    DictionaryBase(const Ptv::Data::ContainerListBase& container, UidOf uidOf);

private:
    using UidIterator = std::list<std::uint32_t>::iterator;

    void takeIn(Ptv::Data::BaseObject* element, UidIterator before);
    /// Uid list edits, keeping the count of entries per uid.
    UidIterator insertEntry(UidIterator before, std::uint32_t uid);
    UidIterator eraseEntry(UidIterator entry);
    /// Maps the uid to another element of the container that still holds
    /// it, when one does and the map lacks it.
    void remapHeldUid(std::uint32_t uid);
    /// Takes in the uids that the running modification gave the
    /// container's elements since the last call.
    void followRunningModification() const;
    /// Notes that the uid list stands as the container does, with what the
    /// running modification has done to it so far.
    void markInStep() const;
    /// Whether the container holds as many elements as the uid list, with
    /// the insertions and removals the running modification made since it
    /// was last in step.
    bool isInStep() const;
    void rebuild();
    void applyRuns(const Ptv::Data::DataMessage& message);
    void onUidChanged(const Ptv::Data::DataMessage& message);

    Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase> m_container;
    std::map<std::uint32_t, Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>> m_uids;
    std::list<std::uint32_t> m_uidList;
    std::unordered_map<std::uint32_t, std::uint32_t> m_entryCounts;
    Ptv::Data::ListenerBridge<0, 2> m_watcher;
    UidOf m_uidOf;
    /// Uids of elements inserted or renumbered by the running modification
    /// (it is known by its id), read from its items up to `m_pendingItems`.
    mutable std::unordered_set<std::uint32_t> m_pendingUids;
    mutable std::uint64_t m_pendingModification = 0;
    mutable std::size_t m_pendingItems = 0;
    /// Insertions less removals in the container read from the running
    /// modification's items, and that count when the uid list was last in
    /// step with the container.
    mutable std::int64_t m_pendingNet = 0;
    mutable std::int64_t m_netInStep = 0;
};

/// The uid dictionary of one list container T of uid-bearing content objects
/// (the nodes of a graph, the outputs of a node, the inputs of a graph, ...):
/// a listener owned by the container, made on the first `getOrCreate`, that
/// tells whether a uid is already taken in the list. Uid draws for a new
/// element ask it for each candidate. Changes reach it when their
/// modification commits.
template <typename T>
class Dictionary final : public DictionaryBase
{
public:
    using Element = typename T::ItemType;

    explicit Dictionary(const T& container)
        : DictionaryBase(container, &uidOfElement)
    {
    }

    /// The container's dictionary, made and registered when it has none.
    static Dictionary* getOrCreate(const T& container)
    {
        auto& object = const_cast<T&>(container);
        return Ptv::Data::findOrAttachListener<Dictionary>(&object, [&] { return new Dictionary(container); });
    }

private:
    static Ptv::Data::Attribute<unsigned int>* uidOfElement(Ptv::Data::BaseObject* element)
    {
        auto* typed = dynamic_cast<Element*>(element);
        return typed ? &typed->uid : nullptr;
    }
};

} // namespace Ptv::MVXData
