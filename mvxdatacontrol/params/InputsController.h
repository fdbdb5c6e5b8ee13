#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include <QSharedPointer>
#include <QString>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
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
    const std::vector<TweakInputController*>& getInputs() const { return m_tweaks; }
    const std::vector<EntryInputController*>& getEntryInputs() const { return m_entries; }

    TweakInputController* findInputByUid(std::uint32_t uid) const;
    TweakInputController* findInputByIdentifier(const std::string& identifier) const;
    TweakInputController* findInputByIdentifierText(const QString& identifier) const;
    EntryInputController* findEntryInputByUid(std::uint32_t uid) const;
    EntryInputController* findEntryInputByIdentifier(const std::string& identifier) const;
    EntryInputController* findEntryInputByIdentifierText(const QString& identifier) const;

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

    boost::signals2::signal<void(unsigned int)> inputInserted;
    boost::signals2::signal<void(unsigned int)> inputRemoved;
    boost::signals2::signal<void(unsigned int, unsigned int)> inputMoved;
    boost::signals2::signal<void(unsigned int)> entryInputInserted;
    boost::signals2::signal<void(unsigned int)> entryInputRemoved;
    boost::signals2::signal<void(unsigned int, unsigned int)> entryInputMoved;
    /// After each processed batch of list changes.
    boost::signals2::signal<void()> inputsChanged;

private:
    void onDataMessage(const Ptv::Data::DataMessage& message);
    /// Puts a controller for each input into the mirror from `at` on, the
    /// whole run at once in the mirror and in the typed lists, then
    /// announces each insertion in list order (a slot already finds the
    /// whole run in place).
    void insertRun(std::size_t at, const std::vector<Ptv::MVXData::Content::ParamInput*>& inputs);
    void removeSlot(std::size_t at);
    void moveSlot(std::size_t from, std::size_t to);
    void moveInList(std::size_t from, std::size_t to);

    Ptv::Data::ListenerBridge<1, 152> m_listener;
    InputsBox m_list;
    /// One slot per input of the list, null for an input of no kind.
    std::vector<InputController*> m_mirror;
    std::vector<TweakInputController*> m_tweaks;
    std::vector<EntryInputController*> m_entries;
};

} // namespace Ptv::MVXDataControl
