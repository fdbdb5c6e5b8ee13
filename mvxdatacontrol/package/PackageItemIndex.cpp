/*
 * Answers for one package which item has a uid, whether an identifier is taken in a list, and
 * which number is next free behind a base name. Indexes are built on the first request that needs
 * them and then kept up by data messages. Insertions and changes file items under their present
 * keys, while outdated records stay until a lookup checks them against the tree and drops them.
 * Each request first asks isQuiet; while changes are not yet announced, it reads the tree directly
 * instead. The text buffers m_key and m_baseKey and the scan m_scan are reused between calls, so a
 * call may overwrite what an earlier one left there.
 */
#include "mvxdatacontrol/package/PackageItemIndex.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/ComponentsTable.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;
using Ptv::MVXData::Content::Content;
using Ptv::MVXData::Content::ContentObjectBase;
using Ptv::MVXData::Content::Group;
using Ptv::MVXData::Content::Package;

using DataTools::contentOf;

namespace {

/// Calls `visit(ContentObjectBase*)` on every item of the list and of the
/// folders below it, in pre-order (each item before the items of its own
/// content, the items of a list in order), with a stack of its own:
/// folders nest as deep as a package says. A visit answering false ends
/// the walk: false then. The items of a content are read when the walk
/// reaches its owner.
template <typename Visit>
bool walkItemsBelow(const Content& top, Visit&& visit)
{
    std::vector<ContentObjectBase*> pending;
    // Only the newly added part is reversed, so items that were waiting stay below it. With a list
    // A, B where A contains a1, the stack goes from B, A to B, a1, and the visits come as A, a1,
    // B.
    const auto take = [&pending](const Content& list) {
        const std::size_t first = pending.size();
        for (ContentObjectBase* item : list.items())
            pending.push_back(item);
        // Taken from the back: in order.
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
    };
    take(top);
    while (!pending.empty()) {
        ContentObjectBase* item = pending.back();
        pending.pop_back();
        if (!visit(item))
            return false;
        // Read after the visit, so an item's content is taken as the visit left it.
        if (const Content* inner = contentOf(item))
            take(*inner);
    }
    return true;
}

} // namespace

PackageItemIndex::PackageItemIndex(Package* package)
    : m_package(package)
{
    m_watcher.connect(this, &PackageItemIndex::onDataMessage);
    package->addListener(m_watcher);
    // Remembers which modification was running, because isQuiet must look through that one's
    // changes itself.
    if (const Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::current())
        m_createdDuring = context->id();
}

PackageItemIndex::~PackageItemIndex()
{
    // As a data object, not a Package: the index also dies with its package,
    // from the data object's own destructor.
    if (BaseObject* package = Ptv::Data::baseTarget(m_package))
        package->removeListener(&m_watcher);
}

PackageItemIndex* PackageItemIndex::get(Package* package)
{
    if (!package)
        return nullptr;
    // Requests come in runs on one package: the index answered last is
    // checked by pointer before the listener table is searched with a type
    // test per entry.
    thread_local Ptv::Data::DataPointerBox<PackageItemIndex> last;
    // The remembered index is used only if it still exists, belongs to this package and is still
    // among its listeners; otherwise the full search runs and its result is remembered. The memory
    // is per thread, so threads do not overwrite each other's.
    if (PackageItemIndex* known = last.get(); known && known->m_package.get() == package && package->hasListener(known))
        return known;
    PackageItemIndex* index = Ptv::Data::findOrAttachListener<PackageItemIndex>(
        package, [package] { return new PackageItemIndex(package); });
    last = index;
    return index;
}

// Plain ASCII is copied unit by unit into the existing buffer, which avoids a temporary. The first
// unit from 0x80 up makes the whole identifier be converted again, replacing what was copied:
// "Bücher" copies the B, then becomes 7 bytes of UTF-8 from its 6 units.
void PackageItemIndex::assignUtf8(std::string& text, QStringView identifier)
{
    const auto size = std::size_t(identifier.size());
    text.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = identifier[qsizetype(i)].unicode();
        if (unit >= 0x80) {
            const QByteArray utf8 = identifier.toUtf8();
            text.assign(utf8.constData(), std::size_t(utf8.size()));
            return;
        }
        text[i] = char(unit);
    }
}

void PackageItemIndex::appendNumber(std::string& text, std::int64_t number)
{
    // The longest 64-bit number, the lowest negative one, takes 20 characters, so the conversion
    // cannot run out of room. No terminating zero is written; the returned pointer marks the end.
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), number);
    text.append(digits, written.ptr);
}

QList<QSharedPointer<DataComponent>> PackageItemIndex::dataComponents()
{
    // One data component, also when several threads ask first.
    Ptv::Core::ComponentsTable::getOrAddComponent<MVXDataComponent>([] {
        return new MVXDataComponent(Ptv::Core::ComponentsTable::getComponent<PackagesListManager>());
    });
    return Ptv::Core::ComponentsTable::getComponents<DataComponent>();
}

// The first component that gives a nonzero uid decides, so the order of the components matters.
// Zero means that the item has no uid.
std::uint32_t PackageItemIndex::uidOf(const QList<QSharedPointer<DataComponent>>& components, BaseObject* item)
{
    const ObjectBox box(item);
    for (const QSharedPointer<DataComponent>& component : components) {
        if (const std::uint32_t uid = component->getUid(box))
            return uid;
    }
    return 0;
}

bool PackageItemIndex::isQuiet() const
{
    const Package* package = m_package.get();
    // A pending message means that the tree has changed in ways the indexes have not been told
    // about.
    if (!package || package->hasPendingMessage())
        return false;
    // Changes made before the index listened, in the modification that was
    // running when it was made, are not announced to it; the index must not
    // be built from such a state, which a rollback may still undo.
    const Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::current();
    if (context && context->id() == m_createdDuring) {
        // Climbing the parents from each changed object finds changes at any depth below the
        // package as well as on the package itself. Changes elsewhere do not matter.
        for (const Ptv::Data::ModificationItem& item : context->items()) {
            for (const BaseObject* object = item.object; object; object = object->parent()) {
                if (object == package)
                    return false;
            }
        }
    }
    return true;
}

// Climbs by pairs of steps, from an item to its list and from the list to its owner, until the
// owner is the package. Owners on the way must be folders, so an item in a folder of a folder
// belongs here, while one that is detached or hangs in the content of another kind of object does
// not.
bool PackageItemIndex::belongsHere(const BaseObject* object) const
{
    const Package* package = m_package.get();
    for (const BaseObject* current = object; current;) {
        const BaseObject* list = current->parent();
        if (!list || !dynamic_cast<const Content*>(list))
            return false;
        const BaseObject* owner = list->parent();
        if (owner == package)
            return true;
        if (!dynamic_cast<const Group*>(owner))
            return false;
        current = owner;
    }
    return false;
}

// Files the item under its present uid without touching an older record under another uid;
// findItemByUid drops that one when it meets it. The check for the same item keeps repeated
// messages from filing it twice.
void PackageItemIndex::addToUids(const QList<QSharedPointer<DataComponent>>& components, BaseObject* item)
{
    const std::uint32_t uid = uidOf(components, item);
    if (uid == 0)
        return;
    std::vector<ObjectBox>& boxes = m_byUid[uid];
    if (std::none_of(boxes.begin(), boxes.end(), [item](const ObjectBox& box) { return box.get() == item; }))
        boxes.emplace_back(item);
}

void PackageItemIndex::buildUids()
{
    m_byUid.clear();
    const QList<QSharedPointer<DataComponent>> components = dataComponents();
    walkItemsBelow(m_package->content, [&](ContentObjectBase* item) {
        addToUids(components, item);
        return true;
    });
    // Only the direct items of the package are counted. Later messages adjust this number, and
    // findItemByUid compares it with the real size to notice a change it was not told of.
    m_topSize = m_package->content.size();
    m_uidsBuilt = true;
}

// Reads the uids afresh from the tree and stops at the first attached item that matches, so it
// relies on no index and settles which of several holders comes first.
BaseObject* PackageItemIndex::walkForUid(std::uint32_t uid) const
{
    const QList<QSharedPointer<DataComponent>> components = dataComponents();
    BaseObject* found = nullptr;
    walkItemsBelow(m_package->content, [&](ContentObjectBase* item) {
        if (item->isAttachedToRoot() && uidOf(components, item) == uid)
            found = item;
        return found == nullptr;
    });
    return found;
}

BaseObject* PackageItemIndex::findItemByUid(std::uint32_t uid)
{
    Package* package = m_package.get();
    if (!package || !package->isAttachedToRoot())
        return nullptr;
    // The index is neither read nor built now, since it could lack changes or take in ones that
    // are later undone.
    if (!isQuiet())
        return walkForUid(uid);
    if (!m_uidsBuilt || m_topSize != package->content.size())
        buildUids();
    const auto it = m_byUid.find(uid);
    if (it == m_byUid.end())
        return nullptr;
    const QList<QSharedPointer<DataComponent>> components = dataComponents();
    std::vector<ObjectBox>& boxes = it->second;
    BaseObject* found = nullptr;
    int live = 0;
    for (auto box = boxes.begin(); box != boxes.end();) {
        BaseObject* item = box->get();
        // A record is only a hint: the item must still exist, still hang in this package and still
        // have this uid.
        if (!item || !belongsHere(item) || uidOf(components, item) != uid) {
            // Removed, moved elsewhere or renumbered: a later insertion or
            // renumbering files it again.
            box = boxes.erase(box);
            continue;
        }
        if (!found)
            found = item;
        ++live;
        ++box;
    }
    // No reference into the bucket is used after this, as erasing the key destroys it.
    if (boxes.empty())
        m_byUid.erase(it);
    // Several items share the uid: the first in pre-order answers.
    return live > 1 ? walkForUid(uid) : found;
}

// ---- Identifiers of the lists -------------------------------------------------------------

void PackageItemIndex::NumberScan::begin(std::size_t count)
{
    assignUtf8(prefix, *base);
    prefix += '_';
    // A list of count items can take at most count different numbers, so with one flag more at
    // least one stays free. For 3 items and start 1 the flags stand for the numbers 1 to 4.
    taken.assign(count + 1, false);
    filled = true;
}

void PackageItemIndex::NumberScan::note(const ContentObjectBase* item, const std::string& identifier)
{
    const std::size_t size = prefix.size();
    // An identifier no longer than the prefix has no digits behind it. The object being named does
    // not block a number for itself.
    if (identifier.size() <= size || identifier.compare(0, size, prefix) != 0 || item == ignore)
        return;
    const char* digits = identifier.data() + size;
    const char* end = identifier.data() + identifier.size();
    std::int64_t number = 0;
    const std::from_chars_result read = std::from_chars(digits, end, number);
    // Leaves out text that is no number, has something behind the digits or overflows, and numbers
    // below the start.
    if (read.ec != std::errc() || read.ptr != end || number < start)
        return;
    // Only the text the numbering itself writes names the number ("_07" or
    // "_+7" do not).
    char written[24];
    const std::to_chars_result form = std::to_chars(written, written + sizeof(written), number);
    if (form.ptr - written != end - digits || !std::equal(written, form.ptr, digits))
        return;
    // Numbers beyond the flags are dropped, since a free one is certain to come earlier. With
    // start 1 and 3 items, "_3" sets flag 2, while "_9" would be flag 8 of 4 and is ignored.
    const auto offset = std::uint64_t(number - start);
    if (offset < taken.size())
        taken[std::size_t(offset)] = true;
}

// With start 1 and the numbers 1, 2 and 4 taken, flags 0, 1 and 3 are set, so offset 2 is the
// first gap and the answer is 3.
std::int64_t PackageItemIndex::NumberScan::firstFree() const
{
    std::size_t offset = 0;
    while (offset < taken.size() && taken[offset])
        ++offset;
    return start + std::int64_t(offset);
}

// Gives the index of one list and never null, building it if there is none that fits. The built
// flag is only ever set to true, so the caller must start it at false. A given scan is filled only
// when the index is built here, because only then are all the items read.
PackageItemIndex::ListIndex* PackageItemIndex::listIndex(const Content& list, bool* built, NumberScan* scan)
{
    auto it = m_lists.find(&list);
    // The address alone is not enough, as a new list may stand where a deleted one was; the box
    // shows whether it is the same object. A size that differs from the one kept by messages also
    // leads to a rebuild.
    if (it != m_lists.end() && it->second.list.get() == &list && it->second.size == list.size())
        return &it->second;
    if (built)
        *built = true;
    if (scan)
        scan->begin(list.size());
    ListIndex& index = m_lists[&list];
    // Starts from an empty index, so boxes, extras and runs of an earlier build do not carry over.
    index = ListIndex();
    index.list = const_cast<Content*>(&list);
    index.size = list.size();
    index.byIdentifier.reserve(list.size());
    const std::hash<std::string> hasher;
    const auto file = [&index, scan](ContentObjectBase* item, std::size_t hash) {
        const std::string& identifier = item->identifier.value();
        // The build meets each item once, so the search for an existing box is skipped.
        addItem(index, index.byIdentifier.findOrAdd(identifier, hash), item, false);
        if (scan)
            scan->note(item, identifier);
    };
    // Each item is read (its identifier) and written (the link of its box)
    // once, far apart from the next one in memory: the items a few places
    // ahead are fetched meanwhile.
    const auto fetch = [](const ContentObjectBase* item) {
        __builtin_prefetch(item, 1);
        // Both ends of the text's record: a short text lies within it, and
        // the record may straddle two lines.
        const auto* text = reinterpret_cast<const char*>(&item->identifier.value());
        __builtin_prefetch(text);
        __builtin_prefetch(text + sizeof(std::string) - 1);
    };
    constexpr std::size_t lookAhead = 8;
    if (const std::vector<BaseObject*>* children = list.recordedChildArray()) {
        // The list's array of its items: no link is followed, so the items
        // ahead are known without waiting for the ones before them. The
        // identifiers of the items half as far ahead (fetched by now) are
        // hashed early, and their slots fetched.
        const std::size_t count = children->size();
        const auto itemAt = [children](std::size_t i) { return static_cast<ContentObjectBase*>((*children)[i]); };
        constexpr std::size_t hashAhead = lookAhead / 2;
        // A ring of four hashes: the hash of item i waits in slot i % 4 until the item is filed.
        std::size_t hashes[hashAhead] = {};
        const auto hashAt = [&](std::size_t i) {
            const std::size_t hash = hasher(itemAt(i)->identifier.value());
            index.byIdentifier.prefetch(hash);
            hashes[i % hashAhead] = hash;
        };
        // Gets the ring started. With 10 items it fetches items 4 to 7 and hashes 0 to 3; the main
        // loop then begins by fetching item 8 and hashing item 4. Where no item lies four places
        // ahead, the item itself is fetched.
        for (std::size_t i = 0; i < std::min(hashAhead, count); ++i) {
            fetch(itemAt(i + hashAhead < count ? i + hashAhead : i));
            hashAt(i);
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Must be read before hashAt runs below, because item i + 4 uses the same slot and
            // overwrites it.
            const std::size_t hash = hashes[i % hashAhead];
            if (i + lookAhead < count)
                fetch(itemAt(i + lookAhead));
            if (i + hashAhead < count)
                hashAt(i + hashAhead);
            file(itemAt(i), hash);
        }
        return &index;
    }
    // Without the array a second iterator runs eight items ahead of the first just to fetch, and
    // each item is hashed right before it is filed.
    const auto items = list.items();
    auto ahead = items.begin();
    for (std::size_t i = 0; i < lookAhead && ahead != items.end(); ++i)
        ++ahead;
    for (ContentObjectBase* item : items) {
        if (ahead != items.end()) {
            fetch(*ahead);
            ++ahead;
        }
        file(item, hasher(item->identifier.value()));
    }
    return &index;
}

// Tells whether an item other than the ignored one holds the identifier. Unless the index is
// fresh, the call also cleans the entry it looks at, so it can change or erase entries although it
// only answers a question.
bool PackageItemIndex::takenBy(ListIndex& index, const std::string& identifier, const BaseObject* ignore,
                               const BaseObject* list, bool fresh) const
{
    IdentifierEntry* entry = index.byIdentifier.find(identifier, std::hash<std::string>()(identifier));
    if (!entry)
        return false;
    EntryExtra* extra = extraOf(index, *entry);
    const auto takenByOther = [ignore](const ItemBox& box) { return box.get() && box.get() != ignore; };
    // Nothing can be outdated in an index built within the same request, so the boxes are taken at
    // their word and left alone.
    if (fresh) {
        return takenByOther(entry->item)
               || (extra && std::any_of(extra->items.begin(), extra->items.end(), takenByOther));
    }
    // Removed, moved elsewhere or renamed: a later insertion or renaming
    // files the item again.
    const auto stale = [list, &identifier](const ItemBox& box) {
        const ContentObjectBase* item = box.get();
        return !item || item->parent() != list || item->identifier.value() != identifier;
    };
    if (stale(entry->item))
        entry->item.reset();
    bool taken = takenByOther(entry->item);
    if (extra) {
        std::erase_if(extra->items, stale);
        taken = taken || std::any_of(extra->items.begin(), extra->items.end(), takenByOther);
        // Moves a remaining item into the empty first box, so that the first box is empty only
        // when no item is left. The answer was worked out before, so the move does not affect it.
        if (!entry->item && !extra->items.empty()) {
            entry->item = extra->items.back();
            extra->items.pop_back();
        }
    }
    // An entry without items may still carry the run of taken numbers for its base. It is erased
    // only if that run is missing or out of date.
    if (!entry->item && (!extra || extra->runEpoch != index.runEpoch))
        eraseEntry(index, *entry);
    return taken;
}

bool PackageItemIndex::isIdentifierTaken(const Content& list, const std::string& identifier, const BaseObject* ignore)
{
    // Compares the live identifiers one by one, so the answer holds even for changes not yet
    // announced.
    if (!isQuiet()) {
        for (ContentObjectBase* item : list.items()) {
            if (item != ignore && item->identifier.value() == identifier)
                return true;
        }
        return false;
    }
    return takenBy(*listIndex(list), identifier, ignore, &list);
}

// The index answers only when it has exactly one box for the identifier and that item checks out.
// A miss, several boxes or an outdated one leads to a scan of the list, which also gives the items
// in list order.
std::vector<ContentObjectBase*> PackageItemIndex::findItemsByIdentifier(const Content& list,
                                                                        const std::string& identifier)
{
    std::vector<ContentObjectBase*> found;
    const auto scanned = [&list, &identifier, &found] {
        for (ContentObjectBase* item : list.items()) {
            if (item->identifier.value() == identifier)
                found.push_back(item);
        }
        return found;
    };
    if (!isQuiet())
        return scanned();
    ListIndex& index = *listIndex(list);
    const IdentifierEntry* entry = index.byIdentifier.find(identifier, std::hash<std::string>()(identifier));
    if (!entry)
        return scanned();
    const EntryExtra* extra = extraOf(index, *entry);
    const ContentObjectBase* item = entry->item.get();
    if ((extra && !extra->items.empty()) || !item || item->parent() != &list || item->identifier.value() != identifier)
        return scanned();
    found.push_back(entry->item.get());
    return found;
}

bool PackageItemIndex::isIdentifierTaken(const Content& list, QStringView identifier, const BaseObject* ignore)
{
    // The shared buffer is handed on as the identifier, so the lookup it goes to must not write to
    // m_key.
    assignUtf8(m_key, identifier);
    return isIdentifierTaken(list, m_key, ignore);
}

// Returns nothing when the identifier is free and can be used as it is, otherwise the first free
// number for the base. With "Item" and "Item_1" in the list, asking for "Item" with base "Item"
// and start 1 gives 2, while asking for "Item_5" gives nothing.
std::optional<std::int64_t> PackageItemIndex::numberIfTaken(const Content& list, QStringView identifier,
                                                            const QString& base, std::int64_t start,
                                                            const BaseObject* ignore)
{
    if (!isQuiet()) {
        if (!isIdentifierTaken(list, identifier, ignore))
            return std::nullopt;
        return firstFreeNumber(list, base, start, ignore);
    }
    // An index made from the list in this call holds the live state: its
    // hits need no check against the tree. While it is made, the numbers
    // taken on the base are noted (a fresh index knows no run of them yet).
    NumberScan& scan = m_scan;
    // The scan keeps pointers to the caller's base and ignored object, so its contents are
    // meaningful only during this call.
    scan.base = &base;
    scan.start = start;
    scan.ignore = ignore;
    // Cleared because the scan is reused: only a build in this call sets it again, and an old
    // result must not be taken for a new one.
    scan.filled = false;
    // The numbers a list can hold from `start` on must stay within range.
    const bool scanned = start < std::numeric_limits<std::int64_t>::max() - std::int64_t(list.size());
    bool fresh = false;
    ListIndex& index = *listIndex(list, &fresh, scanned ? &scan : nullptr);
    // Written only now, before the lookup that reads it; freeNumberIn later reuses the same buffer
    // for its candidates.
    assignUtf8(m_key, identifier);
    if (!takenBy(index, m_key, ignore, &list, fresh))
        return std::nullopt;
    return freeNumberIn(index, fresh, list, base, start, ignore, fresh && scan.filled ? &scan : nullptr);
}

std::int64_t PackageItemIndex::firstFreeNumber(const Content& list, const QString& base, std::int64_t start,
                                               const BaseObject* ignore)
{
    if (!isQuiet()) {
        // Collects the identifiers once, so that trying a number costs one lookup and not a pass
        // over the list. The loop ends because the list holds finitely many identifiers.
        std::unordered_map<std::string, int> held;
        for (ContentObjectBase* item : list.items()) {
            if (item != ignore)
                ++held[item->identifier.value()];
        }
        assignUtf8(m_key, base);
        m_key += '_';
        const std::size_t prefix = m_key.size();
        std::int64_t number = start;
        for (;; ++number) {
            m_key.resize(prefix);
            appendNumber(m_key, number);
            if (held.count(m_key) == 0)
                return number;
        }
    }
    bool fresh = false;
    ListIndex& index = *listIndex(list, &fresh);
    return freeNumberIn(index, fresh, list, base, start, ignore);
}

// Finds the first number from start on whose "base_n" no other item holds. A run remembered from
// an earlier request lets it skip numbers known to be taken, and the result is stored as a longer
// or new run for the next request.
std::int64_t PackageItemIndex::freeNumberIn(ListIndex& index, bool fresh, const Content& list, const QString& base,
                                            std::int64_t start, const BaseObject* ignore, const NumberScan* scan)
{
    // The candidates "base_n" are written behind the UTF-8 prefix "base_".
    std::string& candidate = m_key;
    assignUtf8(candidate, base);
    candidate += '_';
    const std::size_t prefix = candidate.size();
    auto numbered = [&candidate, prefix](std::int64_t number) -> const std::string& {
        candidate.resize(prefix);
        appendNumber(candidate, number);
        return candidate;
    };

    // Numbers of a run found taken stay taken until an item of the list is
    // removed or renamed, which forgets the runs; only the object being
    // named may hold one of them for itself. The run is kept in the entry
    // of the base.
    std::string& baseKey = m_baseKey;
    // The candidate without its underscore is the base itself in UTF-8, so no second conversion is
    // needed.
    baseKey.assign(candidate, 0, prefix - 1);
    const std::size_t baseHash = std::hash<std::string>()(baseKey);
    const IdentifierEntry* baseEntry = index.byIdentifier.find(baseKey, baseHash);
    const EntryExtra* baseRun = baseEntry ? extraOf(index, *baseEntry) : nullptr;
    const bool haveRun = baseRun && baseRun->runEpoch == index.runEpoch;
    // A run covers runFrom up to but not including runTo. The bounds are copied because takenBy
    // may erase entries before the run is stored, and the base is then looked up again.
    const std::int64_t runFrom = haveRun ? baseRun->runFrom : 0;
    const std::int64_t runTo = haveRun ? baseRun->runTo : 0;
    std::int64_t number = start;
    if (haveRun && runFrom <= number && number < runTo) {
        // The named object may keep its own number. With the run 1 to 4 taken and the object
        // itself being "Item_3", start 1 gives 3, as 1 and 2 belong to others. Rebuilding the text
        // from the number rules out another base or a form such as "_03", and takenBy rules out a
        // second holder.
        if (auto* own = dynamic_cast<const ContentObjectBase*>(ignore); own && own->parent() == &list) {
            const std::string& ownIdentifier = own->identifier.value();
            const QString text = QString::fromStdString(ownIdentifier);
            const qsizetype separator = text.lastIndexOf(u'_');
            bool isNumber = false;
            const std::int64_t ownNumber = separator >= 0 ? text.mid(separator + 1).toLongLong(&isNumber) : 0;
            if (isNumber && number <= ownNumber && ownNumber < runTo && ownIdentifier == numbered(ownNumber)
                && !takenBy(index, ownIdentifier, ignore, &list, fresh))
                return ownNumber;
        }
        // The end of the run was free when it was recorded, but an item may have taken it since,
        // so the search goes on from there instead of returning it.
        number = runTo;
    }
    if (scan && number == scan->start) {
        // The index was made for this request: the numbers it holds on the
        // base were noted meanwhile.
        number = scan->firstFree();
    } else {
        while (takenBy(index, numbered(number), ignore, &list, fresh))
            ++number;
    }
    // If the start itself was free, there is no taken number to remember. Otherwise the base gets
    // an entry for its run even when no item bears the base as its identifier.
    if (number > start) {
        EntryExtra& run = extraFor(index, index.byIdentifier.findOrAdd(baseKey, baseHash));
        // Ranges that overlap or touch are joined: a known run from 5 up to 8 and a search from 1
        // that ends at 8 give 1 up to 8. A search from 1 that ends at 3 leaves a gap whose numbers
        // are unknown, so it replaces the old run.
        if (haveRun && start <= runTo && number >= runFrom) {
            run.runFrom = std::min(start, runFrom);
            run.runTo = std::max(number, runTo);
        } else {
            run.runFrom = start;
            run.runTo = number;
        }
        run.runEpoch = index.runEpoch;
    }
    return number;
}

// The stored number is the position plus one, so that zero can mean that the entry has no extra
// record.
PackageItemIndex::EntryExtra* PackageItemIndex::extraOf(ListIndex& index, const IdentifierEntry& entry)
{
    return entry.extra ? &index.extras[entry.extra - 1] : nullptr;
}

PackageItemIndex::EntryExtra& PackageItemIndex::extraFor(ListIndex& index, IdentifierEntry& entry)
{
    if (!entry.extra) {
        if (!index.freeExtras.empty()) {
            // The free list holds plain positions, hence the one added here. Records given back by
            // eraseEntry were emptied there, so no old boxes or run come along.
            entry.extra = index.freeExtras.back() + 1;
            index.freeExtras.pop_back();
        } else {
            index.extras.emplace_back();
            entry.extra = std::uint32_t(index.extras.size());
        }
    }
    return index.extras[entry.extra - 1];
}

// Uses the entry's own box first and the extra record only for further items, so an identifier
// held once needs no extra record. With once set, an item already filed under the identifier is
// not filed again; without it the caller accepts a second box for the same item.
void PackageItemIndex::addItem(ListIndex& index, IdentifierEntry& entry, ContentObjectBase* item, bool once)
{
    const auto holds = [item](const std::vector<ItemBox>& boxes) {
        return std::any_of(boxes.begin(), boxes.end(), [item](const ItemBox& box) { return box.get() == item; });
    };
    if (!entry.item) {
        // An empty first box (its item gone) is taken over.
        if (once && entry.extra && holds(index.extras[entry.extra - 1].items))
            return;
        entry.item = item;
        return;
    }
    if (once && entry.item.get() == item)
        return;
    std::vector<ItemBox>& more = extraFor(index, entry).items;
    if (!once || !holds(more))
        more.emplace_back(item);
}

void PackageItemIndex::eraseEntry(ListIndex& index, IdentifierEntry& entry)
{
    if (entry.extra) {
        // Emptied before its position is offered for reuse, and both happen before the entry goes,
        // since the position is read from the entry.
        index.extras[entry.extra - 1] = EntryExtra();
        index.freeExtras.push_back(entry.extra - 1);
    }
    index.byIdentifier.erase(entry);
}

// Moving the epoch on makes the runs recorded in this list so far invalid at once, without
// visiting the entries that hold them.
void PackageItemIndex::forgetRuns(ListIndex& index)
{
    // Epoch 0 marks an entry that never held a run.
    if (++index.runEpoch == 0)
        index.runEpoch = 1;
}

// Files an inserted item together with what lies below it, as the items of an inserted folder have
// to be found too. Only the item itself counts as inserted: the lists below it moved along whole,
// so their sizes have not changed.
void PackageItemIndex::addSubtree(const QList<QSharedPointer<DataComponent>>& components, BaseObject* item,
                                  bool inserted)
{
    addOne(components, item, inserted);
    if (const Content* inner = contentOf(item)) {
        walkItemsBelow(*inner, [&](ContentObjectBase* below) {
            addOne(components, below, false);
            return true;
        });
    }
}

void PackageItemIndex::addOne(const QList<QSharedPointer<DataComponent>>& components, BaseObject* item,
                              bool inserted)
{
    const BaseObject* list = item->parent();
    if (auto* content = dynamic_cast<ContentObjectBase*>(item)) {
        auto it = m_lists.find(list);
        // A list without an index is left alone; it is read in full when a request first needs it.
        if (it != m_lists.end() && it->second.list.get() == list) {
            const std::string& identifier = content->identifier.value();
            ListIndex& index = it->second;
            addItem(index, index.byIdentifier.findOrAdd(identifier, std::hash<std::string>()(identifier)), content,
                    true);
            if (inserted)
                ++it->second.size;
        }
    }
    // Before the first build there is nothing to keep up, as buildUids reads the whole package
    // anyway.
    if (m_uidsBuilt)
        addToUids(components, item);
}

void PackageItemIndex::onDataMessage(const Ptv::Data::DataMessage& message)
{
    Package* package = m_package.get();
    if (!package)
        return;
    QList<QSharedPointer<DataComponent>> components;
    bool haveComponents = false;
    // The components are fetched on first use and at most once for a message, so messages that
    // need no uid do not ask for them.
    auto componentsNow = [&]() -> const QList<QSharedPointer<DataComponent>>& {
        if (!haveComponents) {
            components = dataComponents();
            haveComponents = true;
        }
        return components;
    };
    for (const Ptv::Data::ModificationItem* item : message.items) {
        if (!item || !item->object)
            continue;
        switch (item->type) {
        case Ptv::Data::ModificationItem::Inserted:
            // The child may have moved on by the time the message arrives, so it is filed only if
            // it still hangs in this list.
            if (dynamic_cast<const Content*>(item->object) && item->child && item->child->parent() == item->object) {
                if (item->object == &package->content)
                    ++m_topSize;
                addSubtree(componentsNow(), item->child, true);
            }
            break;
        case Ptv::Data::ModificationItem::Removed:
            if (dynamic_cast<const Content*>(item->object)) {
                if (item->object == &package->content && m_topSize > 0)
                    --m_topSize;
                // The removed item's boxes stay where they are, and later lookups drop them on
                // finding that it has left. The runs cannot wait for that, because the removal may
                // have freed a number inside one.
                auto it = m_lists.find(item->object);
                if (it != m_lists.end()) {
                    if (it->second.size > 0)
                        --it->second.size;
                    forgetRuns(it->second);
                }
            }
            break;
        case Ptv::Data::ModificationItem::AttributeChanged: {
            // The message names the changed attribute, whose parent is the item. Items that do not
            // hang in a content list are not indexed.
            BaseObject* owner = item->object->parent();
            auto* content = dynamic_cast<ContentObjectBase*>(owner);
            if (!content || !dynamic_cast<const Content*>(content->parent()))
                break;
            if (item->object == &content->identifier) {
                auto it = m_lists.find(content->parent());
                if (it != m_lists.end() && it->second.list.get() == content->parent()) {
                    const std::string& identifier = content->identifier.value();
                    ListIndex& index = it->second;
                    // Files the item under its new identifier; the box under the old one fails the
                    // check in takenBy later. Renaming back and forth may leave two boxes for one
                    // item, which does not change the answers, since findItemsByIdentifier reads
                    // the list when there is more than one.
                    addItem(index, index.byIdentifier.findOrAdd(identifier, std::hash<std::string>()(identifier)),
                            content, false);
                    // The old name may have been a number inside a run, which is now free.
                    forgetRuns(it->second);
                }
            } else if (m_uidsBuilt) {
                // Another attribute may decide the item's uid, so the item is filed under the uid
                // it has now. If that did not change, addToUids finds it there and adds nothing.
                addToUids(componentsNow(), content);
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace Ptv::MVXDataControl
