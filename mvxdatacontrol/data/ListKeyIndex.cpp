#include "mvxdatacontrol/data/ListKeyIndex.h"

#include <cstring>
#include <limits>
#include <utility>

#include "data/AttachedListener.h"
#include "data/Attribute.h"
#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "data/ModificationEndHooks.h"

namespace Ptv::MVXDataControl {

ListKeyIndex::ListKeyIndex(const Ptv::Data::ContainerListBase& list, const char* numberName)
    : m_list(const_cast<Ptv::Data::ContainerListBase*>(&list))
    , m_numberName(numberName)
{
    rebuild();
}

ListKeyIndex* ListKeyIndex::of(const Ptv::Data::ContainerListBase& list, const char* numberName)
{
    // None for data being built outside the tree (see `isCurrent`).
    if (!list.isAttachedToRoot())
        return nullptr;
    auto& object = const_cast<Ptv::Data::ContainerListBase&>(list);
    ListKeyIndex* index = Ptv::Data::findOrAttachListener<ListKeyIndex>(
        &object, [&list, numberName] { return new ListKeyIndex(list, numberName); });
    return index && std::strcmp(index->m_numberName, numberName) == 0 ? index : nullptr;
}

const std::string* ListKeyIndex::identifierOf(const Ptv::Data::BaseObject* item)
{
    const std::string* identifier = nullptr;
    if (!item)
        return identifier;
    item->forEachChild([&identifier](Ptv::Data::BaseObject* member) {
        if (member->xmlName().name != QLatin1String("identifier"))
            return false;
        if (auto* text = dynamic_cast<const Ptv::Data::Attribute<std::string>*>(member))
            identifier = &text->value();
        return true;
    });
    return identifier;
}

std::int64_t ListKeyIndex::knownPosition(const Ptv::Data::ContainerListBase& list, const Ptv::Data::BaseObject* item)
{
    if (!item || (list.back() != item && !list.recordedChildArray()))
        return -1;
    return list.indexOf(item);
}

Ptv::Data::ListenerPriority ListKeyIndex::priority() const
{
    // Before every other listener of the list: whoever asks during a
    // delivery finds the index in step.
    return std::numeric_limits<Ptv::Data::ListenerPriority>::min();
}

bool ListKeyIndex::isCurrent()
{
    const Ptv::Data::ContainerListBase* list = m_list.get();
    // Data being built (a reader filling a graph not yet placed in the tree)
    // is edited without messages: it is read item by item.
    if (!list || list->hasPendingMessage() || !list->isAttachedToRoot())
        return false;
    // A change made without messages since: the list is read again.
    if (m_lost || m_entries.size() != list->size()) {
        rebuild();
        m_lost = false;
    }
    return true;
}

std::size_t ListKeyIndex::count(const std::string& identifier) const
{
    return m_identifiers.count(identifier);
}

std::size_t ListKeyIndex::numberCount(std::uint32_t number) const
{
    const auto found = m_numbers.find(number);
    return found == m_numbers.end() ? 0 : found->second.count;
}

Ptv::Data::BaseObject* ListKeyIndex::soleItemWithNumber(std::uint32_t number) const
{
    const auto found = m_numbers.find(number);
    return found != m_numbers.end() && found->second.count == 1 ? found->second.sole.get() : nullptr;
}

void ListKeyIndex::rebuild()
{
    m_entries.clear();
    m_identifiers.clear();
    m_numbers.clear();
    Ptv::Data::ContainerListBase* list = m_list.get();
    if (!list)
        return;
    m_entries.assignDefault(list->size());
    std::size_t position = 0;
    for (Ptv::Data::BaseObject* item : *list)
        setEntry(position++, item);
}

ListKeyIndex::Keys ListKeyIndex::keysOf(const Ptv::Data::BaseObject* item, const char* numberName)
{
    Keys keys;
    if (!item)
        return keys;
    bool identifierSeen = false;
    bool numberSeen = false;
    item->forEachChild([&](Ptv::Data::BaseObject* member) {
        const QString& name = member->xmlName().name;
        if (!identifierSeen && name == QLatin1String("identifier")) {
            identifierSeen = true;
            if (auto* text = dynamic_cast<const Ptv::Data::Attribute<std::string>*>(member)) {
                keys.identifier = text->value();
                keys.hasIdentifier = true;
            }
        } else if (!numberSeen && name == QLatin1String(numberName)) {
            numberSeen = true;
            if (auto* number = dynamic_cast<const Ptv::Data::Attribute<unsigned int>*>(member)) {
                keys.number = number->value();
                keys.hasNumber = true;
            }
        }
        return identifierSeen && numberSeen;
    });
    return keys;
}

void ListKeyIndex::setEntry(std::size_t position, Ptv::Data::BaseObject* item)
{
    Keys keys = keysOf(item, m_numberName);
    Keys& entry = m_entries[position];
    // An identifier that stays is not taken back: the runs of numbered
    // names found held through it stay valid.
    if (keys.hasIdentifier != entry.hasIdentifier || keys.identifier != entry.identifier) {
        if (keys.hasIdentifier)
            m_identifiers.add(keys.identifier);
        if (entry.hasIdentifier)
            m_identifiers.remove(entry.identifier);
    }
    forgetNumber(entry);
    entry = std::move(keys);
    if (entry.hasNumber) {
        Holders& holders = m_numbers[entry.number];
        holders.sole.reset(++holders.count == 1 ? item : nullptr);
    }
}

void ListKeyIndex::forgetEntry(std::size_t position)
{
    Keys& entry = m_entries[position];
    if (entry.hasIdentifier)
        m_identifiers.remove(entry.identifier);
    forgetNumber(entry);
    entry = Keys();
}

void ListKeyIndex::forgetNumber(const Keys& entry)
{
    if (!entry.hasNumber)
        return;
    const auto found = m_numbers.find(entry.number);
    if (found != m_numbers.end()) {
        // With one holder left, which one it is stays unknown.
        found->second.sole.reset();
        if (--found->second.count == 0)
            m_numbers.erase(found);
    }
}

void ListKeyIndex::notify(const Ptv::Data::DataMessage& message)
{
    Ptv::Data::ContainerListBase* list = m_list.get();
    if (!list || message.object.get() != list)
        return;
    watchForRollback(message.context);
    if (m_lost)
        return;
    // The entries follow the list as it stood before this change; when
    // they do not (an index made during a modification that was then
    // rolled back), the list is read again.
    if (message.changes.oldCount(std::int64_t(list->size())) != std::int64_t(m_entries.size())) {
        rebuild();
        return;
    }
    bool moved = false;
    Ptv::Data::ChildChangeReplay::ChildCursor items(*list);
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.insert = [this, &items](std::size_t at, std::size_t content) {
        m_entries.insert(at, Keys());
        setEntry(at, items.at(content));
    };
    steps.remove = [this](std::size_t at) {
        forgetEntry(at);
        m_entries.erase(at);
    };
    steps.move = [&moved](std::size_t, std::size_t) { moved = true; };
    steps.modify = [this, &items](std::size_t at, std::size_t content) { setEntry(at, items.at(content)); };
    Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
    // A moved item may have changed too, unmarked: moves are rare, the
    // list is read again.
    if (moved || m_entries.size() != list->size())
        rebuild();
}

void ListKeyIndex::watchForRollback(Ptv::Data::ModificationContext* context)
{
    if (!context || context->id() == m_watchedModification)
        return;
    m_watchedModification = context->id();
    const Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> self(this);
    const Ptv::Data::DataPointerBox<Ptv::Data::ModificationContext> watched(context);
    Ptv::Data::ModificationEndHooks::defer([self, watched] {
        auto* index = static_cast<ListKeyIndex*>(self.get());
        // A rolled-back modification (or one gone without telling) may
        // have put back what the index heard of.
        if (index && (!watched || watched->isCancelled()))
            index->m_lost = true;
    });
}

} // namespace Ptv::MVXDataControl
