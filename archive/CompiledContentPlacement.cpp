/*
 * Puts newly built content items into packages and folders, and stores typed defaults on graph
 * inputs. Placement works on an index per container: containerOf fills it from the existing items
 * on first use, add picks a free identifier from it and then extends it, and findOrCreateFolders
 * walks down through it, making missing folders with add. The index follows only what add does, so
 * items added, renamed or deleted by other means leave it stale until clear is called. Typed
 * defaults use no index.
 */
#include "archive/CompiledContentPlacement.h"

#include <string>
#include <type_traits>
#include <unordered_map>

#include <boost/any.hpp>

#include "data/Color.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Content.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataTools.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::ContentObjectBase;
using Ptv::MVXData::Content::Group;

namespace {

// Null when the object holds no items, which containerOf takes to mean that it is not a container.
Ptv::MVXData::Content::Content* placementItemsOf(Ptv::Data::BaseObject& container)
{
    return const_cast<Ptv::MVXData::Content::Content*>(DataTools::contentOf(&container));
}

/// A value held exactly as T.
template <typename T>
const T* placementHeldAs(const boost::any& value)
{
    return boost::any_cast<T>(&value);
}

// The value arrives already cast, so a wrong type has thrown in the caller before the constant is
// allocated or the input touched.
template <typename Class, typename Value>
bool placementStoreDefault(Ptv::MVXData::Content::ParamInput& input, const Value& value)
{
    auto* constant = new Class();
    constant->setValueNoHistory(value);
    input.defaultValue.setNoHistory(constant);
    return true;
}

template <typename Class, typename Vector>
bool placementStoreColorOrVector(Ptv::MVXData::Content::ParamInput& input, const boost::any& value)
{
    // The pointer form of any_cast gives null on a mismatch, so a colour can be tried first; the
    // reference form below throws when the value is no plain vector either. A plain vector leaves
    // the spot colour members as they were.
    if (const auto* color = placementHeldAs<Ptv::Data::Color<Vector>>(value)) {
        placementStoreDefault<Class>(input, color->value);
        input.spotColorInfo.spotColorBookId.setValueNoHistory(color->spotColorBookId);
        input.spotColorInfo.spotColorId.setValueNoHistory(color->spotColorId);
        return true;
    }
    return placementStoreDefault<Class>(input, boost::any_cast<const Vector&>(value));
}

} // namespace

/// The identifiers of a container's items: each taken one, the first item
/// and the first folder of each, and for each identifier given suffixes the
/// next suffix to try (every lower one is taken, and identifiers are only
/// ever added).
struct ContentPlacement::Container
{
    Ptv::MVXData::Content::Content* items = nullptr;
    std::unordered_map<std::string, ContentObjectBase*> firstNamed;
    std::unordered_map<std::string, Group*> firstFolder;
    std::unordered_map<std::string, int> nextSuffix;

    void note(ContentObjectBase* item)
    {
        const std::string& identifier = item->identifier.value();
        // emplace keeps an entry already there, so the first of several equal names wins. With a
        // graph "A" before a folder "A", firstNamed has the graph and firstFolder the folder, and
        // a path through "A" still reaches the folder.
        firstNamed.emplace(identifier, item);
        if (auto* folder = dynamic_cast<Group*>(item))
            firstFolder.emplace(identifier, folder);
    }
};

// Defined here because destroying the map needs the complete Container.
ContentPlacement::ContentPlacement() = default;
ContentPlacement::~ContentPlacement() = default;

void ContentPlacement::clear()
{
    m_containers.clear();
}

ContentPlacement::Container* ContentPlacement::containerOf(Ptv::Data::BaseObject& destination)
{
    // The lookup inserts an empty entry, which has to go again when the object has no items. Each
    // index sits behind a unique_ptr, so a returned pointer survives rehashing when other
    // containers join the map.
    auto& kept = m_containers[&destination];
    if (!kept) {
        Ptv::MVXData::Content::Content* items = placementItemsOf(destination);
        if (items == nullptr) {
            m_containers.erase(&destination);
            return nullptr;
        }
        kept = std::make_unique<Container>();
        kept->items = items;
        kept->firstNamed.reserve(items->size());
        for (ContentObjectBase* sibling : items->items())
            kept->note(sibling);
    }
    return kept.get();
}

void ContentPlacement::add(Ptv::Data::BaseObject& destination, ContentObjectBase* item)
{
    // A null item or a destination without items ends the call with nothing changed, and the item
    // is not taken over.
    Container* container = item ? containerOf(destination) : nullptr;
    if (container == nullptr)
        return;
    item->uid.setValueNoHistory(DataTools::generatePackageUid(&destination));
    const std::string own = item->identifier.value();
    std::string candidate = own;
    if (container->firstNamed.count(candidate) != 0) {
        // With "Mat" and "Mat_1" taken, a new "Mat" starts at 1, finds "Mat_1" taken, becomes
        // "Mat_2" and leaves 3 as the start for the next "Mat".
        int& next = container->nextSuffix.emplace(own, 1).first->second;
        while (container->firstNamed.count(candidate = own + "_" + std::to_string(next)) != 0)
            ++next;
        ++next;
    }
    // Has to precede note, which files the item under the identifier it carries at that moment.
    item->identifier.setValueNoHistory(candidate);
    container->items->pushBackNoHistory(item);
    container->note(item);
}

Ptv::Data::BaseObject* ContentPlacement::findOrCreateFolders(Ptv::Data::BaseObject& start, const QStringList& segments)
{
    Ptv::Data::BaseObject* container = &start;
    // The last segment names the item itself, so "a", "b", "c" walks only a and b; an empty or
    // one-segment list returns the start.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        Container* items = containerOf(*container);
        if (items == nullptr)
            return container; // not a package or folder: nothing below it
        const std::string name = segments[i].toStdString();
        const auto folder = items->firstFolder.find(name);
        if (folder != items->firstFolder.end()) {
            container = folder->second;
            continue;
        }
        if (items->firstNamed.count(name) != 0)
            return container; // a graph or resource of that name: the item goes beside it
        Group* created = Ptv::MVXData::Content::createGroup(segments[i], QString());
        // The name is free at this point, so add keeps it without a suffix, and the next path
        // through it finds this folder in the index.
        add(*container, created);
        container = created;
    }
    return container;
}

void addWithUniqueIdentifier(Ptv::Data::BaseObject& destination, ContentObjectBase* item)
{
    ContentPlacement().add(destination, item);
}

Ptv::Data::BaseObject* findOrCreateFolders(Ptv::Data::BaseObject& start, const QStringList& segments)
{
    return ContentPlacement().findOrCreateFolders(start, segments);
}

template <typename T>
bool setTypedDefaultValue(Ptv::MVXData::Content::ParamInput& input, const boost::any& value)
{
    using Value = typename T::ValueType;
    // Only three- and four-float vectors can arrive wrapped as a colour. any_cast converts
    // nothing, so a double does not pass for a float.
    if constexpr (std::is_same_v<Value, Ptv::Data::Vec<float, 3>> || std::is_same_v<Value, Ptv::Data::Vec<float, 4>>)
        return placementStoreColorOrVector<T, Value>(input, value);
    else
        return placementStoreDefault<T>(input, boost::any_cast<const Value&>(value));
}

// The template body is visible only in this source, so a further class T used elsewhere needs its
// own line here, or linking fails.
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueInt1>(Ptv::MVXData::Content::ParamInput&,
                                                                             const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueInt2>(Ptv::MVXData::Content::ParamInput&,
                                                                             const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueInt3>(Ptv::MVXData::Content::ParamInput&,
                                                                             const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueInt4>(Ptv::MVXData::Content::ParamInput&,
                                                                             const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueFloat1>(Ptv::MVXData::Content::ParamInput&,
                                                                               const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueFloat2>(Ptv::MVXData::Content::ParamInput&,
                                                                               const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueFloat3>(Ptv::MVXData::Content::ParamInput&,
                                                                               const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueFloat4>(Ptv::MVXData::Content::ParamInput&,
                                                                               const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueString>(Ptv::MVXData::Content::ParamInput&,
                                                                               const boost::any&);
template bool setTypedDefaultValue<Ptv::MVXData::Content::ConstantValueBool>(Ptv::MVXData::Content::ParamInput&,
                                                                             const boost::any&);

} // namespace Ptv::MVXDataControl
