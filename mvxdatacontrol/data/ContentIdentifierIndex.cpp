#include "mvxdatacontrol/data/ContentIdentifierIndex.h"

#include <cstddef>
#include <unordered_map>

#include "data/DataPointerBox.h"
#include "mvxdata/content/Content.h"
#include "mvxdata/content/ContentObjectBase.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Content;
using Ptv::MVXData::Content::ContentObjectBase;

namespace {

/// The index of one content list: the list (tracked, so that a list made
/// later at the same address is not taken for it), its size then and its
/// items (tracked) by identifier, in list order.
struct IndexOfContent
{
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> list;
    std::size_t size = 0;
    std::unordered_map<std::string, std::vector<Ptv::Data::DataPointerBox<ContentObjectBase>>> items;
};

/// Indexes kept beyond this many are dropped all at once (those of lists
/// gone pile up otherwise).
constexpr std::size_t kMostIndexes = 4096;

std::unordered_map<const Content*, IndexOfContent>& indexes()
{
    static thread_local std::unordered_map<const Content*, IndexOfContent> table;
    return table;
}

void makeIndex(IndexOfContent& index, const Content& content)
{
    index.list = const_cast<Content*>(&content);
    index.size = content.size();
    index.items.clear();
    for (ContentObjectBase* item : content.items())
        index.items[item->identifier.value()].emplace_back(item);
}

/// The index's items for the identifier when each still is in the list
/// under it; false when one is not.
bool indexedItems(const IndexOfContent& index, const Content& content, const std::string& identifier,
                  std::vector<ContentObjectBase*>& found)
{
    const auto entry = index.items.find(identifier);
    if (entry == index.items.end())
        return true;
    for (const Ptv::Data::DataPointerBox<ContentObjectBase>& box : entry->second) {
        ContentObjectBase* item = box.get();
        if (!item || item->parent() != &content || item->identifier.value() != identifier)
            return false;
        found.push_back(item);
    }
    return true;
}

} // namespace

std::vector<ContentObjectBase*> ContentIdentifierIndex::find(const Content& content, const std::string& identifier)
{
    std::unordered_map<const Content*, IndexOfContent>& table = indexes();
    if (table.size() >= kMostIndexes && !table.count(&content))
        table.clear();
    IndexOfContent& index = table[&content];
    std::vector<ContentObjectBase*> found;
    const bool fits = index.list.get() == &content && index.size == content.size();
    if (fits && indexedItems(index, content, identifier, found)) {
        if (!found.empty())
            return found;
        // Unknown to the index: a rename without history may have brought
        // it; the list tells.
        bool held = false;
        for (const ContentObjectBase* item : content.items()) {
            if (item->identifier.value() == identifier) {
                held = true;
                break;
            }
        }
        if (!held)
            return found;
    }
    makeIndex(index, content);
    found.clear();
    indexedItems(index, content, identifier, found);
    return found;
}

} // namespace Ptv::MVXDataControl
