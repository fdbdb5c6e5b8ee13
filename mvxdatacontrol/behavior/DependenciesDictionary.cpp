/*
 * Keeps track of which objects depend on which URL and announces each addition and removal.
 * Entries live in a multimap sorted by URL, and a second index leads from an object's address to
 * its entries by iterator, so both must change together. RetrieveDependency is a thin front that
 * forwards to a dictionary once setDictionary has given it one.
 */
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"

#include <algorithm>

#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;

DependenciesDictionary::RetrieveDependency::~RetrieveDependency() = default;

void DependenciesDictionary::RetrieveDependency::setDictionary(
    const QSharedPointer<DependenciesDictionary>& dictionary)
{
    m_dictionary = dictionary;
}

// Takes the attribute itself as the dependent object and its text as the URL. A missing dictionary
// or a null attribute gives false.
bool DependenciesDictionary::RetrieveDependency::addDependency(
    const Ptv::Data::DataPointerBox<Ptv::Data::Attribute<std::string>>& attribute)
{
    if (!m_dictionary || !attribute)
        return false;
    return m_dictionary->addDependency(ObjectBox(attribute), QString::fromStdString(attribute->value()));
}

// Without a dictionary this is false and nothing is recorded; otherwise the dictionary's own
// answer is returned.
bool DependenciesDictionary::RetrieveDependency::addDependency(const ObjectBox& object, const QString& url)
{
    return m_dictionary && m_dictionary->addDependency(object, url);
}

bool DependenciesDictionary::RetrieveDependency::addDependency(const ObjectBox& object, const std::string& url)
{
    return addDependency(object, QString::fromStdString(url));
}

void DependenciesDictionary::RetrieveDependency::removeDependency(const ObjectBox& object)
{
    if (m_dictionary)
        m_dictionary->removeDependency(object);
}

DependenciesDictionary::DependenciesDictionary() = default;

DependenciesDictionary::~DependenciesDictionary()
{
    // Entries go without any announcement; the signals disconnect their slots
    // as they die.
    m_byObject.clear();
    m_entries.clear();
}

// Drops stale iterators before answering and returns null rather than an empty list, so callers
// may use the first element unchecked. The pointer holds until the object's slot is erased.
std::vector<DependenciesDictionary::Entries::iterator>* DependenciesDictionary::entriesOf(const BaseObject* object)
{
    const auto slot = m_byObject.find(object);
    if (slot == m_byObject.end())
        return nullptr;
    // An entry whose object died (and whose address may now be another
    // object's) is never matched.
    std::erase_if(slot->second, [object](const Entries::iterator& entry) { return entry->second.get() != object; });
    if (slot->second.empty()) {
        m_byObject.erase(slot);
        return nullptr;
    }
    return &slot->second;
}

// False means refused: a null object, one not attached to a root, or a URL without a dependency
// UID. True also covers a pair already present, which is neither stored nor announced twice.
bool DependenciesDictionary::addDependency(const ObjectBox& object, const QString& url)
{
    BaseObject* target = object.get();
    if (!target || !target->isAttachedToRoot() || UrlTools::getDependencyUid(url) == 0)
        return false;
    if (std::vector<Entries::iterator>* entries = entriesOf(target)) {
        for (const Entries::iterator& entry : *entries) {
            if (entry->first == url)
                return true;
        }
    }
    // A multimap inserts after the entries with an equal key.
    const Entries::iterator entry = m_entries.emplace(url, ObjectBox(target));
    // Storing the iterator is sound because a multimap keeps iterators valid until their own entry
    // is erased. The signal follows, when both containers already agree.
    m_byObject[target].push_back(entry);
    dependencyAdded(url, ObjectBox(target));
    return true;
}

// Removes one entry per call, the one with the smallest URL: an object holding "b" and "a" loses
// "a" first and needs a second call for "b". Attachment to a root is not required, so a detached
// object can still be removed.
void DependenciesDictionary::removeDependency(const ObjectBox& object)
{
    BaseObject* target = object.get();
    if (!target)
        return;
    std::vector<Entries::iterator>* entries = entriesOf(target);
    if (!entries)
        return;
    auto first = std::min_element(entries->begin(), entries->end(),
                                  [](const Entries::iterator& a, const Entries::iterator& b) {
                                      return a->first < b->first;
                                  });
    // Copied before the erase, which destroys the key that the signal still has to report.
    const QString url = (*first)->first;
    m_entries.erase(*first);
    entries->erase(first);
    // After this erase the entries pointer is dangling, so it must not be used further down.
    if (entries->empty())
        m_byObject.erase(target);
    dependencyRemoved(url, ObjectBox(target));
}

std::vector<DependenciesDictionary::ObjectBox> DependenciesDictionary::getDependentObjects(const QString& url) const
{
    std::vector<ObjectBox> objects;
    const auto range = m_entries.equal_range(url);
    for (auto it = range.first; it != range.second; ++it)
        objects.push_back(it->second);
    return objects;
}

// Returns entries in URL order for objects strictly below root: the climb starts at the object's
// parent, so root's own entries are left out. A null root gives an empty result, and entries whose
// box is null are skipped.
std::vector<std::pair<QString, DependenciesDictionary::ObjectBox>>
DependenciesDictionary::getDependenciesBelow(const ObjectBox& root) const
{
    std::vector<std::pair<QString, ObjectBox>> below;
    const BaseObject* ancestor = root.get();
    if (!ancestor)
        return below;
    for (const auto& [url, box] : m_entries) {
        const BaseObject* object = box.get();
        if (!object)
            continue;
        for (const BaseObject* parent = object->parent(); parent; parent = parent->parent()) {
            if (parent == ancestor) {
                below.emplace_back(url, box);
                break;
            }
        }
    }
    return below;
}

} // namespace Ptv::MVXDataControl
