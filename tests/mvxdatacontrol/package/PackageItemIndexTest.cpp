// A package's index of its items finds the items of a list by identifier as
// a scan of the list would, through changes made without history (which send
// no message).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"

using Ptv::MVXData::Content::ContentObjectBase;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::PackageItemIndex;

namespace {

Graph* namedGraph(const std::string& identifier)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(identifier);
    return graph;
}

std::vector<ContentObjectBase*> indexed(Package& package, const Ptv::MVXData::Content::Content& list,
                                        const std::string& identifier)
{
    return PackageItemIndex::get(&package)->findItemsByIdentifier(list, identifier);
}

/// What a scan of the list finds: its items with the identifier, in order.
std::vector<ContentObjectBase*> scanned(const Package& package, const std::string& identifier)
{
    std::vector<ContentObjectBase*> found;
    for (ContentObjectBase* item : package.content.items()) {
        if (item->identifier.value() == identifier)
            found.push_back(item);
    }
    return found;
}

ContentObjectBase* itemAt(const Package& package, std::size_t position)
{
    return static_cast<ContentObjectBase*>(package.content.at(position));
}

} // namespace

// Each case changes the package of graphs a, b, c after a first lookup has
// made the index, then looks each identifier up again.
TEST(PackageItemIndexLookup, AnswersAsAScanThroughChangesWithoutHistory)
{
    const struct
    {
        const char* name;
        std::function<void(Package&)> change;
    } cases[] = {
        {"nothing", [](Package&) {}},
        {"renamed to a name the index does not know",
         [](Package& package) { itemAt(package, 1)->identifier.setValueNoHistory("z"); }},
        {"removed and deleted", [](Package& package) { delete package.content.takeNoHistory(package.content.at(0)); }},
        {"appended", [](Package& package) { package.content.pushBackNoHistory(namedGraph("d")); }},
        {"one taken out, another put in its place",
         [](Package& package) {
             delete package.content.takeNoHistory(package.content.at(1));
             package.content.insertNoHistory(1, namedGraph("e"));
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Package package;
        for (const char* identifier : {"a", "b", "c"})
            package.content.pushBackNoHistory(namedGraph(identifier));
        for (const char* identifier : {"a", "b", "c"})
            EXPECT_EQ(indexed(package, package.content, identifier), scanned(package, identifier));
        test.change(package);
        for (const char* identifier : {"a", "b", "c", "d", "e", "z"})
            EXPECT_EQ(indexed(package, package.content, identifier), scanned(package, identifier))
                << identifier;
    }
}

TEST(PackageItemIndexLookup, ItemsOfOneIdentifierComeInListOrderAndFoldersKeepTheirOwn)
{
    Package package;
    auto* folder = new Ptv::MVXData::Content::Group();
    folder->identifier.setValueNoHistory("f");
    folder->content.pushBackNoHistory(namedGraph("a"));
    package.content.pushBackNoHistory(namedGraph("a"));
    package.content.pushBackNoHistory(folder);
    package.content.pushBackNoHistory(namedGraph("a"));
    EXPECT_EQ(indexed(package, package.content, "a"), scanned(package, "a"));
    EXPECT_EQ(indexed(package, package.content, "a").size(), 2u);
    EXPECT_EQ(indexed(package, folder->content, "a"),
              std::vector<ContentObjectBase*>{static_cast<ContentObjectBase*>(folder->content.at(0))});
}
