#include "mvxdatacontrol/params/InputsController.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QWeakPointer>

#include "core/LifeGuard.h"
#include "core/OrderedErase.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ListenerDeaf.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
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

} // namespace

InputsController::Kind InputsController::kindOf(const ParamInput* input)
{
    if (!input)
        return Kind::None;
    if (input->isConnectable.value())
        return Kind::Entry;
    return (input->type.value() & TweakInputTypeMask) ? Kind::Tweak : Kind::None;
}

InputsController::InputsController(const InputsBox& inputs)
    : m_list(inputs)
    , m_sequence(inputSteps())
{
    m_listener.connect(this, &InputsController::onDataMessage);
    InputList* list = m_list.get();
    if (!list)
        return;
    list->addListener(m_listener);
    // Nobody can be connected yet: the lists are filled in one pass over the
    // list, without announcements; each typed list grows by the inputs of
    // its kind.
    m_kinds.resize(list->size(), Kind::None);
    Kind* kind = m_kinds.data();
    const auto sortIn = [this, &kind](Ptv::Data::BaseObject* child) {
        auto* input = static_cast<ParamInput*>(child);
        *kind = kindOf(input);
        if (*kind != Kind::None)
            slotsOf(*kind).emplace_back(input);
        ++kind;
    };
    // The list's array of children, when it keeps one, gives every input's
    // address ahead: the inputs are read independently of one another
    // rather than one link after the other, and the fields that sort them
    // are fetched a few inputs ahead of their use.
    if (const std::vector<Ptv::Data::BaseObject*>* children = list->recordedChildArray()) {
        constexpr std::size_t fetchAhead = 24;
        const std::size_t count = children->size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + fetchAhead < count) {
                const auto* ahead = static_cast<const ParamInput*>((*children)[i + fetchAhead]);
                __builtin_prefetch(&ahead->isConnectable.value());
                __builtin_prefetch(&ahead->type.value());
            }
            sortIn((*children)[i]);
        }
    } else {
        for (Ptv::Data::BaseObject* child : *list)
            sortIn(child);
    }
    inputsChanged();
}

InputsController::~InputsController()
{
    for (const Slot& slot : m_tweaks)
        delete static_cast<TweakInputController*>(slot.controller());
    for (const Slot& slot : m_entries)
        delete static_cast<EntryInputController*>(slot.controller());
}

QSharedPointer<InputsController> InputsController::getFromGraph(const InputsBox& inputs)
{
    if (!inputs)
        return {};
    return InputsControllerAccessor::getOrCreate(inputs)->getController();
}

std::size_t InputsController::countBefore(Kind kind, std::size_t position) const
{
    position = std::min(position, m_kinds.size());
    const auto begin = m_kinds.begin();
    // Counted over the shorter side of the position.
    if (position <= m_kinds.size() / 2)
        return std::size_t(std::count(begin, begin + std::ptrdiff_t(position), kind));
    return slotsOf(kind).size() - std::size_t(std::count(begin + std::ptrdiff_t(position), m_kinds.end(), kind));
}

std::size_t InputsController::positionOf(Kind kind, std::size_t index) const
{
    const std::size_t total = slotsOf(kind).size();
    if (index >= total)
        return m_kinds.size();
    if (index < total / 2) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < m_kinds.size(); ++i) {
            if (m_kinds[i] == kind && seen++ == index)
                return i;
        }
    } else {
        std::size_t after = total - 1 - index;
        for (std::size_t i = m_kinds.size(); i-- > 0;) {
            if (m_kinds[i] == kind && after-- == 0)
                return i;
        }
    }
    return m_kinds.size();
}

ParamInput* InputsController::dataOf(const Slot& slot) const
{
    if (const InputController* controller = slot.controller())
        return controller->getInput().get();
    // An input not yet controlled is only read while its list lives.
    return m_list.get() ? slot.data() : nullptr;
}

TweakInputController* InputsController::tweakAt(std::size_t index) const
{
    Slot& slot = m_tweaks[index];
    if (!slot.isMade()) {
        ParamInput* data = m_list.get() ? slot.data() : nullptr;
        auto* tweak = new TweakInputController(InputController::InputBox(data));
        slot.setController(tweak);
        // A heard input's controller takes the hearing over, its listeners
        // placed as if it had been listening from the start. Not while a
        // change of the value waits for delivery: the controller would miss
        // it, so the list's listener keeps hearing that input.
        if (slot.isHeard() && data && !data->defaultValue.hasPendingMessage() &&
            data->defaultValue.removeListener(&m_defaultValueListener))
            relayDefaultValue(tweak);
    }
    return static_cast<TweakInputController*>(slot.controller());
}

void InputsController::relayDefaultValue(TweakInputController* tweak) const
{
    // Emitting is no change of the mirror.
    auto* self = const_cast<InputsController*>(this);
    tweak->defaultValueChanged.connect(
        [self, tweak](const boost::any&) { self->tweakDefaultValueChanged(tweak->getUid()); });
}

EntryInputController* InputsController::entryAt(std::size_t index) const
{
    Slot& slot = m_entries[index];
    if (!slot.isMade())
        slot.setController(new EntryInputController(InputController::InputBox(m_list.get() ? slot.data() : nullptr)));
    return static_cast<EntryInputController*>(slot.controller());
}

void InputsController::insertRun(std::size_t at, const std::vector<ParamInput*>& inputs)
{
    if (inputs.empty())
        return;
    at = std::min(at, m_kinds.size());
    const std::size_t tweakAt = countBefore(Kind::Tweak, at);
    const std::size_t entryAt = countBefore(Kind::Entry, at);

    // The kinds of the run go straight into their places; the typed lists
    // take the run's inputs in one insertion each.
    const std::size_t count = inputs.size();
    m_kinds.insert(m_kinds.begin() + std::ptrdiff_t(at), count, Kind::None);
    kindsChangedFrom(at);
    std::size_t tweakCount = 0;
    std::size_t entryCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Kind kind = kindOf(inputs[i]);
        m_kinds[at + i] = kind;
        tweakCount += kind == Kind::Tweak ? 1 : 0;
        entryCount += kind == Kind::Entry ? 1 : 0;
    }
    m_tweaks.insert(m_tweaks.begin() + std::ptrdiff_t(tweakAt), tweakCount, Slot());
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(entryAt), entryCount, Slot());
    std::size_t tweakIndex = tweakAt;
    std::size_t entryIndex = entryAt;
    for (std::size_t i = 0; i < count; ++i) {
        const Kind kind = m_kinds[at + i];
        if (kind == Kind::Tweak)
            m_tweaks[tweakIndex++] = Slot(inputs[i]);
        else if (kind == Kind::Entry)
            m_entries[entryIndex++] = Slot(inputs[i]);
    }

    // Announced in list order once the whole run is in place.
    const Ptv::Core::LifeGuard alive(m_life);
    tweakIndex = tweakAt;
    entryIndex = entryAt;
    for (std::size_t i = 0; i < count && alive; ++i) {
        const Kind kind = m_kinds[at + i];
        if (kind == Kind::Tweak)
            inputInserted(unsigned(tweakIndex++));
        else if (kind == Kind::Entry)
            entryInputInserted(unsigned(entryIndex++));
    }
}

void InputsController::removeSlot(std::size_t at)
{
    if (at >= m_kinds.size())
        return;
    const Kind kind = m_kinds[at];
    if (kind == Kind::None) {
        m_kinds.erase(m_kinds.begin() + std::ptrdiff_t(at));
        kindsChangedFrom(at);
        return;
    }
    // Out of the mirror before the announcement: a slot that moves or
    // finds inputs reads the list as it stands.
    std::deque<Slot>& slots = slotsOf(kind);
    const std::size_t typed = countBefore(kind, at);
    const std::unique_ptr<InputController> controller(slots[typed].controller());
    slots.erase(slots.begin() + std::ptrdiff_t(typed));
    m_kinds.erase(m_kinds.begin() + std::ptrdiff_t(at));
    kindsChangedFrom(at);
    if (kind == Kind::Tweak)
        inputRemoved(unsigned(typed));
    else
        entryInputRemoved(unsigned(typed));
}

bool InputsController::removeSlots(const std::vector<std::size_t>& positions)
{
    if (positions.empty() || positions.back() >= m_kinds.size())
        return false;
    // Removed one by one, each input would move every kind and slot on one
    // side of it: an edit taking thousands of inputs out would cost their
    // square. The places in the typed lists are gathered first, then each
    // list closes up once.
    struct Removal
    {
        Kind kind;
        std::size_t typed;
    };
    std::vector<Removal> removals;
    removals.reserve(positions.size());
    std::vector<std::unique_ptr<InputController>> controllers;
    std::vector<std::size_t> tweakPlaces;
    std::vector<std::size_t> entryPlaces;
    std::size_t tweaksSeen = countBefore(Kind::Tweak, positions.front());
    std::size_t entriesSeen = countBefore(Kind::Entry, positions.front());
    std::size_t counted = positions.front();
    for (const std::size_t at : positions) {
        const auto from = m_kinds.begin() + std::ptrdiff_t(counted);
        const auto to = m_kinds.begin() + std::ptrdiff_t(at);
        tweaksSeen += std::size_t(std::count(from, to, Kind::Tweak));
        entriesSeen += std::size_t(std::count(from, to, Kind::Entry));
        counted = at + 1;
        const Kind kind = m_kinds[at];
        if (kind == Kind::None)
            continue;
        const bool tweak = kind == Kind::Tweak;
        std::size_t& seen = tweak ? tweaksSeen : entriesSeen;
        std::vector<std::size_t>& places = tweak ? tweakPlaces : entryPlaces;
        controllers.emplace_back(slotsOf(kind)[seen].controller());
        // The place the step by step replay announces: the typed position
        // less the earlier removals of the kind.
        removals.push_back({kind, seen - places.size()});
        places.push_back(seen++);
    }
    Ptv::Core::eraseSortedPositions(m_kinds, positions);
    Ptv::Core::eraseSortedPositions(m_tweaks, tweakPlaces);
    Ptv::Core::eraseSortedPositions(m_entries, entryPlaces);
    kindsChangedFrom(positions.front());
    const Ptv::Core::LifeGuard alive(m_life);
    for (std::size_t i = 0; i < removals.size() && alive; ++i) {
        if (removals[i].kind == Kind::Tweak)
            inputRemoved(unsigned(removals[i].typed));
        else
            entryInputRemoved(unsigned(removals[i].typed));
    }
    return true;
}

void InputsController::moveSlot(std::size_t from, std::size_t to)
{
    if (from >= m_kinds.size() || to >= m_kinds.size())
        return;
    const Kind kind = m_kinds[from];
    // The input's place in its typed list before the move and after it.
    const std::size_t a = kind != Kind::None ? countBefore(kind, from) : 0;
    m_kinds.erase(m_kinds.begin() + std::ptrdiff_t(from));
    m_kinds.insert(m_kinds.begin() + std::ptrdiff_t(to), kind);
    kindsChangedFrom(std::min(from, to));
    if (kind == Kind::None)
        return;
    const std::size_t b = countBefore(kind, to);
    std::deque<Slot>& slots = slotsOf(kind);
    if (a < b)
        std::rotate(slots.begin() + std::ptrdiff_t(a), slots.begin() + std::ptrdiff_t(a) + 1,
                    slots.begin() + std::ptrdiff_t(b) + 1);
    else if (b < a)
        std::rotate(slots.begin() + std::ptrdiff_t(b), slots.begin() + std::ptrdiff_t(a),
                    slots.begin() + std::ptrdiff_t(a) + 1);
    if (kind == Kind::Tweak)
        inputMoved(unsigned(a), unsigned(b));
    else
        entryInputMoved(unsigned(a), unsigned(b));
}

Ptv::Data::ChildChangeSequence::Steps InputsController::inputSteps()
{
    // Insertions come one by one but in runs (consecutive mirror places):
    // a run is gathered and put in at once before any other step, and at
    // the end of its change.
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        if (!m_run.empty() && at != m_runAt + m_run.size() && !insertGatheredRun())
            return;
        if (m_run.empty())
            m_runAt = at;
        m_run.push_back(static_cast<ParamInput*>(child));
    };
    steps.remove = [this](std::size_t at) {
        if (insertGatheredRun())
            removeSlot(at);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        if (insertGatheredRun())
            moveSlot(from, to);
    };
    steps.removeAll = [this](const std::vector<std::size_t>& positions) {
        return m_run.empty() && removeSlots(positions);
    };
    steps.finish = [this] { insertGatheredRun(); };
    return steps;
}

bool InputsController::insertGatheredRun()
{
    if (m_run.empty())
        return true;
    const Ptv::Core::LifeGuard alive(m_life);
    std::vector<ParamInput*> run;
    run.swap(m_run);
    insertRun(m_runAt, run);
    return bool(alive);
}

void InputsController::onDataMessage(const Ptv::Data::DataMessage& message)
{
    InputList* list = m_list.get();
    if (!list)
        return;
    // Changes inside inputs alone leave the list as it was: only their
    // kinds may have changed.
    if (message.kind == Ptv::Data::MessageKind::DescendantChanged) {
        if (sortChangedInputsAgain(message.changes))
            inputsChanged();
        return;
    }
    // A change that a slot makes meanwhile waits for this one; the replay
    // that brings it in announces the end of both.
    if (m_sequence.replay(*list, message.changes) == Ptv::Data::ChildChangeSequence::Replayed) {
        const Ptv::Core::LifeGuard alive(m_life);
        if (message.has(Ptv::Data::MessageKind::DescendantChanged))
            sortChangedInputsAgain(message.changes);
        if (alive)
            inputsChanged();
    }
}

bool InputsController::sortChangedInputsAgain(const Ptv::Data::ChildChangeList& changes)
{
    using Changes = Ptv::Data::ChildChangeList;
    std::vector<std::size_t> changed;
    std::size_t position = 0;
    for (const Changes::Run& run : changes) {
        if (run.type == Changes::Removed || run.type == Changes::MovedAway)
            continue;
        if (run.type == Changes::Modified) {
            for (std::int32_t i = 0; i < run.length; ++i)
                changed.push_back(position + std::size_t(i));
        }
        position += std::size_t(run.length);
    }
    bool sorted = false;
    const Ptv::Core::LifeGuard alive(m_life);
    for (const std::size_t at : changed) {
        InputList* list = m_list.get();
        if (!alive || !list || at >= m_kinds.size() || at >= list->size())
            break;
        auto* input = static_cast<ParamInput*>(list->at(at));
        if (kindOf(input) == m_kinds[at])
            continue;
        sorted = true;
        removeSlot(at);
        if (alive)
            insertRun(at, {input});
    }
    return sorted && alive;
}

TweakInputController* InputsController::getInput(unsigned int index) const
{
    return index < m_tweaks.size() ? tweakAt(index) : nullptr;
}

EntryInputController* InputsController::getEntryInput(unsigned int index) const
{
    return index < m_entries.size() ? entryAt(index) : nullptr;
}

std::vector<TweakInputController*> InputsController::getInputs() const
{
    std::vector<TweakInputController*> result(m_tweaks.size());
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = tweakAt(i);
    return result;
}

std::vector<EntryInputController*> InputsController::getEntryInputs() const
{
    std::vector<EntryInputController*> result(m_entries.size());
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = entryAt(i);
    return result;
}

template <typename Matches>
std::size_t InputsController::findSlot(Kind kind, const Matches& matches) const
{
    const std::deque<Slot>& slots = slotsOf(kind);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (matches(dataOf(slots[i])))
            return i;
    }
    return slots.size();
}

// A gone input reads as uid 0 and an empty identifier, as its controller
// does.
namespace {

bool mirroredInputHasUid(const ParamInput* input, std::uint32_t uid)
{
    return (input ? input->uid.value() : 0u) == uid;
}

bool mirroredInputHasIdentifier(const ParamInput* input, const std::string& identifier)
{
    return input ? input->identifier.value() == identifier : identifier.empty();
}

bool mirroredInputHasIdentifierText(const ParamInput* input, const QString& identifier)
{
    return input ? QString::fromStdString(input->identifier.value()) == identifier : identifier.isEmpty();
}

} // namespace

TweakInputController* InputsController::findInputByUid(std::uint32_t uid) const
{
    // The input that alone holds the uid, found through the list's key
    // index, is the tweak at its place in the mirror (checked): a graph's
    // controller asks for the input whose value changed each time.
    if (const std::optional<std::size_t> tweak = soleTweakWithUid(uid))
        return tweakAt(*tweak);
    const std::size_t i = findSlot(Kind::Tweak, [uid](const ParamInput* input) { return mirroredInputHasUid(input, uid); });
    return i < m_tweaks.size() ? tweakAt(i) : nullptr;
}

std::optional<std::size_t> InputsController::soleTweakWithUid(std::uint32_t uid) const
{
    return soleWithUid(Kind::Tweak, uid);
}

std::optional<std::size_t> InputsController::soleWithUid(Kind kind, std::uint32_t uid) const
{
    InputList* list = m_list.get();
    if (!list || m_kinds.size() != list->size())
        return std::nullopt;
    ListKeyIndex* index = ListKeyIndex::of(*list);
    Ptv::Data::BaseObject* sole = index && index->isCurrent() ? index->soleItemWithNumber(uid) : nullptr;
    const std::int64_t position = ListKeyIndex::knownPosition(*list, sole);
    const std::optional<std::size_t> typed =
        position < 0 ? std::nullopt : typedIndexAt(kind, std::size_t(position));
    const std::deque<Slot>& slots = slotsOf(kind);
    if (!typed || *typed >= slots.size() || dataOf(slots[*typed]) != sole)
        return std::nullopt;
    return typed;
}

std::optional<std::size_t> InputsController::soleEntryWithIdentifier(const std::string& identifier) const
{
    InputList* list = m_list.get();
    if (!list || m_kinds.size() != list->size())
        return std::nullopt;
    ListKeyIndex* index = ListKeyIndex::of(*list);
    if (!index || !index->isCurrent())
        return std::nullopt;
    // No input of the list has it: none is the answer (the entries' size).
    const std::size_t holders = index->count(identifier);
    if (holders == 0)
        return m_entries.size();
    if (holders != 1)
        return std::nullopt;
    // The one input holding it is the answer when it is an entry: the kept
    // positions are checked against the entry found there.
    const auto holds = [&](std::size_t at) {
        const ParamInput* input = at < m_entries.size() ? dataOf(m_entries[at]) : nullptr;
        return input && input->identifier.value() == identifier;
    };
    if (!m_entryIdentifiersKept) {
        m_entryIdentifiers.clear();
        m_entryIdentifiers.reserve(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (const ParamInput* input = dataOf(m_entries[i]))
                m_entryIdentifiers.emplace(input->identifier.value(), i);
        }
        m_entryIdentifiersKept = true;
    }
    const auto found = m_entryIdentifiers.find(identifier);
    if (found != m_entryIdentifiers.end() && holds(found->second))
        return found->second;
    return std::nullopt;
}

std::optional<std::size_t> InputsController::tweakIndexAt(std::size_t position) const
{
    return typedIndexAt(Kind::Tweak, position);
}

std::optional<std::size_t> InputsController::typedIndexAt(Kind kind, std::size_t position) const
{
    if (kind == Kind::None || position >= m_kinds.size() || m_kinds[position] != kind)
        return std::nullopt;
    // The kept counts hold up to where the list last changed: they are
    // carried on from there to the position asked for, no further, so that
    // removals one by one from either end keep almost all of them.
    std::vector<std::uint32_t>& before = kind == Kind::Tweak ? m_tweaksBefore : m_entriesBefore;
    std::size_t known = before.size();
    if (known <= position) {
        std::uint32_t seen = known == 0 ? 0u : before[known - 1] + (m_kinds[known - 1] == kind ? 1u : 0u);
        before.resize(position + 1);
        for (; known <= position; ++known) {
            before[known] = seen;
            seen += m_kinds[known] == kind ? 1u : 0u;
        }
    }
    return before[position];
}

TweakInputController* InputsController::findInputByIdentifier(const std::string& identifier) const
{
    const std::size_t i = findSlot(
        Kind::Tweak, [&identifier](const ParamInput* input) { return mirroredInputHasIdentifier(input, identifier); });
    return i < m_tweaks.size() ? tweakAt(i) : nullptr;
}

TweakInputController* InputsController::findInputByIdentifierText(const QString& identifier) const
{
    const std::size_t i = findSlot(
        Kind::Tweak, [&identifier](const ParamInput* input) { return mirroredInputHasIdentifierText(input, identifier); });
    return i < m_tweaks.size() ? tweakAt(i) : nullptr;
}

InputsController::TweakIndex::TweakIndex(const InputsController& inputs)
    : m_inputs(inputs)
{
    const std::deque<Slot>& slots = inputs.m_tweaks;
    m_byUid.reserve(slots.size());
    m_byIdentifier.reserve(slots.size());
    m_byText.reserve(qsizetype(slots.size()));
    // Read as the finds read each input; a gone one as uid 0 and an empty
    // identifier. The first input of each key is kept.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ParamInput* input = inputs.dataOf(slots[i]);
        const std::string identifier = input ? input->identifier.value() : std::string();
        m_byUid.emplace(input ? input->uid.value() : 0u, i);
        m_byIdentifier.emplace(identifier, i);
        const QString text = QString::fromStdString(identifier);
        if (!m_byText.contains(text))
            m_byText.insert(text, i);
    }
}

TweakInputController* InputsController::TweakIndex::tweakOrNull(const InputsController& inputs, std::size_t index)
{
    // A list that shrank since the index was made has no input there.
    return index < inputs.m_tweaks.size() ? inputs.tweakAt(index) : nullptr;
}

TweakInputController* InputsController::TweakIndex::findByUid(std::uint32_t uid) const
{
    const auto found = m_byUid.find(uid);
    return found == m_byUid.end() ? nullptr : tweakOrNull(m_inputs, found->second);
}

TweakInputController* InputsController::TweakIndex::findByIdentifier(const std::string& identifier) const
{
    const auto found = m_byIdentifier.find(identifier);
    return found == m_byIdentifier.end() ? nullptr : tweakOrNull(m_inputs, found->second);
}

TweakInputController* InputsController::TweakIndex::findByIdentifierText(const QString& identifier) const
{
    const auto found = m_byText.constFind(identifier);
    return found == m_byText.constEnd() ? nullptr : tweakOrNull(m_inputs, found.value());
}

InputsController::EntryIndex::EntryIndex(const InputsController& inputs)
    : m_inputs(inputs)
{
    const std::deque<Slot>& slots = inputs.m_entries;
    m_byText.reserve(qsizetype(slots.size()));
    // Read as the find reads each input; a gone one as an empty identifier.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ParamInput* input = inputs.dataOf(slots[i]);
        const QString text = input ? QString::fromStdString(input->identifier.value()) : QString();
        if (!m_byText.contains(text))
            m_byText.insert(text, i);
    }
}

EntryInputController* InputsController::EntryIndex::findByIdentifierText(const QString& identifier) const
{
    const auto found = m_byText.constFind(identifier);
    // A list that shrank since the index was made has no input there.
    return found == m_byText.constEnd() || found.value() >= m_inputs.m_entries.size()
               ? nullptr
               : m_inputs.entryAt(found.value());
}

EntryInputController* InputsController::findEntryInputByUid(std::uint32_t uid) const
{
    // As for the tweaks: the input node of a graph asks for its entry each
    // time.
    if (const std::optional<std::size_t> entry = soleWithUid(Kind::Entry, uid))
        return entryAt(*entry);
    const std::size_t i = findSlot(Kind::Entry, [uid](const ParamInput* input) { return mirroredInputHasUid(input, uid); });
    return i < m_entries.size() ? entryAt(i) : nullptr;
}

EntryInputController* InputsController::findEntryInputByIdentifier(const std::string& identifier) const
{
    if (const std::optional<std::size_t> entry = soleEntryWithIdentifier(identifier))
        return *entry < m_entries.size() ? entryAt(*entry) : nullptr;
    const std::size_t i = findSlot(
        Kind::Entry, [&identifier](const ParamInput* input) { return mirroredInputHasIdentifier(input, identifier); });
    return i < m_entries.size() ? entryAt(i) : nullptr;
}

EntryInputController* InputsController::findEntryInputByIdentifierText(const QString& identifier) const
{
    const std::size_t i = findSlot(
        Kind::Entry, [&identifier](const ParamInput* input) { return mirroredInputHasIdentifierText(input, identifier); });
    return i < m_entries.size() ? entryAt(i) : nullptr;
}

EntryInputController* InputsController::findEntryInputWhere(const std::function<bool(const ParamInput&)>& matches) const
{
    const std::size_t i = findSlot(Kind::Entry, [&matches](const ParamInput* input) { return input && matches(*input); });
    return i < m_entries.size() ? entryAt(i) : nullptr;
}

EntryInputController* InputsController::findPrimaryEntryInput(std::uint32_t primaryUid) const
{
    if (primaryUid != 0)
        return findEntryInputByUid(primaryUid);
    // Read from the data: only the controller returned is made.
    return findEntryInputWhere([](const ParamInput& input) {
        const unsigned int type = input.type.value();
        return (type == 1 || type == 2) && input.uid.value() != 0;
    });
}

bool InputsController::isInputControllerMade(unsigned int index) const
{
    return index < m_tweaks.size() && m_tweaks[index].isMade();
}

void InputsController::hearDefaultValue(unsigned int index)
{
    if (index >= m_tweaks.size() || m_tweaks[index].isHeard())
        return;
    Slot& slot = m_tweaks[index];
    slot.setHeard();
    // A controller made already hears it itself.
    if (auto* tweak = static_cast<TweakInputController*>(slot.controller())) {
        relayDefaultValue(tweak);
        return;
    }
    ParamInput* input = dataOf(slot);
    if (!input)
        return;
    // An input that left the list keeps the entry it had (the listener
    // cannot reach it safely then); when it comes back, as an undo brings
    // it, that entry goes and the input is heard from now on, after the
    // listeners it already has.
    input->defaultValue.removeListener(&m_defaultValueListener);
    input->defaultValue.addListener(m_defaultValueListener);
}

// The same priority and interest as a tweak controller's default value
// listener: the change is heard at the very moment its signal would be.
Ptv::Data::ListenerPriority InputsController::DefaultValueListener::priority() const
{
    return 7;
}

std::int32_t InputsController::DefaultValueListener::interest() const
{
    return Ptv::Data::MessageKind::DescendantChanged | Ptv::Data::MessageKind::ChildrenInserted;
}

void InputsController::DefaultValueListener::notify(const Ptv::Data::DataMessage& message)
{
    m_owner.onDefaultValueMessage(message);
}

void InputsController::onDefaultValueMessage(const Ptv::Data::DataMessage& message)
{
    const Ptv::Data::BaseObject* object = message.object.get();
    if (!object || !m_list.get())
        return;
    // Only an input of the tweak list that is heard now: one that left the
    // list still carries its entry.
    const auto holdsObject = [object](const ParamInput* input) { return input && &input->defaultValue == object; };
    std::size_t i = m_defaultValueHint;
    if (i >= m_tweaks.size() || !holdsObject(dataOf(m_tweaks[i])))
        i = findSlot(Kind::Tweak, holdsObject);
    if (i == m_tweaks.size() || !m_tweaks[i].isHeard())
        return;
    m_defaultValueHint = i + 1;
    // Also when the input's controller took the hearing over since: the
    // change was sent to this listener before, the controller does not
    // hear it.
    tweakDefaultValueChanged(dataOf(m_tweaks[i])->uid.value());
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
    Ptv::Data::DataPointerBox<ParamInput> made;
    const bool added = GraphEdits::run(
        [list, type, requested, &uid, &made](Ptv::Data::ModificationContext& context) {
            InputList* inputs = list.get();
            ParamInput* input = inputs ? DataController::createParamInput(context, *inputs, type, false, requested, 0,
                                                                          DataController::AppendIndex)
                                       : nullptr;
            if (!input)
                return false;
            uid = input->uid.value();
            made = input;
            return true;
        },
        inputsUndoText("Add Input Tweak"));
    if (!added)
        return nullptr;
    // The new input went last with a uid drawn free in the list: standing
    // last still, it is the first tweak with that uid, found without a
    // search through the others.
    if (!m_tweaks.empty() && made && made->uid.value() == uid && dataOf(m_tweaks.back()) == made.get())
        return tweakAt(m_tweaks.size() - 1);
    return findInputByUid(uid);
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
    moveInList(positionOf(Kind::Tweak, from), positionOf(Kind::Tweak, to));
}

void InputsController::moveEntryInput(unsigned int from, unsigned int to)
{
    if (from >= m_entries.size() || to >= m_entries.size())
        return;
    moveInList(positionOf(Kind::Entry, from), positionOf(Kind::Entry, to));
}

} // namespace Ptv::MVXDataControl
