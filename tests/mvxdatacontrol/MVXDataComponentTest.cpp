/*
 * Checks how MVXDataComponent turns objects of a package tree into pkg URLs and back, together
 * with its smaller queries on items. The fixture builds one tree in memory with fixed uids that
 * the expected URLs repeat, so a uid changed there must be changed in the tables too. A round trip
 * takes two steps: UrlTools finds the item named by the path, then the component follows the query
 * to the object inside that item. The remaining tests pass in objects without a package or a kind,
 * and URLs without a match, where a null result, a fallback to the item and the recognised flag
 * have to be told apart.
 */
#include <gtest/gtest.h>

#include "UrlToolsFixture.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/Preset.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/SceneMaterialMapEntry.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/data/UrlTools.h"

using namespace Ptv::MVXDataControl;
using namespace UrlToolsFixture;
using Ptv::Data::BaseObject;
using ObjectBox = DataComponent::ObjectBox;

namespace {

// Creates the object, puts it at the end of the list and hands back the raw pointer, so the
// fixture can keep it for later comparison. Nothing here deletes the object afterwards.
template <typename T>
T* append(ContainerList<T>& list, unsigned uid = 0)
{
    auto* item = new T();
    // The test is made at compile time, so the helper also accepts types that have no uid member.
    // For those the uid argument is silently dropped.
    if constexpr (requires { item->uid; })
        item->uid.setValueNoHistory(uid);
    list.pushBackNoHistory(item);
    return item;
}

// Gives back two objects: the parameter as the result and its new graph through the last argument,
// which is written without a check and so must not be null.
Parameter* parameterWithGraph(ContainerList<Parameter>& list, const std::string& name, FuncGraph** graph)
{
    Parameter* parameter = append(list);
    parameter->name.setValueNoHistory(name);
    *graph = new FuncGraph();
    // Hanging the graph on the parameter's value is what links a node to a parameter name: node 77
    // sits in the graph of "p", so its URL says parameterNameParam=p.
    parameter->paramValue.setNoHistory(*graph);
    return parameter;
}

/// A registered package holding one object of every kind that object URLs
/// name: package 7, folder Maps, graph Wood, function Fn, scene Mesh.
struct Objects : ::testing::Test
{
    // Each level is attached to its parent before its own children are added. Uids are chosen to
    // tell neighbours apart: the four GUI objects reached through Wood have 3, 5, 6 and 7, so a
    // search in the wrong list cannot hit by chance.
    Objects()
    {
        package = loaded.addPackage("pkg", 7);
        maps = addItem<Group>(package->content, "Maps", 10);
        wood = addItem<Graph>(maps->content, "Wood", 11);

        filterNode = append(wood->compNodes, 1234);
        auto* filter = new CompFilter();
        filterNode->compImplementation.setNoHistory(filter);
        output = append(filterNode->compOutputs, 55);
        FuncGraph* paramGraph = nullptr;
        filterParameter = parameterWithGraph(filter->parameters, "p", &paramGraph);
        paramFuncNode = append(paramGraph->paramNodes, 77);
        paramGuiObject = append(paramGraph->guiObjects, 5);

        // The map's own uid, 300, appears in none of the expected URLs. The filter node's uid 1234
        // is enough to lead to the map's nodes, data and GUI objects.
        fxMap = append(filter->paramsGraphs, 300);
        fxData = append(fxMap->paramsGraphDatas, 30);
        FuncGraph* dataGraph = nullptr;
        // This graph lies one level deeper than that of "p", inside data 30 of the map. The URLs
        // of its node and GUI object therefore need paramGraphDataUidParam=30 as well as the
        // parameter name "q".
        parameterWithGraph(fxData->parameters, "q", &dataGraph);
        dataFuncNode = append(dataGraph->paramNodes, 88);
        dataGuiObject = append(dataGraph->guiObjects, 6);
        fxNode = append(fxMap->paramsGraphNodes, 40);
        fxGuiObject = append(fxMap->guiObjects, 7);

        // A second node whose implementation is an instance, not a filter, so that parameter
        // graphs are looked up through both kinds of implementation.
        instanceNode = append(wood->compNodes, 2000);
        auto* instance = new CompInstance();
        instanceNode->compImplementation.setNoHistory(instance);
        FuncGraph* instanceGraph = nullptr;
        parameterWithGraph(instance->parameters, "ip", &instanceGraph);
        instanceFuncNode = append(instanceGraph->paramNodes, 111);

        graphOutput = append(wood->graphOutputs, 66);
        FuncGraph* baseGraph = nullptr;
        parameterWithGraph(wood->baseParameters, "b", &baseGraph);
        baseFuncNode = append(baseGraph->paramNodes, 99);
        graphGuiObject = append(wood->guiObjects, 3);
        preset = append(wood->presets);

        function = addItem<Function>(package->content, "Fn", 20);
        // A function keeps its body in paramValue directly, with no named parameter in between,
        // which is why the URLs of its nodes carry no parameterNameParam.
        auto* body = new FuncGraph();
        function->paramValue.setNoHistory(body);
        functionNode = append(body->paramNodes, 12);
        functionGuiObject = append(body->guiObjects, 13);

        scene = addItem<ResourceScene>(package->content, "Mesh", 21);
        SceneMaterialMapEntry* entry = append(scene->sceneMaterialMap);
        entry->sceneMaterialName.setValueNoHistory("mat");
        // The first map is a filler. It moves uvMap to index 1, so the expected
        // UVSetMaterialMapIndexParam=1 cannot be met by an index that is merely left at 0.
        append(entry->uvSetMaterialMapList);
        uvMap = append(entry->uvSetMaterialMapList);
    }

    /// Builds the object's URL, then resolves it from the packages list.
    BaseObject* roundTrip(BaseObject* object, QString* url = nullptr)
    {
        // Starts as false so that the check below passes only if buildUrl itself sets the flag.
        bool recognised = false;
        const QString built = component.buildUrl(ObjectBox(object), &recognised);
        EXPECT_TRUE(recognised) << built.toStdString();
        if (url)
            *url = built;
        return resolve(built);
    }

    // Follows a URL as far as it goes: the path gives the item, the query gives the object inside
    // it.
    BaseObject* resolve(const QString& url)
    {
        const ObjectBox item = UrlTools::getBoxesFromUrl(&loaded.root, url);
        BaseObject* found = component.parseUrl(item, url);
        // A null from parseUrl is replaced by the item itself, which lets packages, folders and
        // scenes complete the round trip. For an inner object the replacement still fails the
        // comparison, since the item is a different object.
        return found ? found : item.get();
    }

    // Declared ahead of the component and so destroyed after it, because members go in reverse
    // order. The pointers below refer into this tree and are valid for one test, as every test
    // gets a new fixture.
    LoadedPackages loaded;
    MVXDataComponent component{nullptr};
    Package* package = nullptr;
    Group* maps = nullptr;
    Graph* wood = nullptr;
    CompNode* filterNode = nullptr;
    CompOutput* output = nullptr;
    Parameter* filterParameter = nullptr;
    FuncNode* paramFuncNode = nullptr;
    GUIObject* paramGuiObject = nullptr;
    FxMapGraph* fxMap = nullptr;
    FxMapData* fxData = nullptr;
    FuncNode* dataFuncNode = nullptr;
    GUIObject* dataGuiObject = nullptr;
    FxMapNode* fxNode = nullptr;
    GUIObject* fxGuiObject = nullptr;
    CompNode* instanceNode = nullptr;
    FuncNode* instanceFuncNode = nullptr;
    GraphOutput* graphOutput = nullptr;
    FuncNode* baseFuncNode = nullptr;
    GUIObject* graphGuiObject = nullptr;
    Preset* preset = nullptr;
    Function* function = nullptr;
    FuncNode* functionNode = nullptr;
    GUIObject* functionGuiObject = nullptr;
    ResourceScene* scene = nullptr;
    UVSetMaterialMap* uvMap = nullptr;
};

using MVXDataComponentTest = Objects;

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Covers both directions at once: the URL must match the text exactly and must lead back to the
// very same object, compared by address.
TEST_F(MVXDataComponentTest, EveryObjectGetsItsUrlAndResolvesBackToIt)
{
    struct UrlCase
    {
        BaseObject* object;
        const char* url;
    };
    // Query parameters are compared as text, so their order counts. They are sorted by character
    // code, capitals first: GuiObjectUidParam comes before compNodeUidParam, and
    // paramGraphDataUidParam before parameterNameParam. Items carry no typeParam. For node 88 the
    // lookup runs through component node 1234, data 30 and parameter "q" to the node.
    const UrlCase cases[] = {
        {package, "pkg:///?dependency=7"},
        {maps, "pkg:///Maps?dependency=7"},
        {wood, "pkg:///Maps/Wood?dependency=7"},
        {filterNode, "pkg:///Maps/Wood?compNodeUidParam=1234&dependency=7&typeParam=CompNodeType"},
        {output,
         "pkg:///Maps/Wood?compNodeUidParam=1234&compOutputUidParam=55&dependency=7&typeParam=CompOutputType"},
        {graphOutput, "pkg:///Maps/Wood?dependency=7&graphOutputUidParam=66&typeParam=GraphOutputType"},
        {paramFuncNode, "pkg:///Maps/Wood?compNodeUidParam=1234&dependency=7&nodeUidParam=77"
                        "&parameterNameParam=p&typeParam=DynamicParamNodeType"},
        {dataFuncNode, "pkg:///Maps/Wood?compNodeUidParam=1234&dependency=7&nodeUidParam=88"
                       "&paramGraphDataUidParam=30&parameterNameParam=q&typeParam=DynamicParamNodeType"},
        {instanceFuncNode, "pkg:///Maps/Wood?compNodeUidParam=2000&dependency=7&nodeUidParam=111"
                           "&parameterNameParam=ip&typeParam=DynamicParamNodeType"},
        {baseFuncNode,
         "pkg:///Maps/Wood?dependency=7&nodeUidParam=99&parameterNameParam=b&typeParam=DynamicParamNodeType"},
        {fxNode, "pkg:///Maps/Wood?compNodeUidParam=1234&dependency=7&nodeUidParam=40&typeParam=ParamNodeType"},
        {graphGuiObject, "pkg:///Maps/Wood?GuiObjectUidParam=3&dependency=7&typeParam=GUIObjectType"},
        {paramGuiObject, "pkg:///Maps/Wood?GuiObjectUidParam=5&compNodeUidParam=1234&dependency=7"
                         "&parameterNameParam=p&typeParam=GUIObjectType"},
        {dataGuiObject, "pkg:///Maps/Wood?GuiObjectUidParam=6&compNodeUidParam=1234&dependency=7"
                        "&paramGraphDataUidParam=30&parameterNameParam=q&typeParam=GUIObjectType"},
        {fxGuiObject,
         "pkg:///Maps/Wood?GuiObjectUidParam=7&compNodeUidParam=1234&dependency=7&typeParam=GUIObjectType"},
        {function, "pkg:///Fn?dependency=7"},
        {functionNode, "pkg:///Fn?dependency=7&funcNodeUidParam=12&typeParam=FuncNodeType"},
        {functionGuiObject, "pkg:///Fn?GuiObjectUidParam=13&dependency=7&typeParam=GUIObjectType"},
        {scene, "pkg:///Mesh?dependency=7"},
        {uvMap, "pkg:///Mesh?SceneMaterialMapNameType=mat&UVSetMaterialMapIndexParam=1&dependency=7"
                "&typeParam=UVSetMaterialMapType"},
    };
    for (const UrlCase& c : cases) {
        QString url;
        // This has to stay ahead of the URL comparison, because the call is what fills in the URL.
        EXPECT_EQ(roundTrip(c.object, &url), c.object) << c.url;
        EXPECT_EQ(url, q(c.url));
    }
}

// Separates the two results of buildUrl. The URL may be usable while the flag is false, and the
// flag may be true while the URL is empty, so neither can stand in for the other.
TEST_F(MVXDataComponentTest, ObjectsInsideItemsWithoutAKind)
{
    // Set to the opposite of the first expected answer, so a call that leaves the flag untouched
    // is noticed. The variable is then reused, and each call overwrites it.
    bool recognised = true;
    // A parameter has no kind of its own. It gets the URL of the graph around it, and the false
    // flag tells the caller that the URL names less than was asked for.
    EXPECT_EQ(component.buildUrl(ObjectBox(filterParameter), &recognised), q("pkg:///Maps/Wood?dependency=7"));
    EXPECT_FALSE(recognised);
    EXPECT_EQ(component.buildUrl(ObjectBox(preset), &recognised), q("pkg:///Maps/Wood?dependency=7"));
    EXPECT_FALSE(recognised);
    // The content list of a folder stands for the folder, and this counts as recognised, unlike
    // the parameter and the preset above.
    EXPECT_EQ(component.buildUrl(ObjectBox(&maps->content), &recognised), q("pkg:///Maps?dependency=7"));
    EXPECT_TRUE(recognised);
    EXPECT_EQ(component.buildUrl(ObjectBox(), &recognised), QString());
    EXPECT_FALSE(recognised);
    // The flag is optional: a null pointer is accepted and the URL is still built.
    EXPECT_EQ(component.buildUrl(ObjectBox(wood), nullptr), q("pkg:///Maps/Wood?dependency=7"));

    // A function node under a parameter outside any graph gets no kind.
    Parameter loose;
    auto* graph = new FuncGraph();
    loose.paramValue.setNoHistory(graph);
    FuncNode* node = append(graph->paramNodes, 1);
    // The node's type is known, hence the true flag, but there is no item above it from which a
    // path could be made.
    EXPECT_EQ(component.buildUrl(ObjectBox(node), &recognised), QString());
    EXPECT_TRUE(recognised);
}

// Without a registered package there is no dependency number to write, so that parameter is left
// out. The path and the rest of the query stay as usual.
TEST_F(MVXDataComponentTest, ObjectsOutsideTheList)
{
    Package loose;
    auto* graph = addItem<Graph>(loose.content, "G");
    CompNode* node = append(graph->compNodes, 9);
    bool recognised = false;
    EXPECT_EQ(component.buildUrl(ObjectBox(graph), &recognised), q("pkg:///G"));
    EXPECT_EQ(component.buildUrl(ObjectBox(node), &recognised),
              q("pkg:///G?compNodeUidParam=9&typeParam=CompNodeType"));
    EXPECT_TRUE(recognised);
    EXPECT_EQ(component.buildUrl(ObjectBox(&loose), &recognised), q("pkg:///"));

    // One step further out: the graph has no package at all, so there is no path and the URL is
    // empty. The flag still reports that a component node is a known kind.
    Graph detached;
    CompNode* orphan = append(detached.compNodes, 9);
    EXPECT_EQ(component.buildUrl(ObjectBox(orphan), &recognised), QString());
    EXPECT_TRUE(recognised);
}

// Calls parseUrl directly with a chosen item. The paths "W" and "M" name nothing in the fixture,
// which shows that the item comes from the box and that the query alone steers the search.
TEST_F(MVXDataComponentTest, MissesFallBackOrFindNothing)
{
    struct MissCase
    {
        BaseObject* root;
        const char* url;
        BaseObject* expected;
    };
    // The graph rows follow a pattern. When the last search misses, the graph is returned: node
    // 1234 exists but output 1 does not. When a step leading to that search misses, the result is
    // null: component node 1 does not exist, so node 40 is never reached. Functions fall back to
    // themselves, while scenes and folders give null.
    const MissCase cases[] = {
        {wood, "pkg:///W?typeParam=CompNodeType&compNodeUidParam=1", wood},
        {wood, "pkg:///W?typeParam=CompOutputType&compNodeUidParam=1234&compOutputUidParam=1", wood},
        {wood, "pkg:///W?typeParam=GraphOutputType&graphOutputUidParam=1", wood},
        {wood, "pkg:///W?typeParam=ParamNodeType&compNodeUidParam=1&nodeUidParam=40", nullptr},
        {wood, "pkg:///W?typeParam=ParamNodeType&compNodeUidParam=1234&nodeUidParam=1", wood},
        {wood, "pkg:///W?typeParam=DynamicParamNodeType&compNodeUidParam=1&parameterNameParam=p", nullptr},
        {wood, "pkg:///W?typeParam=DynamicParamNodeType&compNodeUidParam=1234&parameterNameParam=x", nullptr},
        {wood, "pkg:///W?typeParam=DynamicParamNodeType&compNodeUidParam=1234&parameterNameParam=p&nodeUidParam=1",
         wood},
        {wood, "pkg:///W?typeParam=DynamicParamNodeType&parameterNameParam=P&nodeUidParam=99", nullptr},
        {wood, "pkg:///W?typeParam=GUIObjectType&GuiObjectUidParam=abc", wood},
        {wood, "pkg:///W?typeParam=GUIObjectType&GuiObjectUidParam=404", wood},
        {wood, "pkg:///W?typeParam=GUIObjectType&GuiObjectUidParam=3&compNodeUidParam=1", nullptr},
        {wood, "pkg:///W?typeParam=FuncNodeType&funcNodeUidParam=12", wood},
        {wood, "pkg:///W?typeParam=UnknownType", wood},
        {wood, "pkg:///W", wood},
        {function, "pkg:///Fn?typeParam=FuncNodeType&funcNodeUidParam=1", function},
        {function, "pkg:///Fn?typeParam=CompNodeType&compNodeUidParam=1234", function},
        {function, "pkg:///Fn?typeParam=GUIObjectType&GuiObjectUidParam=3", function},
        {scene, "pkg:///M?typeParam=UVSetMaterialMapType&SceneMaterialMapNameType=mat&UVSetMaterialMapIndexParam=2",
         nullptr},
        {scene, "pkg:///M?typeParam=UVSetMaterialMapType&SceneMaterialMapNameType=Mat&UVSetMaterialMapIndexParam=0",
         nullptr},
        {scene, "pkg:///M?typeParam=CompNodeType&compNodeUidParam=1234", nullptr},
        {maps, "pkg:///M", nullptr},
        {nullptr, "pkg:///M?typeParam=CompNodeType", nullptr},
    };
    for (const MissCase& c : cases)
        EXPECT_EQ(component.parseUrl(ObjectBox(c.root), q(c.url)), c.expected) << c.url;
}

// Uses a name that would add a second typeParam if its "&" reached the URL as a separator. The
// search would then be for a graph output and would not return the node.
TEST_F(MVXDataComponentTest, ParameterNamesAreMatchedExactly)
{
    // A parameter name holding URL separators survives the round trip.
    filterParameter->name.setValueNoHistory("p&typeParam=GraphOutputType");
    QString url;
    EXPECT_EQ(roundTrip(paramFuncNode, &url), paramFuncNode);
    // The GUI object lies in the graph of the same parameter, so its URL carries the same awkward
    // name along a second route.
    EXPECT_EQ(roundTrip(paramGuiObject), paramGuiObject);
}

// Covers the questions that depend on an object being an item of a package: whether it is a graph,
// its uid, and the search by uid below a given object.
TEST_F(MVXDataComponentTest, ItemsAndUids)
{
    EXPECT_TRUE(component.isGraph(ObjectBox(wood)));
    EXPECT_FALSE(component.isGraph(ObjectBox(function)));
    EXPECT_FALSE(component.isGraph(ObjectBox()));
    Graph detached;
    // The type alone does not decide. A Graph that belongs to no package is answered with false.
    EXPECT_FALSE(component.isGraph(ObjectBox(&detached)));

    EXPECT_EQ(component.getUid(ObjectBox(wood)), 11u);
    EXPECT_EQ(component.getUid(ObjectBox(maps)), 10u);
    EXPECT_EQ(component.getUid(ObjectBox(function)), 20u);
    EXPECT_EQ(component.getUid(ObjectBox(scene)), 21u);
    // Zero means "not an item with a uid". The node's own uid is 1234 and the package was added
    // with 7, yet neither number is returned.
    EXPECT_EQ(component.getUid(ObjectBox(filterNode)), 0u);
    EXPECT_EQ(component.getUid(ObjectBox(package)), 0u);
    EXPECT_EQ(component.getUid(ObjectBox()), 0u);

    // Adds a second level, so that the search from Maps has to pass through Inner to reach Deep.
    auto* inner = addItem<Group>(maps->content, "Inner", 12);
    auto* deep = addItem<Graph>(inner->content, "Deep", 13);
    EXPECT_EQ(component.findItem(maps, 13).get(), deep);
    EXPECT_EQ(component.findItem(maps, 12).get(), inner);
    // The starting object takes part in the search, so a folder or a graph can find itself by its
    // own uid.
    EXPECT_EQ(component.findItem(maps, 10).get(), maps);
    EXPECT_EQ(component.findItem(wood, 11).get(), wood);
    EXPECT_TRUE(component.findItem(wood, 13).isNull());
    EXPECT_TRUE(component.findItem(maps, 999).isNull());
    // A package is not accepted as a starting point, even though uid 11 is the graph Wood inside
    // its folder Maps.
    EXPECT_TRUE(component.findItem(package, 11).isNull());
    EXPECT_TRUE(component.findItem(nullptr, 11).isNull());
}

// An empty object has the same kind as the one in the box but no parent. The caller owns it, so
// each result goes into a unique_ptr at once.
TEST_F(MVXDataComponentTest, EmptyObjectsAndRefusals)
{
    struct EmptyCase
    {
        BaseObject* object;
        const char* element; // element name of the new object, null for none
    };
    const EmptyCase cases[] = {
        {scene, "resourceScene"}, {wood, "graph"},    {maps, "group"},  {package, "package"},
        {function, "function"},   {filterNode, "compNode"}, {output, nullptr}, {preset, nullptr},
        {nullptr, nullptr},
    };
    for (const EmptyCase& c : cases) {
        std::unique_ptr<BaseObject> created(component.createEmptyObject(ObjectBox(c.object)));
        if (!c.element) {
            EXPECT_EQ(created, nullptr);
            continue;
        }
        // ASSERT leaves the test on failure, which keeps the lines below from using a null
        // pointer.
        ASSERT_NE(created, nullptr) << c.element;
        EXPECT_EQ(created->xmlName().name, q(c.element));
        EXPECT_EQ(created->parent(), nullptr);
    }
    // The counterpart of the scene row above: a plain Resource yields "resource" and a
    // ResourceScene yields "resourceScene", so the two are kept apart.
    Resource plain;
    std::unique_ptr<BaseObject> copy(component.createEmptyObject(ObjectBox(&plain)));
    EXPECT_EQ(copy->xmlName().name, q("resource"));

    // These calls answer with null, an invalid URL and an empty box, even for a graph that the URL
    // functions above handle well.
    EXPECT_EQ(component.createGraphController(ObjectBox(wood)), nullptr);
    EXPECT_FALSE(component.getQUrlFromBox(ObjectBox(wood)).isValid());
    EXPECT_TRUE(component.getBoxFromQUrl(QUrl(q("file:///a.mvx/11"))).isNull());
}
