/*
 * Calls the content factory functions with known arguments and checks the element name, stored
 * values and default parts of what comes back. The factories return bare pointers, so results pass
 * through own(), which checks them and takes ownership, while element() reads the XML name. The
 * tests need no shared fixture or order: they build their own objects and drop them at scope end.
 * Beside plain copying of arguments they pin the less obvious rules, such as null descriptions,
 * the choice of resource class, the inverted enabled flag and float formatting. The last test
 * compares written XML and relies on writeXml from the test tools.
 */
#include <memory>

#include <gtest/gtest.h>

#include "ContentTestTools.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/CompOutputBridge.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/ParamsArray.h"
#include "mvxdata/content/ParamsArrayCell.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Function.h"

using namespace Ptv::MVXData::Content;
namespace Desc = Ptv::MVXData::Desc;

namespace {

// Takes over a factory result, which must not have a parent yet because the returned unique_ptr
// will delete it. Called inline, the temporary owner lives to the end of the full expression, so
// own(...)->member can be read safely within one EXPECT.
template <typename T>
std::unique_ptr<T> own(T* object)
{
    EXPECT_NE(object, nullptr);
    // EXPECT_NE does not stop the test, so this guard keeps parent() from being called on a null
    // result.
    if (object) {
        EXPECT_EQ(object->parent(), nullptr);
    }
    return std::unique_ptr<T>(object);
}

QString element(const Ptv::Data::BaseObject& object)
{
    return object.xmlName().name;
}

} // namespace

// A null description is treated in two ways: graphs and functions read back an empty string, while
// groups and packages leave desc undefined.
TEST(ContentFactories, ItemsCarryIdentifierAndDescription)
{
    auto graph = own(createGraph(QStringLiteral("wood"), QString()));
    EXPECT_EQ(element(*graph), QStringLiteral("graph"));
    EXPECT_EQ(graph->identifier.value(), "wood");
    EXPECT_FALSE(graph->root.disabled.value());
    EXPECT_EQ(graph->attributes.description.value(), "");
    EXPECT_TRUE(graph->compNodes.empty());
    graph = own(createGraph(QStringLiteral("b\u00e9ton"), QStringLiteral("desc")));
    EXPECT_EQ(graph->identifier.value(), "b\xc3\xa9ton");
    EXPECT_EQ(graph->attributes.description.value(), "desc");

    auto group = own(createGroup(QStringLiteral("Maps"), QStringLiteral("folder")));
    EXPECT_EQ(element(*group), QStringLiteral("group"));
    EXPECT_EQ(group->identifier.value(), "Maps");
    EXPECT_EQ(group->desc.value(), "folder");
    // Asks isDefined() rather than comparing with "", because only that tells an unset description
    // from an empty one.
    EXPECT_FALSE(own(createGroup(QStringLiteral("x"), QString()))->desc.isDefined());

    auto package = own(createPackage(QStringLiteral("pkg"), QStringLiteral("about")));
    EXPECT_EQ(element(*package), QStringLiteral("package"));
    EXPECT_EQ(package->identifier.value(), "pkg");
    EXPECT_EQ(package->desc.value(), "about");
    EXPECT_FALSE(own(createPackage(QStringLiteral("p"), QString()))->desc.isDefined());

    auto function = own(createFunction(QStringLiteral("fn"), QStringLiteral("computes")));
    EXPECT_EQ(element(*function), QStringLiteral("function"));
    // This type is given by the factory; a Function made through the content list below has 0
    // instead.
    EXPECT_EQ(function->type.value(), 65536u);
    EXPECT_EQ(function->attributes.description.value(), "computes");
    auto* body = function->paramValue.childAs<FuncGraph>();
    // ASSERT leaves the test here, since the following lines dereference body.
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->paramNodes.empty());
    // The parent of the body is the paramValue member inside the function, not the function object
    // itself.
    EXPECT_EQ(body->parent(), &function->paramValue);
    EXPECT_EQ(own(createFunction(QStringLiteral("f"), QString()))->attributes.description.value(), "");

    // The content list's own creation makes a bare function.
    Content content;
    // This creation path takes an element name and adds neither a FuncGraph nor a type, so the
    // body checked above comes from createFunction. The unique_ptr owns the child, which is not
    // put into content.
    std::unique_ptr<Ptv::Data::BaseObject> read(content.createChild(u"function"));
    auto* bare = dynamic_cast<Function*>(read.get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->paramValue.child(), nullptr);
    EXPECT_EQ(bare->type.value(), 0u);
}

// The type string decides the class of the result: "scene" gives a ResourceScene, the other
// strings tried give a plain resource.
TEST(ContentFactories, ResourcesByType)
{
    auto scene = own(createResourceScene(QStringLiteral("mesh"), "scene", "fbx", 5, QStringLiteral("/a/m.fbx")));
    EXPECT_EQ(element(*scene), QStringLiteral("resourceScene"));
    // The factory's return type is not ResourceScene, so the scene-only members can be reached
    // only through this cast.
    auto* asScene = dynamic_cast<ResourceScene*>(scene.get());
    ASSERT_NE(asScene, nullptr);
    EXPECT_FALSE(asScene->isUdim.value());
    EXPECT_TRUE(asScene->sceneMaterialMap.empty());
    EXPECT_EQ(asScene->sceneMaterialMap.parent(), asScene);
    EXPECT_EQ(scene->identifier.value(), "mesh");
    EXPECT_EQ(scene->uid.value(), 5u);
    EXPECT_EQ(scene->type.value(), "scene");
    EXPECT_EQ(scene->format.value(), "fbx");
    EXPECT_EQ(scene->filepath.value(), "/a/m.fbx");
    // A file path fills filepath alone; no source object is created from it.
    EXPECT_EQ(scene->source.child(), nullptr);

    // Near misses of "scene" (capital letter, plural, empty) must all give a plain resource, so
    // the match is exact and case-sensitive. Streaming type into the message tells which value
    // failed.
    for (const char* type : {"bitmap", "Scene", "scenes", ""}) {
        auto resource = own(createResourceScene(QStringLiteral("r"), type, "png", 1, QString()));
        EXPECT_EQ(element(*resource), QStringLiteral("resource")) << type;
        EXPECT_EQ(dynamic_cast<ResourceScene*>(resource.get()), nullptr) << type;
    }

    auto embedded = own(createBinEmbedded(QByteArrayLiteral("eJzLSM3JyQcABiwCFQ=="), 5));
    EXPECT_EQ(element(*embedded), QStringLiteral("binembedded"));
    EXPECT_EQ(embedded->strdata.value(), "eJzLSM3JyQcABiwCFQ==");
    // The length is the second argument as passed, not the 20 characters of the text.
    EXPECT_EQ(embedded->datalength.value(), 5u);
    EXPECT_EQ(embedded->format.value(), 0u);

    auto copy = own(createExternalCopy(QStringLiteral("/img/a.png")));
    EXPECT_EQ(element(*copy), QStringLiteral("externalcopy"));
    EXPECT_EQ(copy->filename.value(), "/img/a.png");

    // The three numbers differ, so swapping two of the id arguments inside the factory would fail
    // a check.
    auto dependency = own(createDependency("../lib.mvx", 7, "package", 11, 12));
    EXPECT_EQ(element(*dependency), QStringLiteral("dependency"));
    EXPECT_EQ(dependency->filename.value(), "../lib.mvx");
    EXPECT_EQ(dependency->uid.value(), 7u);
    EXPECT_EQ(dependency->type.value(), "package");
    EXPECT_EQ(dependency->fileUID.value(), 11u);
    EXPECT_EQ(dependency->versionUID.value(), 12u);
}

// The factories take enabled but the objects store disabled, so true must give false and the
// reverse. Both values are run, as a flag that is merely left at its default would pass one of
// them.
TEST(ContentFactories, OutputsFlipTheEnabledFlag)
{
    for (const bool enabled : {true, false}) {
        auto output = own(createGraphOutput(QStringLiteral("basecolor"), 9, 3, "colour", enabled));
        EXPECT_EQ(element(*output), QStringLiteral("graphoutput"));
        EXPECT_EQ(output->identifier.value(), "basecolor");
        EXPECT_EQ(output->uid.value(), 9u);
        EXPECT_EQ(output->channels.value(), 3u);
        EXPECT_EQ(output->attributes.description.value(), "colour");
        EXPECT_EQ(output->disabled.value(), !enabled);

        auto root = own(createRootOutput(9, 2, 4, "tag", enabled));
        EXPECT_EQ(element(*root), QStringLiteral("rootOutput"));
        // For a root output 9 is a reference to an output's uid, whereas createGraphOutput above
        // takes 9 as the object's own uid.
        EXPECT_EQ(root->output.value(), 9u);
        EXPECT_EQ(root->format.value(), 2u);
        EXPECT_EQ(root->mipmaps.value(), 4u);
        EXPECT_EQ(root->userTag.value(), "tag");
        EXPECT_EQ(root->disabled.value(), !enabled);
    }
}

// Filters and function nodes are made from shared descriptions and copy only a few values out of
// them; the other parts are made from plain arguments.
TEST(ContentFactories, NodeParts)
{
    auto filterDesc = std::make_shared<const Desc::Filter>("blend", 0, 1, "Blend", "Blend", "");
    auto filter = own(createCompFilter(filterDesc));
    EXPECT_EQ(element(*filter), QStringLiteral("compFilter"));
    EXPECT_EQ(filter->filter.value(), "blend");
    EXPECT_TRUE(filter->parameters.empty());

    auto functionDesc = std::make_shared<const Desc::Function>("add", Desc::FUNCTION_SEQUENCE, 256, 512,
                                                                "Operators", "Add", "");
    auto funcNode = own(createFuncNode(functionDesc, 42));
    EXPECT_EQ(element(*funcNode), QStringLiteral("paramNode"));
    EXPECT_EQ(funcNode->uid.value(), 42u);
    EXPECT_EQ(funcNode->function.value(), "add");
    // The description carries both 256 and 512, and the node must take the second. Using different
    // numbers makes a mix-up visible.
    EXPECT_EQ(funcNode->type.value(), 512u);

    auto funcGraph = own(createFuncGraph());
    EXPECT_EQ(element(*funcGraph), QStringLiteral("dynamicValue"));
    // A new function graph exists as an object but counts as undefined while it has no content.
    EXPECT_FALSE(funcGraph->isDefined());

    EXPECT_EQ(own(createCompInputBridge(3))->entry.value(), 3u);
    EXPECT_EQ(own(createCompOutputBridge(4))->output.value(), 4u);
    EXPECT_EQ(own(createCompInstance("pkg:///g?dependency=1"))->path.value(), "pkg:///g?dependency=1");
    auto output = own(createCompOutput(2, 8));
    EXPECT_EQ(output->compType.value(), 2u);
    EXPECT_EQ(output->uid.value(), 8u);

    auto input = own(createParamInput(QStringLiteral("roughness"), 256, true, 17));
    EXPECT_EQ(element(*input), QStringLiteral("paraminput"));
    EXPECT_EQ(input->identifier.value(), "roughness");
    EXPECT_EQ(input->type.value(), 256u);
    EXPECT_TRUE(input->isConnectable.value());
    EXPECT_EQ(input->uid.value(), 17u);
    // Giving a type does not create a default value; the caller has to add one.
    EXPECT_EQ(input->defaultValue.child(), nullptr);

    auto array = own(createParamsArray("points", 21));
    EXPECT_EQ(array->name.value(), "points");
    EXPECT_EQ(array->uid.value(), 21u);
    EXPECT_EQ(own(createParamsArrayCell(22))->uid.value(), 22u);
}

TEST(ContentFactories, FxMapsGuiObjectsAndOptions)
{
    auto fxMap = own(createFxMapGraph("fx", 1));
    EXPECT_EQ(fxMap->name.value(), "fx");
    EXPECT_EQ(fxMap->uid.value(), 1u);
    auto data = own(createFxMapData("quadrant", 2));
    EXPECT_EQ(data->type.value(), "quadrant");
    // The string argument goes to type only, and the identifier stays empty.
    EXPECT_EQ(data->identifier.value(), "");
    EXPECT_EQ(data->uid.value(), 2u);
    auto node = own(createFxMapNode("quadrant", 2, 3));
    EXPECT_EQ(node->type.value(), "quadrant");
    // The node refers to its data by number: 2 is the uid given to the data object above.
    EXPECT_EQ(node->data.value(), 2u);
    EXPECT_EQ(node->uid.value(), 3u);

    auto gui = own(createGUIObject(4, "comment", "COMMENT", "pkg:///n"));
    EXPECT_EQ(element(*gui), QStringLiteral("GUIObject"));
    EXPECT_EQ(gui->uid.value(), 4u);
    EXPECT_EQ(gui->guiName.value(), "comment");
    EXPECT_EQ(gui->type.value(), "COMMENT");
    EXPECT_EQ(gui->dependency.value(), "pkg:///n");

    auto option = own(createOption("name", "value"));
    EXPECT_EQ(option->name.value(), "name");
    EXPECT_EQ(option->value.value(), "value");
    // The expected texts have at most six significant digits and switch to an exponent for large
    // values: 1234567 is rounded to 1.23457e+06 and 100000000 becomes 1e+08. The float nearest to
    // 0.1 must print as 0.1, without its binary tail.
    const std::pair<float, const char*> floats[] = {
        {0.5f, "0.5"}, {0.1f, "0.1"}, {1234567.f, "1.23457e+06"}, {100000000.f, "1e+08"}, {-2.f, "-2"}, {0.f, "0"},
    };
    for (const auto& [value, text] : floats)
        EXPECT_EQ(own(createFloatOption("f", value))->value.value(), text) << text;
}

// Shows which unset members still reach the XML: uid is written as 0 and content as an empty
// element, while the undefined desc is left out.
TEST(ContentFactories, WrittenFormHoldsOnlyTheGivenMembers)
{
    auto group = own(createGroup(QStringLiteral("Maps"), QString()));
    EXPECT_EQ(ContentTest::writeXml(*group),
              QStringLiteral("<group><uid v=\"0\"/><identifier v=\"Maps\"/><content/></group>"));
}
