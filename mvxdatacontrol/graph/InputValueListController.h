#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LazySignal.h"
#include "core/LifeMark.h"

#include "data/ChildChangeSequence.h"
#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class CompInputValue;
}

namespace Ptv::MVXDataControl {

/// Controller of the extra inputs ("inputValues") of one compositing node:
/// a mirror of their identifiers in list order turned into index signals on
/// every committed change of the list, the node's connections kept in step
/// when an input value gets a new identifier (in the same undo step), and
/// undoable addition, move and removal of input values with identifiers
/// made unique within the list ("#name", "#name_1", ...). Owned by the
/// node's controller. A slot of an announcement may edit the list again
/// (its change follows the one announced) or destroy the controller.
class InputValueListController
{
public:
    using InputValueList = Ptv::Data::ContainerList<Ptv::MVXData::Content::CompInputValue>;
    using InputValueBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompInputValue>;

    explicit InputValueListController(const Ptv::Data::DataPointerBox<InputValueList>& list);
    ~InputValueListController();
    InputValueListController(const InputValueListController&) = delete;
    InputValueListController& operator=(const InputValueListController&) = delete;

    std::uint64_t getInputValueCount() const;
    /// Empty past the end.
    InputValueBox getInputValue(std::uint64_t index) const;
    /// Empty for an empty box or a value that is not in the live tree.
    const std::string& getInputValueIdentifier(const InputValueBox& value) const;
    /// 0 for an empty box or a value that is not in the live tree.
    std::uint32_t getInputValueType(const InputValueBox& value) const;
    /// The first value with exactly that identifier; empty when none.
    InputValueBox findInputValueByIdentifier(const std::string& identifier) const;
    /// The identifier as the mirror holds it at the index (what the signals
    /// refer to); empty past the end.
    const std::string& getMirroredIdentifier(std::uint64_t index) const;

    /// "Add Input Value": appends a value of the type with the unique form
    /// of the requested identifier. False when nothing was added (one a
    /// package cannot store is refused, with a warning).
    bool addInputValue(std::uint32_t type, const std::string& requestedIdentifier);
    /// "Move an input value": the value at `from` ends at `to`; nothing for
    /// an index outside the list or equal indexes.
    void moveInputValue(std::uint64_t from, std::uint64_t to);
    /// "Remove Input Value": the value with the node's connections and GUI
    /// connections that plug into it. False when the value is gone.
    bool removeInputValue(const InputValueBox& value);
    /// The identifier a new value requested as `requested` gets: "#input"
    /// for an empty text, "#" put in front when missing, then "_k" with k
    /// from 1 until no value of the list holds it.
    std::string makeUniqueIdentifier(const std::string& requested) const;

    /// A value now stands at the index (the mirror holds it already).
    Ptv::Core::LazySignal<void(std::uint64_t)> inputValueInserted;
    /// The value at the index is about to leave the mirror.
    Ptv::Core::LazySignal<void(std::uint64_t)> inputValueRemoved;
    Ptv::Core::LazySignal<void(std::uint64_t, std::uint64_t)> inputValueMoved;
    /// After each processed message.
    Ptv::Core::LazySignal<void()> inputValuesChanged;

private:
    void onListMessage(const Ptv::Data::DataMessage& message);
    Ptv::Data::ChildChangeSequence::Steps identifierSteps();
    /// Values that stayed in place but got a new identifier: the node's
    /// connections follow them inside the modification that renamed them.
    /// False when a listener of the connections destroyed this controller.
    bool followRenamedValues(InputValueList& values, Ptv::Data::ModificationContext* context);

    Ptv::Data::ListenerBridge<1, 153> m_listener;
    std::vector<std::string> m_identifiers;
    Ptv::Data::DataPointerBox<InputValueList> m_list;
    Ptv::Data::ChildChangeSequence m_sequence;
    /// Whether a message heard since the last look at the identifiers
    /// marked values changed inside or moved: only then may one have been
    /// renamed (a message of insertions and removals alone costs no pass
    /// over the values).
    bool m_mayBeRenamed = false;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
