// A packages list built by hand, with registered packages, folders and
// items, for the object URL tests.
#pragma once

#include <string>

#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"

namespace UrlToolsFixture {

using namespace Ptv::MVXData::Content;

/// Appends a new item with the identifier and uid to a content list.
template <typename T>
T* addItem(Content& content, const std::string& identifier, unsigned uid = 0)
{
    auto* item = new T();
    item->identifier.setValueNoHistory(identifier);
    item->uid.setValueNoHistory(uid);
    content.pushBackNoHistory(item);
    return item;
}

/// The root of the live tree with its entry table.
struct LoadedPackages
{
    PackagesList root;

    Ptv::MVXDataControl::PackageEntryTableListener* table()
    {
        return Ptv::MVXDataControl::PackageEntryTableListener::get(&root);
    }

    /// A package appended to the list; registered under the uid unless it
    /// is 0.
    Package* addPackage(const std::string& identifier, int uid)
    {
        auto* package = new Package();
        package->identifier.setValueNoHistory(identifier);
        root.content.pushBackNoHistory(package);
        if (uid != 0)
            table()->addEntry(uid, QString(), package);
        return package;
    }
};

} // namespace UrlToolsFixture
