#include "archive/CompiledContentPlacement.h"

#include <string>
#include <type_traits>
#include <unordered_set>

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

Ptv::MVXData::Content::Content* placementItemsOf(Ptv::Data::BaseObject& container)
{
    return const_cast<Ptv::MVXData::Content::Content*>(DataTools::contentOf(&container));
}

bool placementHoldsIdentifier(const Ptv::MVXData::Content::Content& items, const std::string& identifier)
{
    for (const ContentObjectBase* sibling : items.items()) {
        if (sibling->identifier.value() == identifier)
            return true;
    }
    return false;
}

/// A value held exactly as T.
template <typename T>
const T* placementHeldAs(const boost::any& value)
{
    return boost::any_cast<T>(&value);
}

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
    if (const auto* color = placementHeldAs<Ptv::Data::Color<Vector>>(value)) {
        placementStoreDefault<Class>(input, color->value);
        input.spotColorInfo.spotColorBookId.setValueNoHistory(color->spotColorBookId);
        input.spotColorInfo.spotColorId.setValueNoHistory(color->spotColorId);
        return true;
    }
    return placementStoreDefault<Class>(input, boost::any_cast<const Vector&>(value));
}

} // namespace

void addWithUniqueIdentifier(Ptv::Data::BaseObject& destination, ContentObjectBase* item)
{
    Ptv::MVXData::Content::Content* items = placementItemsOf(destination);
    if (item == nullptr || items == nullptr)
        return;
    item->uid.setValueNoHistory(DataTools::generatePackageUid(&destination));
    const std::string own = item->identifier.value();
    std::string candidate = own;
    if (placementHoldsIdentifier(*items, candidate)) {
        // The siblings' identifiers are gathered once: trying the suffixes
        // one after the other against the list would make a run of items
        // of one name cost the cube of its length.
        std::unordered_set<std::string> taken;
        taken.reserve(items->size());
        for (const ContentObjectBase* sibling : items->items())
            taken.insert(sibling->identifier.value());
        for (int n = 1; taken.count(candidate = own + "_" + std::to_string(n)) != 0; ++n) {
        }
    }
    item->identifier.setValueNoHistory(candidate);
    items->pushBackNoHistory(item);
}

Ptv::Data::BaseObject* findOrCreateFolders(Ptv::Data::BaseObject& start, const QStringList& segments)
{
    Ptv::Data::BaseObject* container = &start;
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        Ptv::MVXData::Content::Content* items = placementItemsOf(*container);
        if (items == nullptr)
            return container; // not a package or folder: nothing below it
        const std::string name = segments[i].toStdString();
        ContentObjectBase* named = nullptr;
        Group* folder = nullptr;
        for (ContentObjectBase* item : items->items()) {
            if (item->identifier.value() != name)
                continue;
            if (!named)
                named = item;
            if ((folder = dynamic_cast<Group*>(item)))
                break;
        }
        if (!folder && named)
            return container; // a graph or resource of that name: the item goes beside it
        if (!folder) {
            folder = Ptv::MVXData::Content::createGroup(segments[i], QString());
            addWithUniqueIdentifier(*container, folder);
        }
        container = folder;
    }
    return container;
}

template <typename T>
bool setTypedDefaultValue(Ptv::MVXData::Content::ParamInput& input, const boost::any& value)
{
    using Value = typename T::ValueType;
    if constexpr (std::is_same_v<Value, Ptv::Data::Vec<float, 3>> || std::is_same_v<Value, Ptv::Data::Vec<float, 4>>)
        return placementStoreColorOrVector<T, Value>(input, value);
    else
        return placementStoreDefault<T>(input, boost::any_cast<const Value&>(value));
}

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
