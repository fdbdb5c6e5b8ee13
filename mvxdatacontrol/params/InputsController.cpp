#include "mvxdatacontrol/params/InputsController.h"

#include "data/AttachedListener.h"
#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/ListenerBase.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::GraphInputsList;
using Ptv::MVXData::Content::ParamInput;

/// Listener owned by the input list that keeps the list's shared inputs
/// controller and hands it the list's messages.
class InputsController::Holder : public Ptv::Data::ListenerBase
{
public:
    explicit Holder(GraphInputsList& list)
        : controller(new InputsController(InputsBox(&list)))
    {
    }
    bool isOwnedByObject() const override { return true; }
    Ptv::Data::ListenerPriority priority() const override { return 1; }
    std::int32_t interest() const override { return 152; }
    void notify(const Ptv::Data::DataMessage& message) override
    {
        if (controller)
            controller->onInputsMessage(message);
    }

    QSharedPointer<InputsController> controller;
};

namespace {

constexpr unsigned int TweakInputTypes = 4u | 0xF0u | 0xF00u | 0x4000u;

} // namespace

InputsController::InputsController(const InputsBox& inputs)
    : m_inputs(inputs)
{
    if (GraphInputsList* list = m_inputs.get()) {
        for (Ptv::Data::BaseObject* input : *list)
            m_controllers.push_back(makeController(static_cast<ParamInput*>(input)));
    }
}

InputsController::~InputsController()
{
    for (InputController* controller : m_controllers)
        delete controller;
}

QSharedPointer<InputsController> InputsController::getFromGraph(const InputsBox& inputs)
{
    GraphInputsList* list = inputs.get();
    if (!list)
        return {};
    Holder* holder = Ptv::Data::findOrAttachListener<Holder>(list, [list] { return new Holder(*list); });
    return holder->controller;
}

InputController* InputsController::makeController(ParamInput* input) const
{
    if (!input)
        return nullptr;
    if (input->isConnectable.value())
        return new EntryInputController(InputController::InputBox(input));
    if (input->type.value() & TweakInputTypes)
        return new TweakInputController(InputController::InputBox(input));
    return nullptr;
}

void InputsController::onInputsMessage(const Ptv::Data::DataMessage& message)
{
    GraphInputsList* list = m_inputs.get();
    if (!list)
        return;
    Ptv::Data::ChildChangeReplay::ChildCursor inputs(*list);
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.insert = [this, &inputs](std::size_t at, std::size_t content) {
        InputController* controller = makeController(static_cast<ParamInput*>(inputs.at(content)));
        m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(at), controller);
        inputInserted(std::uint32_t(at));
        if (dynamic_cast<EntryInputController*>(controller))
            entryInputInserted(entryPosition(at));
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_controllers.size())
            return;
        InputController* controller = m_controllers[at];
        const bool entry = dynamic_cast<EntryInputController*>(controller) != nullptr;
        const std::uint32_t entryAt = entryPosition(at);
        m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(at));
        inputRemoved(std::uint32_t(at));
        if (entry)
            entryInputRemoved(entryAt);
        delete controller;
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        InputController* controller = m_controllers[from];
        const bool entry = dynamic_cast<EntryInputController*>(controller) != nullptr;
        const std::uint32_t entryFrom = entryPosition(from);
        m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(from));
        m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(to), controller);
        if (entry) {
            const std::uint32_t entryTo = entryPosition(to);
            if (entryFrom != entryTo)
                entryInputMoved(entryFrom, entryTo);
        }
    };
    Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
}

std::uint32_t InputsController::entryPosition(std::size_t position) const
{
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < position && i < m_controllers.size(); ++i) {
        if (dynamic_cast<EntryInputController*>(m_controllers[i]))
            ++count;
    }
    return count;
}

int InputsController::getEntryInputCount() const
{
    return int(entryPosition(m_controllers.size()));
}

EntryInputController* InputsController::getEntryInput(int position) const
{
    int index = 0;
    for (InputController* controller : m_controllers) {
        if (auto* entry = dynamic_cast<EntryInputController*>(controller)) {
            if (index == position)
                return entry;
            ++index;
        }
    }
    return nullptr;
}

EntryInputController* InputsController::findEntryInputByIdentifier(const std::string& identifier) const
{
    for (InputController* controller : m_controllers) {
        auto* entry = dynamic_cast<EntryInputController*>(controller);
        if (entry && entry->getIdentifierStdString() == identifier)
            return entry;
    }
    return nullptr;
}

InputController* InputsController::getInputController(int position) const
{
    return position >= 0 && position < int(m_controllers.size()) ? m_controllers[std::size_t(position)] : nullptr;
}

TweakInputController* InputsController::findInputByIdentifier(const std::string& identifier) const
{
    for (InputController* controller : m_controllers) {
        auto* tweak = dynamic_cast<TweakInputController*>(controller);
        if (tweak && tweak->getIdentifierStdString() == identifier)
            return tweak;
    }
    return nullptr;
}

TweakInputController* InputsController::findInputByIdentifierText(const QString& identifier) const
{
    return findInputByIdentifier(identifier.toStdString());
}

TweakInputController* InputsController::findInputByUid(std::uint32_t uid) const
{
    for (InputController* controller : m_controllers) {
        auto* tweak = dynamic_cast<TweakInputController*>(controller);
        if (tweak && tweak->getUid() == uid)
            return tweak;
    }
    return nullptr;
}

EntryInputController* InputsController::findEntryInputByIdentifierText(const QString& identifier) const
{
    const std::string wanted = identifier.toStdString();
    for (InputController* controller : m_controllers) {
        auto* entry = dynamic_cast<EntryInputController*>(controller);
        if (entry && entry->getIdentifierStdString() == wanted)
            return entry;
    }
    return nullptr;
}

EntryInputController* InputsController::findEntryInputByUid(std::uint32_t uid) const
{
    for (InputController* controller : m_controllers) {
        auto* entry = dynamic_cast<EntryInputController*>(controller);
        if (entry && entry->getUid() == uid)
            return entry;
    }
    return nullptr;
}

std::vector<EntryInputController*> InputsController::getEntryInputs() const
{
    std::vector<EntryInputController*> entries;
    for (InputController* controller : m_controllers) {
        if (auto* entry = dynamic_cast<EntryInputController*>(controller))
            entries.push_back(entry);
    }
    return entries;
}

} // namespace Ptv::MVXDataControl
