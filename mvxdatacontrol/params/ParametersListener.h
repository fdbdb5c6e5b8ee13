#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "core/IdentifierTable.h"
#include "core/LazySignal.h"

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/ListenerSimple.h"

namespace Ptv::MVXData::Content {
class Parameter;
}

namespace Ptv::MVXDataControl {

/// The one data listener on a node's parameter list. It announces every
/// parameter object that a committed modification inserts into the list (so
/// that the parameter modifiers made before their parameter object existed
/// can bind to it) and finds a parameter object by identifier. Owned by the
/// list: made by the first `getOrCreate`, deleted with the list.
///
/// Announcements go to the `parameterInserted` signal and, by identifier, to
/// the registered receivers: a receiver hears only the insertions of its own
/// identifier, so that a list with many parameter modifiers does not call
/// every modifier for every insertion. Look-ups by identifier go through an
/// index that follows the committed changes of the list; while the running
/// modification has changed the list and not yet committed, they walk the
/// list instead.
class ParametersListener final : public Ptv::Data::ListenerSimple<7, 153>
{
public:
    using ParameterList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>;
    using ParameterBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter>;
    /// (box of the inserted parameter, its identifier).
    using InsertedSignal = Ptv::Core::LazySignal<void(ParameterBox&, const std::string&)>;

    /// What hears the insertions of one identifier.
    class Receiver
    {
    public:
        virtual void onParameterInserted(const ParameterBox& parameter, const std::string& identifier) = 0;

    protected:
        ~Receiver() = default;
    };

    /// Tracks the list; does not register itself (`getOrCreate` does).
    explicit ParametersListener(ParameterList* list);
    ~ParametersListener() override;
    ParametersListener(const ParametersListener&) = delete;
    ParametersListener& operator=(const ParametersListener&) = delete;

    /// The list's listener, made and registered when it has none; null for
    /// null.
    static ParametersListener* getOrCreate(ParameterList* list);
    /// The list's listener when it has one, else null (nothing is made).
    static ParametersListener* find(const ParameterList* list);

    /// The first parameter object of the list, in list order, whose
    /// identifier is exactly the text; empty when none has it or the list
    /// is gone.
    ParameterBox findParameter(const std::string& identifier) const;

    /// Registers the receiver for the insertions of the identifier (once;
    /// a second registration of the same pair is ignored).
    void addReceiver(const std::string& identifier, Receiver* receiver);
    /// Ends the registration (nothing when there is none). A receiver may
    /// end its own or another's registration while an announcement runs.
    void removeReceiver(const std::string& identifier, const Receiver* receiver);
    /// Number of receivers registered for the identifier.
    std::size_t receiverCount(const std::string& identifier) const;

    const Ptv::Data::DataPointerBox<ParameterList>& list() const { return m_list; }

    bool isOwnedByObject() const override { return true; }
    void onDataMessage(const Ptv::Data::DataMessage& message) override;

    /// Emitted once per inserted parameter object, when the modification
    /// that inserted it commits (undo and redo included), in list order.
    InsertedSignal parameterInserted;

private:
    /// What the listener knows of one identifier: the receivers of its
    /// insertions and, while the index is valid, its parameter objects in
    /// list order. One table serves both, so that an insertion costs one
    /// look-up and no new entry for an identifier with a receiver. An
    /// identifier usually has one receiver and one parameter object: both
    /// are kept in the entry itself, without an allocation of their own.
    struct Entry
    {
        std::string identifier;
        std::size_t hash = 0;
        bool used = false;
        boost::container::small_vector<Receiver*, 1> receivers;
        boost::container::small_vector<Ptv::MVXData::Content::Parameter*, 1> parameters;
    };

    /// The entries by identifier. The entries lie in one array in the order
    /// they were made (a place freed by an erased entry is reused), found
    /// through an open-addressing index of their places: a look-up reads one
    /// index slot and the entry itself, and controllers made in identifier
    /// order read neighbouring entries. An entry stays at its place until it
    /// is erased, but a reference to it is valid only until the next entry is
    /// made.
    using EntryTable = Ptv::Core::IdentifierTable<Entry>;

    void announce(const ParameterBox& parameter, const std::string& identifier);
    /// Brings the index in step with the committed changes the message
    /// carries (or drops it when they cannot be followed item by item).
    void followCommittedChanges(const Ptv::Data::DataMessage& message);
    void indexInserted(Ptv::MVXData::Content::Parameter* parameter);
    void indexRemoved(const Ptv::MVXData::Content::Parameter* parameter);
    void rebuildIndex(const ParameterList& list) const;
    /// Erases the entry when it holds neither receiver nor parameter.
    void dropIfEmpty(Entry& entry) const;
    /// Whether the running modification has changed the list (or the
    /// identifier of one of its parameters) so far.
    bool changedByRunningModification() const;
    ParameterBox walkForParameter(const std::string& identifier) const;

    Ptv::Data::DataPointerBox<ParameterList> m_list;
    mutable EntryTable m_entries;
    /// Parameter objects held by the entries; valid index only.
    mutable std::size_t m_indexCount = 0;
    mutable bool m_indexValid = false;
};

} // namespace Ptv::MVXDataControl
