#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/LazySignal.h"
#include "core/LifeMark.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>

#include "data/ChildChangeSequence.h"
#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"
#include "data/ListenerBridge.h"

namespace Ptv::Data {
class DataMessage;
}

namespace Ptv::MVXData::Content {
class ParamInput;
}

namespace Ptv::MVXDataControl {

class EntryInputController;
class InputController;
class TweakInputController;

/// The controller of the input list of one compositing graph or function.
/// It sorts the inputs into tweak inputs (value parameters: boolean,
/// integer, float or string types) and entry inputs (connectable inputs),
/// keeps both ordered lists in step with the data list whoever changes it,
/// announces every change with index signals of the list concerned, and
/// offers the undoable addition, removal and moves of inputs. At most one
/// lives per input list; it is shared and found again through the list.
///
/// An input's controller is made the first time somebody asks for it and
/// then stays the same object until the input leaves the list; until then
/// the lists hold the input's data alone (a few bytes per input).
///
/// A slot of an announcement finds the mirror in step with what it was
/// told, and may let the controller go (its last holder): the processing
/// of the list's changes ends there.
class InputsController
{
public:
    using InputList = Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>;
    using InputsBox = Ptv::Data::DataPointerBox<InputList>;

    explicit InputsController(const InputsBox& inputs);
    ~InputsController();
    InputsController(const InputsController&) = delete;
    InputsController& operator=(const InputsController&) = delete;

    /// The list's live controller, or a new one (kept while somebody holds
    /// it); null for an empty box.
    static QSharedPointer<InputsController> getFromGraph(const InputsBox& inputs);

    int getInputCount() const { return int(m_tweaks.size()); }
    int getEntryInputCount() const { return int(m_entries.size()); }
    /// Null for an index outside the list.
    TweakInputController* getInput(unsigned int index) const;
    EntryInputController* getEntryInput(unsigned int index) const;
    /// Every controller of the list, in list order (all of them are made).
    std::vector<TweakInputController*> getInputs() const;
    std::vector<EntryInputController*> getEntryInputs() const;

    /// The tweak inputs by uid and by identifier as the list stands when
    /// the index is made: for a caller that looks many inputs up while it
    /// changes neither the list nor the inputs' uids and identifiers (it
    /// answers as the find operations would). Controllers are made only for
    /// the inputs found.
    class TweakIndex
    {
    public:
        explicit TweakIndex(const InputsController& inputs);
        TweakInputController* findByUid(std::uint32_t uid) const;
        TweakInputController* findByIdentifier(const std::string& identifier) const;
        TweakInputController* findByIdentifierText(const QString& identifier) const;

    private:
        static TweakInputController* tweakOrNull(const InputsController& inputs, std::size_t index);

        const InputsController& m_inputs;
        /// Positions in the tweak list, the first of each key.
        std::unordered_map<std::uint32_t, std::size_t> m_byUid;
        std::unordered_map<std::string, std::size_t> m_byIdentifier;
        QHash<QString, std::size_t> m_byText;
    };

    /// The entry inputs by identifier as the list stands when the index is
    /// made, for a caller that looks many up while it changes neither the
    /// list nor the inputs' identifiers (it answers as
    /// `findEntryInputByIdentifierText`). Controllers are made only for the
    /// inputs found.
    class EntryIndex
    {
    public:
        explicit EntryIndex(const InputsController& inputs);
        EntryInputController* findByIdentifierText(const QString& identifier) const;

    private:
        const InputsController& m_inputs;
        /// Positions in the entry list, the first of each identifier.
        QHash<QString, std::size_t> m_byText;
    };

    TweakInputController* findInputByUid(std::uint32_t uid) const;
    TweakInputController* findInputByIdentifier(const std::string& identifier) const;
    TweakInputController* findInputByIdentifierText(const QString& identifier) const;
    EntryInputController* findEntryInputByUid(std::uint32_t uid) const;
    EntryInputController* findEntryInputByIdentifier(const std::string& identifier) const;
    EntryInputController* findEntryInputByIdentifierText(const QString& identifier) const;
    /// The controller of the first live entry input whose data matches
    /// (only that one is made); null when none does.
    EntryInputController* findEntryInputWhere(
        const std::function<bool(const Ptv::MVXData::Content::ParamInput&)>& matches) const;
    /// The primary input of a graph whose "primaryInput" holds the uid: the
    /// entry input with that uid or, for 0, the first live colour or
    /// greyscale entry input that has a uid; null when there is none.
    EntryInputController* findPrimaryEntryInput(std::uint32_t primaryUid) const;
    /// Whether the controller of the tweak input at the index is made yet.
    bool isInputControllerMade(unsigned int index) const;
    /// The index in the tweak list of the input at the position of the data
    /// list; none when the input there is no tweak or the position lies past
    /// the list.
    std::optional<std::size_t> tweakIndexAt(std::size_t position) const;

    /// From now on (until it leaves the list) a change of the default value
    /// of the tweak input at the index is announced on
    /// `tweakDefaultValueChanged`, when and in the order its controller's
    /// `defaultValueChanged` would be if it were connected now, without
    /// making the controller. Nothing for an index outside the list or an
    /// input heard already.
    void hearDefaultValue(unsigned int index);

    /// "Add Input Tweak": appends a value input of the type with the unique
    /// form of the identifier ("input" when empty) and returns its
    /// controller. A type that is not a value type adds nothing and gives
    /// null.
    TweakInputController* addTweakInput(unsigned int type, const QString& identifier);
    /// "Remove Input Tweak": the controller is deleted when the removal
    /// commits.
    void removeTweakInput(TweakInputController* input);
    /// Moves the input at `from` of the tweak (entry) list to the list
    /// position of the one at `to`; nothing for an index outside the list.
    void moveTweakInput(unsigned int from, unsigned int to);
    void moveEntryInput(unsigned int from, unsigned int to);

    const InputsBox& getInputList() const { return m_list; }

    Ptv::Core::LazySignal<void(unsigned int)> inputInserted;
    Ptv::Core::LazySignal<void(unsigned int)> inputRemoved;
    Ptv::Core::LazySignal<void(unsigned int, unsigned int)> inputMoved;
    Ptv::Core::LazySignal<void(unsigned int)> entryInputInserted;
    Ptv::Core::LazySignal<void(unsigned int)> entryInputRemoved;
    Ptv::Core::LazySignal<void(unsigned int, unsigned int)> entryInputMoved;
    /// After each processed batch of list changes.
    Ptv::Core::LazySignal<void()> inputsChanged;
    /// The default value of the heard tweak input with this uid changed.
    Ptv::Core::LazySignal<void(std::uint32_t)> tweakDefaultValueChanged;

private:
    /// Hears the default values of the heard tweak inputs, one entry on
    /// each, as a tweak controller's default value listener does.
    class DefaultValueListener final : public Ptv::Data::ListenerBase
    {
    public:
        explicit DefaultValueListener(InputsController& owner)
            : m_owner(owner)
        {
        }
        bool isOwnedByObject() const override { return false; }
        Ptv::Data::ListenerPriority priority() const override;
        std::int32_t interest() const override;
        void notify(const Ptv::Data::DataMessage& message) override;

    private:
        InputsController& m_owner;
    };

    /// What an input of the list is to the mirror.
    enum class Kind : std::uint8_t {
        /// An input of no kind (or a missing one): no controller.
        None,
        Tweak,
        Entry,
    };

    /// One input of a typed list: its data until its controller is asked
    /// for, from then on the controller (marked by the low bit). The next
    /// bit marks an input whose default value is heard.
    class Slot
    {
    public:
        explicit Slot(Ptv::MVXData::Content::ParamInput* input = nullptr)
            : m_bits(reinterpret_cast<std::uintptr_t>(input))
        {
        }
        bool isMade() const { return (m_bits & MadeBit) != 0; }
        bool isHeard() const { return (m_bits & HeardBit) != 0; }
        void setHeard() { m_bits |= HeardBit; }
        /// The input's data; null once the controller is made.
        Ptv::MVXData::Content::ParamInput* data() const
        {
            return isMade() ? nullptr : reinterpret_cast<Ptv::MVXData::Content::ParamInput*>(m_bits & ~FlagBits);
        }
        /// The controller; null until made.
        InputController* controller() const
        {
            return isMade() ? reinterpret_cast<InputController*>(m_bits & ~FlagBits) : nullptr;
        }
        void setController(InputController* controller)
        {
            m_bits = reinterpret_cast<std::uintptr_t>(controller) | MadeBit | (m_bits & HeardBit);
        }

    private:
        static constexpr std::uintptr_t MadeBit = 1u;
        static constexpr std::uintptr_t HeardBit = 2u;
        static constexpr std::uintptr_t FlagBits = MadeBit | HeardBit;

        std::uintptr_t m_bits;
    };

    static Kind kindOf(const Ptv::MVXData::Content::ParamInput* input);

    void onDataMessage(const Ptv::Data::DataMessage& message);
    /// Sorts the inputs the changes say changed inside (their connectable
    /// flag or their type) into their kind again, announced as a removal
    /// and an insertion; true when one changed its kind.
    bool sortChangedInputsAgain(const Ptv::Data::ChildChangeList& changes);
    void onDefaultValueMessage(const Ptv::Data::DataMessage& message);
    /// The mirror follows the list through a change sequence: a slot of an
    /// announcement may edit the list again (its change follows the one
    /// announced) or let this controller go. Insertions at consecutive
    /// places are gathered into a run, put in at once.
    Ptv::Data::ChildChangeSequence::Steps inputSteps();
    /// Puts the gathered run in; false when a slot let this controller go.
    bool insertGatheredRun();
    /// Puts the inputs into the mirror from `at` on, the whole run at once
    /// in the kinds and in the typed lists, then announces each insertion
    /// in list order (a slot already finds the whole run in place).
    void insertRun(std::size_t at, const std::vector<Ptv::MVXData::Content::ParamInput*>& inputs);
    /// Takes the input out of the mirror, announces it and deletes its
    /// controller (also when a slot let this controller go).
    void removeSlot(std::size_t at);
    /// Takes the inputs at the positions (increasing, of the mirror as it
    /// stands) out in one pass, then announces each removal in order at the
    /// place the step by step replay would give, and deletes their
    /// controllers; false (nothing done) when a position is past the end.
    bool removeSlots(const std::vector<std::size_t>& positions);
    void moveSlot(std::size_t from, std::size_t to);
    void moveInList(std::size_t from, std::size_t to);

    /// Inputs of the kind before the list position.
    std::size_t countBefore(Kind kind, std::size_t position) const;
    /// The kinds changed from the position on: the kept tweak counts from
    /// there are made again when next asked for.
    void kindsChangedFrom(std::size_t position)
    {
        if (m_tweaksBefore.size() > position)
            m_tweaksBefore.resize(position);
        if (m_entriesBefore.size() > position)
            m_entriesBefore.resize(position);
        m_entryIdentifiersKept = false;
    }
    /// The position in the entry list of the entry that alone holds the
    /// identifier in the list, the list's size when no input holds it, when
    /// the list's key index and the kept positions tell; none otherwise (the
    /// find then searches).
    std::optional<std::size_t> soleEntryWithIdentifier(const std::string& identifier) const;
    /// The tweak index of the input that alone holds the uid in the list,
    /// when the list's key index knows it; none otherwise (the finds then
    /// search).
    std::optional<std::size_t> soleTweakWithUid(std::uint32_t uid) const;
    /// The same in the typed list of the kind.
    std::optional<std::size_t> soleWithUid(Kind kind, std::uint32_t uid) const;
    /// The index in the kind's typed list of the input at the list
    /// position; none when the input there is of another kind.
    std::optional<std::size_t> typedIndexAt(Kind kind, std::size_t position) const;
    /// List position of the input at `index` of the kind's typed list.
    std::size_t positionOf(Kind kind, std::size_t index) const;
    std::deque<Slot>& slotsOf(Kind kind) const { return kind == Kind::Tweak ? m_tweaks : m_entries; }
    /// The controller of the slot, made now when it is not yet.
    TweakInputController* tweakAt(std::size_t index) const;
    /// Announces the default value changes the controller hears on
    /// `tweakDefaultValueChanged`.
    void relayDefaultValue(TweakInputController* tweak) const;
    EntryInputController* entryAt(std::size_t index) const;
    /// Index in the kind's typed list of the first input whose data (null
    /// for a gone input) matches; the list's size when none does.
    template <typename Matches>
    std::size_t findSlot(Kind kind, const Matches& matches) const;
    /// The slot's data when it is alive, whether or not its controller is
    /// made; null when the list is gone.
    Ptv::MVXData::Content::ParamInput* dataOf(const Slot& slot) const;

    /// Hears the list's own changes and those inside its inputs (which may
    /// change their kind).
    Ptv::Data::ListenerBridge<1, 153> m_listener;
    DefaultValueListener m_defaultValueListener{*this};
    InputsBox m_list;
    Ptv::Data::ChildChangeSequence m_sequence;
    /// The insertions gathered from `m_runAt` on, not yet in the mirror.
    std::size_t m_runAt = 0;
    std::vector<Ptv::MVXData::Content::ParamInput*> m_run;
    /// The kind of each input of the list, in list order.
    std::vector<Kind> m_kinds;
    /// The tweaks before each list position up to the size of the vector,
    /// made from `m_kinds` when a value change asks for an input by position
    /// and kept up to the first position where the kinds change: the changes
    /// of many values find their inputs without a count each.
    mutable std::vector<std::uint32_t> m_tweaksBefore;
    /// The same for the entries.
    mutable std::vector<std::uint32_t> m_entriesBefore;
    /// The entries' positions by identifier, kept until the kinds change
    /// (each answer is checked against the entry it names).
    mutable std::unordered_map<std::string, std::size_t> m_entryIdentifiers;
    mutable bool m_entryIdentifiersKept = false;
    /// The typed lists (their controllers are made on request), deques: an
    /// input taken out near the front moves the slots before it, not the
    /// many after it (the kinds, a byte each and counted over often, stay
    /// in one block).
    mutable std::deque<Slot> m_tweaks;
    mutable std::deque<Slot> m_entries;
    /// Where the next heard default value change is looked for first: the
    /// tweak after the last one heard (an edit of many inputs usually
    /// changes them in list order).
    std::size_t m_defaultValueHint = 0;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
