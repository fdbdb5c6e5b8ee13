#include "mvxdatacontrol/params/InputsController.h"

#include <algorithm>

#include <QCoreApplication>
#include <QWeakPointer>

#include "data/AttachedListener.h"
#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/ListenerDeaf.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::ParamInput;

namespace {

/// Value types whose non-connectable inputs are tweaks: boolean, integer 1
/// to 4, float 1 to 4, string.
constexpr unsigned int TweakInputTypeMask = 0x4FF4u;

/// A deaf listener on an input list that finds the list's live inputs
/// controller again (weakly held: the controller goes with its last user).
class InputsControllerAccessor : public Ptv::Data::ListenerDeaf
{
public:
    explicit InputsControllerAccessor(const InputsController::InputsBox& list)
        : m_list(list)
    {
    }

    static InputsControllerAccessor* getOrCreate(const InputsController::InputsBox& list)
    {
        return Ptv::Data::findOrAttachListener<InputsControllerAccessor>(
            list.get(), [&list] { return new InputsControllerAccessor(list); });
    }

    QSharedPointer<InputsController> getController()
    {
        if (QSharedPointer<InputsController> live = m_controller.toStrongRef())
            return live;
        QSharedPointer<InputsController> controller(new InputsController(m_list));
        m_controller = controller;
        return controller;
    }

private:
    InputsController::InputsBox m_list;
    QWeakPointer<InputsController> m_controller;
};

QString inputsUndoText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXDataControl::InputsController", text);
}

/// Position of the element in the typed list, searched from the back (where
/// edits usually happen).
template <typename T>
std::size_t typedInputIndexOf(const std::vector<T*>& list, const InputController* controller)
{
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] == controller)
            return i;
    }
    return list.size();
}

template <typename T>
void rotateTypedInputs(std::vector<T*>& list, std::size_t from, std::size_t to)
{
    if (from < to)
        std::rotate(list.begin() + std::ptrdiff_t(from), list.begin() + std::ptrdiff_t(from) + 1,
                    list.begin() + std::ptrdiff_t(to) + 1);
    else if (to < from)
        std::rotate(list.begin() + std::ptrdiff_t(to), list.begin() + std::ptrdiff_t(from),
                    list.begin() + std::ptrdiff_t(from) + 1);
}

} // namespace

InputsController::InputsController(const InputsBox& inputs)
    : m_list(inputs)
{
    m_listener.connect(this, &InputsController::onDataMessage);
    InputList* list = m_list.get();
    if (!list)
        return;
    list->addListener(m_listener);
    std::vector<ParamInput*> children;
    children.reserve(list->size());
    for (Ptv::Data::BaseObject* child : *list)
        children.push_back(static_cast<ParamInput*>(child));
    insertRun(0, children);
    inputsChanged();
}

InputsController::~InputsController()
{
    for (TweakInputController* tweak : m_tweaks)
        delete tweak;
    for (EntryInputController* entry : m_entries)
        delete entry;
}

QSharedPointer<InputsController> InputsController::getFromGraph(const InputsBox& inputs)
{
    if (!inputs)
        return {};
    return InputsControllerAccessor::getOrCreate(inputs)->getController();
}

void InputsController::insertRun(std::size_t at, const std::vector<ParamInput*>& inputs)
{
    if (inputs.empty())
        return;
    at = std::min(at, m_mirror.size());
    // Where the run goes in each typed list: after the nearest controller of
    // that kind before it, found in one walk back.
    std::size_t tweakAt = 0;
    std::size_t entryAt = 0;
    bool tweakFound = false;
    bool entryFound = false;
    for (std::size_t i = at; i-- > 0 && !(tweakFound && entryFound);) {
        InputController* before = m_mirror[i];
        if (!before)
            continue;
        if (auto* tweak = dynamic_cast<TweakInputController*>(before)) {
            if (!tweakFound) {
                tweakAt = typedInputIndexOf(m_tweaks, tweak) + 1;
                tweakFound = true;
            }
        } else if (!entryFound) {
            entryAt = typedInputIndexOf(m_entries, before) + 1;
            entryFound = true;
        }
    }

    // The controllers of the run go straight into their mirror slots; each
    // slot's kind is kept for the typed lists and the announcements.
    const std::size_t count = inputs.size();
    m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(at), count, nullptr);
    std::vector<bool> isTweak(count, false);
    std::size_t tweakCount = 0;
    std::size_t entryCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ParamInput* input = inputs[i];
        if (!input) {
            // No controller for a missing input.
        } else if (input->isConnectable.value()) {
            m_mirror[at + i] = new EntryInputController(InputController::InputBox(input));
            ++entryCount;
        } else if (input->type.value() & TweakInputTypeMask) {
            m_mirror[at + i] = new TweakInputController(InputController::InputBox(input));
            isTweak[i] = true;
            ++tweakCount;
        }
    }
    m_tweaks.insert(m_tweaks.begin() + std::ptrdiff_t(tweakAt), tweakCount, nullptr);
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(entryAt), entryCount, nullptr);
    std::size_t tweakIndex = tweakAt;
    std::size_t entryIndex = entryAt;
    for (std::size_t i = 0; i < count; ++i) {
        InputController* controller = m_mirror[at + i];
        if (!controller)
            continue;
        if (isTweak[i])
            m_tweaks[tweakIndex++] = static_cast<TweakInputController*>(controller);
        else
            m_entries[entryIndex++] = static_cast<EntryInputController*>(controller);
    }

    // Announced in list order once the whole run is in place.
    tweakIndex = tweakAt;
    entryIndex = entryAt;
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_mirror[at + i])
            continue;
        if (isTweak[i])
            inputInserted(unsigned(tweakIndex++));
        else
            entryInputInserted(unsigned(entryIndex++));
    }
}

void InputsController::removeSlot(std::size_t at)
{
    if (at >= m_mirror.size())
        return;
    InputController* controller = m_mirror[at];
    if (auto* tweak = dynamic_cast<TweakInputController*>(controller)) {
        const std::size_t typed = typedInputIndexOf(m_tweaks, tweak);
        m_tweaks.erase(m_tweaks.begin() + std::ptrdiff_t(typed));
        inputRemoved(unsigned(typed));
    } else if (auto* entry = dynamic_cast<EntryInputController*>(controller)) {
        const std::size_t typed = typedInputIndexOf(m_entries, entry);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(typed));
        entryInputRemoved(unsigned(typed));
    }
    m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(at));
    delete controller;
}

void InputsController::moveSlot(std::size_t from, std::size_t to)
{
    if (from >= m_mirror.size() || to >= m_mirror.size())
        return;
    InputController* controller = m_mirror[from];
    m_mirror.erase(m_mirror.begin() + std::ptrdiff_t(from));
    m_mirror.insert(m_mirror.begin() + std::ptrdiff_t(to), controller);
    if (!controller)
        return;
    auto* tweak = dynamic_cast<TweakInputController*>(controller);
    const std::size_t a = tweak ? typedInputIndexOf(m_tweaks, controller) : typedInputIndexOf(m_entries, controller);
    std::size_t b = 0;
    for (std::size_t i = to; i-- > 0;) {
        InputController* before = m_mirror[i];
        if (before && (dynamic_cast<TweakInputController*>(before) != nullptr) == (tweak != nullptr)) {
            const std::size_t typed = tweak ? typedInputIndexOf(m_tweaks, before) : typedInputIndexOf(m_entries, before);
            b = typed + (from >= to ? 1 : 0);
            break;
        }
    }
    if (tweak) {
        rotateTypedInputs(m_tweaks, a, b);
        inputMoved(unsigned(a), unsigned(b));
    } else {
        rotateTypedInputs(m_entries, a, b);
        entryInputMoved(unsigned(a), unsigned(b));
    }
}

void InputsController::onDataMessage(const Ptv::Data::DataMessage& message)
{
    InputList* list = m_list.get();
    if (!list)
        return;
    Ptv::Data::ChildChangeReplay::ChildCursor children(*list);
    // Insertions come one by one but in runs (consecutive mirror places):
    // a run is gathered and applied at once before any other step.
    std::size_t runAt = 0;
    std::vector<ParamInput*> run;
    const auto applyRun = [this, &runAt, &run] {
        if (run.empty())
            return;
        insertRun(runAt, run);
        run.clear();
    };
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.insert = [&children, &runAt, &run, &applyRun](std::size_t at, std::size_t content) {
        if (!run.empty() && at != runAt + run.size())
            applyRun();
        if (run.empty())
            runAt = at;
        run.push_back(static_cast<ParamInput*>(children.at(content)));
    };
    steps.remove = [this, &applyRun](std::size_t at) {
        applyRun();
        removeSlot(at);
    };
    steps.move = [this, &applyRun](std::size_t from, std::size_t to) {
        applyRun();
        moveSlot(from, to);
    };
    Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
    applyRun();
    inputsChanged();
}

TweakInputController* InputsController::getInput(unsigned int index) const
{
    return index < m_tweaks.size() ? m_tweaks[index] : nullptr;
}

EntryInputController* InputsController::getEntryInput(unsigned int index) const
{
    return index < m_entries.size() ? m_entries[index] : nullptr;
}

TweakInputController* InputsController::findInputByUid(std::uint32_t uid) const
{
    for (TweakInputController* tweak : m_tweaks) {
        if (tweak->getUid() == uid)
            return tweak;
    }
    return nullptr;
}

TweakInputController* InputsController::findInputByIdentifier(const std::string& identifier) const
{
    for (TweakInputController* tweak : m_tweaks) {
        if (tweak->getIdentifierStdString() == identifier)
            return tweak;
    }
    return nullptr;
}

TweakInputController* InputsController::findInputByIdentifierText(const QString& identifier) const
{
    for (TweakInputController* tweak : m_tweaks) {
        if (tweak->getIdentifier() == identifier)
            return tweak;
    }
    return nullptr;
}

EntryInputController* InputsController::findEntryInputByUid(std::uint32_t uid) const
{
    for (EntryInputController* entry : m_entries) {
        if (entry->getUid() == uid)
            return entry;
    }
    return nullptr;
}

EntryInputController* InputsController::findEntryInputByIdentifier(const std::string& identifier) const
{
    for (EntryInputController* entry : m_entries) {
        if (entry->getIdentifierStdString() == identifier)
            return entry;
    }
    return nullptr;
}

EntryInputController* InputsController::findEntryInputByIdentifierText(const QString& identifier) const
{
    for (EntryInputController* entry : m_entries) {
        if (entry->getIdentifier() == identifier)
            return entry;
    }
    return nullptr;
}

TweakInputController* InputsController::addTweakInput(unsigned int type, const QString& identifier)
{
    // Only value types get a tweak controller: any other type would add an
    // input that the caller is then told was not added.
    if (!(type & TweakInputTypeMask))
        return nullptr;
    const InputsBox list = m_list;
    if (!list)
        return nullptr;
    const QString requested =
        identifier.isEmpty() ? QCoreApplication::translate("Ptv::MVXData::Desc::Filters", "input") : identifier;
    std::uint32_t uid = 0;
    const bool added = GraphEdits::run(
        [list, type, requested, &uid](Ptv::Data::ModificationContext& context) {
            InputList* inputs = list.get();
            ParamInput* input = inputs ? DataController::createParamInput(context, *inputs, type, false, requested, 0,
                                                                          DataController::AppendIndex)
                                       : nullptr;
            if (!input)
                return false;
            uid = input->uid.value();
            return true;
        },
        inputsUndoText("Add Input Tweak"));
    return added ? findInputByUid(uid) : nullptr;
}

void InputsController::removeTweakInput(TweakInputController* input)
{
    if (!input)
        return;
    const InputsBox list = m_list;
    const InputController::InputBox target = input->getInput();
    GraphEdits::run(
        [list, target](Ptv::Data::ModificationContext& context) {
            InputList* inputs = list.get();
            return inputs && target && inputs->eraseObject(context, target.get());
        },
        inputsUndoText("Remove Input Tweak"));
}

void InputsController::moveInList(std::size_t p, std::size_t q)
{
    if (p == q)
        return;
    const InputsBox list = m_list;
    const std::int32_t offset = std::int32_t(q) - std::int32_t(p);
    GraphEdits::run(
        [list, p, offset](Ptv::Data::ModificationContext& context) {
            InputList* inputs = list.get();
            if (!inputs)
                return false;
            inputs->move(context, p, offset);
            return true;
        },
        QString());
}

void InputsController::moveTweakInput(unsigned int from, unsigned int to)
{
    if (from >= m_tweaks.size() || to >= m_tweaks.size())
        return;
    const auto p = std::find(m_mirror.begin(), m_mirror.end(), m_tweaks[from]) - m_mirror.begin();
    const auto q = std::find(m_mirror.begin(), m_mirror.end(), m_tweaks[to]) - m_mirror.begin();
    moveInList(std::size_t(p), std::size_t(q));
}

void InputsController::moveEntryInput(unsigned int from, unsigned int to)
{
    if (from >= m_entries.size() || to >= m_entries.size())
        return;
    const auto p = std::find(m_mirror.begin(), m_mirror.end(), m_entries[from]) - m_mirror.begin();
    const auto q = std::find(m_mirror.begin(), m_mirror.end(), m_entries[to]) - m_mirror.begin();
    moveInList(std::size_t(p), std::size_t(q));
}

} // namespace Ptv::MVXDataControl
