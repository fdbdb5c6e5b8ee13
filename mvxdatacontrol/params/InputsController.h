#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class DataMessage;
}

namespace Ptv::MVXData::Content {
class GraphInputsList;
class ParamInput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class EntryInputController;
class InputController;
class TweakInputController;

/// The controllers of one graph's inputs, in input order: an entry input
/// controller for a connectable input, a tweak input controller for a value
/// input (boolean, integer, float or string type), none for the rest. One
/// per input list, shared by everyone who asks for it.
class InputsController
{
public:
    using InputsBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GraphInputsList>;

    explicit InputsController(const InputsBox& inputs);
    ~InputsController();
    InputsController(const InputsController&) = delete;
    InputsController& operator=(const InputsController&) = delete;

    /// The list's shared inputs controller, attached on first use.
    static QSharedPointer<InputsController> getFromGraph(const InputsBox& inputs);

    int getInputCount() const { return int(m_controllers.size()); }
    /// The controller of the input at the position (null for an input of no
    /// kind or a position out of range).
    InputController* getInputController(int position) const;
    TweakInputController* findInputByIdentifier(const std::string& identifier) const;
    TweakInputController* findInputByIdentifierText(const QString& identifier) const;
    TweakInputController* findInputByUid(std::uint32_t uid) const;
    EntryInputController* findEntryInputByIdentifierText(const QString& identifier) const;
    EntryInputController* findEntryInputByUid(std::uint32_t uid) const;
    std::vector<EntryInputController*> getEntryInputs() const;
    int getEntryInputCount() const;
    /// The entry input at the position among the entry inputs, or null.
    EntryInputController* getEntryInput(int position) const;
    EntryInputController* findEntryInputByIdentifier(const std::string& identifier) const;

    boost::signals2::signal<void(std::uint32_t)> inputInserted;
    boost::signals2::signal<void(std::uint32_t)> inputRemoved;
    /// The same changes counted among the entry inputs only: an entry
    /// input inserted or removed at the position, or moved (announced after
    /// the entry inputs were rotated from the first position to the second).
    boost::signals2::signal<void(std::uint32_t)> entryInputInserted;
    boost::signals2::signal<void(std::uint32_t)> entryInputRemoved;
    boost::signals2::signal<void(std::uint32_t, std::uint32_t)> entryInputMoved;

private:
    class Holder;
    void onInputsMessage(const Ptv::Data::DataMessage& message);
    InputController* makeController(Ptv::MVXData::Content::ParamInput* input) const;
    /// The number of entry inputs before the position of the list.
    std::uint32_t entryPosition(std::size_t position) const;

    InputsBox m_inputs;
    std::vector<InputController*> m_controllers;
};

} // namespace Ptv::MVXDataControl
