// Resource node creation: the nodes each request makes, the parameters a
// bitmap node takes from its image (size, colour mode, bit depth), the
// image a UDIM path gives, the warning without an image, and the command
// group around it all.
#include <gtest/gtest.h>

#include <QFile>

#include "../resources/ImageTestDoubles.h"
#include "GraphServicesFixture.h"
#include "core/UVTileCoordinate.h"
#include "data/Vec.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/data/PlacementTarget.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompNodeBuilder.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphUvTile.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/IParameterModifier.h"
#include "mvxdatacontrol/params/PresetValue.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Core::UVTileCoordinate;

namespace {

// Turns a parameter value into text for the call list. any_cast on a pointer gives null unless the
// stored type matches exactly, so a plain int would come out as "?". The expected texts therefore
// also check the type the builder passes. A size of 10 by 10 reads "10,10".
std::string builderValueText(const boost::any& value)
{
    if (const auto* text = boost::any_cast<std::string>(&value))
        return *text;
    if (const auto* flag = boost::any_cast<bool>(&value))
        return *flag ? "true" : "false";
    if (const auto* number = boost::any_cast<unsigned int>(&value))
        return std::to_string(*number);
    if (const auto* size = boost::any_cast<Ptv::Data::Vec<int, 2>>(&value))
        return std::to_string((*size)[0]) + "," + std::to_string((*size)[1]);
    return "?";
}

/// Records what the builder asks of each parameter; can be told to throw.
class BuilderRecordingModifier : public IParameterModifier
{
public:
    // Whether this modifier throws is settled here by comparing names, so a test has to set the
    // throwing name before the node is created. The comparison reads m_identifier, which must stay
    // declared ahead of m_throws because members are initialised in the order of declaration.
    BuilderRecordingModifier(const Ptv::MVXData::Desc::Parameter* description, std::vector<std::string>& calls,
                             const std::string& throwing)
        : m_identifier(description->identifier)
        , m_calls(calls)
        , m_throws(throwing == m_identifier)
    {
    }

    // The queries give fixed default answers, and the edits that the tests do not expect return
    // false without being recorded.
    boost::any getValue() const override { return {}; }
    ParameterBox getParameterBox() const override { return {}; }
    bool isDynamic() const override { return false; }
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getFunctionGraph() const override { return {}; }
    int getInheritanceMethod() const override { return 0; }
    int getDefaultInheritanceMethod() const override { return 0; }
    bool isDefaultValue() const override { return true; }
    SpotColorPair getSpotColorInfo() const override { return {}; }
    bool getFunctionInputInfo(Ptv::MVXData::Desc::InputInfo&) const override { return false; }
    QString getValueText() const override { return {}; }
    void setMergeKey(const QString&) override {}
    bool resetToDefault() override { return false; }
    bool switchToConstantValue(const boost::any& value) override
    {
        // Throws before the entry is written, so a failed edit does not appear in the call list.
        if (m_throws)
            throw std::runtime_error("parameter edit failed");
        m_calls.push_back(m_identifier + "=" + builderValueText(value));
        return true;
    }
    // Preset values take the same path as constants, so they are recorded, and can throw, in the
    // same way.
    bool setValueFromPreset(const PresetValue& value) override { return switchToConstantValue(value.toAny()); }
    // Recorded as the name, the word "relative" and the number of the method, for example
    // "outputsize relative 0".
    bool setFunctionParameterRelativeTo(InheritanceMethod method) override
    {
        m_calls.push_back(m_identifier + " relative " + std::to_string(method));
        return true;
    }
    bool switchFromConstantValueToFuncGraph() override { return false; }
    bool switchFromFuncGraphToConstantValue() override { return false; }
    bool switchToEmptyFunction() override { return false; }
    bool switchToFunctionFromInput(const Ptv::MVXData::Desc::InputInfo&) override { return false; }

private:
    std::string m_identifier;
    // All modifiers of a test append to the one list of the fixture, which keeps the order of
    // edits across different parameters.
    std::vector<std::string>& m_calls;
    bool m_throws;
};

using Calls = std::vector<std::string>;

// Runs the builder on a graph in a temporary package, with the parameter modifiers replaced by
// recording ones. Node creation is therefore real and leaves commands and data behind, while
// parameter edits end up only in the call list.
class CompNodeBuilderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResolverTest::registerResolverCodecs();
        // The factory captures the fixture and reads the throwing name each time a modifier is
        // made, so a test may still set that name after this point.
        IParameterModifier::setFactory([this](const IParameterModifier::ParameterListBox&,
                                              const Ptv::MVXData::Desc::Parameter* description, bool,
                                              const QString&) {
            return std::make_unique<BuilderRecordingModifier>(description, calls, throwingParameter);
        });
        graph = pkg.addGraph();
        controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
        ASSERT_NE(controller, nullptr);
        // Forgets the commands that building the package has run, so the command names seen by a
        // test are its own.
        pkg.services.executed.clear();
    }
    // The installed factory holds a pointer to this fixture, which is about to be destroyed. Left
    // in place, it would be called with a dangling pointer by whatever asks for a modifier next.
    void TearDown() override { IParameterModifier::setFactory({}); }

    /// A bitmap resource without source whose file path is the folder's file.
    Resource* addBitmap(const QString& fileName)
    {
        auto* resource = new Resource();
        // Name and uid come from the current size of the package, so they stay distinct as long as
        // resources are only appended. With three objects present the next one is "r3" with uid
        // 1003.
        resource->identifier.setValueNoHistory("r" + std::to_string(pkg.package->content.size()));
        resource->uid.setValueNoHistory(unsigned(1000 + pkg.package->content.size()));
        resource->type.setValueNoHistory("bitmap");
        resource->format.setValueNoHistory("surface");
        resource->filepath.setValueNoHistory(pkg.path(fileName).toStdString());
        pkg.package->content.pushBackNoHistory(resource);
        return resource;
    }
    void writeImage(const QString& fileName, std::uint32_t width, std::uint32_t height,
                    Ptv::Surfaces::SurfaceFormat format)
    {
        // The picture is one even colour, since the tests look only at its size and format. A
        // failed write ends this helper but not the test that called it.
        ASSERT_TRUE(TestSupport::writeFile(
            pkg.path(fileName),
            ResolverTest::rawSurfaceBytes(ResolverTest::filledSurface(width, height, format, 0.5f, 0.5f, 0.5f, 1))));
    }
    static QString urlOf(Resource* resource) { return UrlTools::getObjectUrl(resource); }
    /// The calls after the path and the absolute output size every bitmap
    /// with a path gets.
    Calls imageCalls(const QString& url) const
    {
        const Calls start = {"bitmapresourcepath=" + url.toStdString(), "outputsize relative 0"};
        // The length is checked first because std::equal reads as many entries from the call list
        // as the expected start has. A wrong start gives a text that no test expects, so the
        // comparison in the caller fails visibly.
        if (calls.size() < start.size() || !std::equal(start.begin(), start.end(), calls.begin()))
            return {"unexpected start"};
        return Calls(calls.begin() + std::ptrdiff_t(start.size()), calls.end());
    }
    QStringList warnings() const { return pkg.services.log->texts(1, QStringLiteral("CompNodeBuilder")); }
    QStringList commandNames() const
    {
        // Lists the commands in the order they ran, with the group commands among them, so a test
        // can see what lies inside a group.
        QStringList names;
        for (const auto& command : pkg.services.executed)
            names.append(command->name());
        return names;
    }

    GraphServicesFixture::Package pkg;
    // The graph belongs to the package above, and the controller was obtained for that graph; the
    // fixture deletes neither.
    Graph* graph = nullptr;
    CompGraphController* controller = nullptr;
    Calls calls;
    std::string throwingParameter;
};

} // namespace

TEST_F(CompNodeBuilderTest, OutputSizeExponentsAndBitDepths)
{
    // The exponent is that of the smallest power of two that holds the side. 600 lies between 512
    // and 1024 and gives 10, 1024 still gives 10, and 1025 gives 11. The largest 32-bit side gives
    // 32, a power that no longer fits into 32 bits itself.
    const std::pair<unsigned, int> sides[] = {{1, 0}, {2, 1}, {3, 2}, {512, 9}, {600, 10}, {1000, 10},
                                              {1024, 10}, {1025, 11}, {0x80000000u, 31}, {0xFFFFFFFFu, 32}};
    for (const auto& [side, exponent] : sides)
        EXPECT_EQ(CompNodeBuilder::outputSizeExponent(side), exponent) << side;
    // No power of two fits a side of zero, and -1 marks that there is no size to set.
    EXPECT_EQ(CompNodeBuilder::outputSizeExponent(0), -1);
    // The position in the table is the number of the format, so format 7 gives 1, format 8 gives 0
    // and format 11 gives 2.
    const unsigned formats[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 2, 0, 2, 2, 3, 0, 3, 3};
    for (unsigned format = 0; format < 19; ++format)
        EXPECT_EQ(CompNodeBuilder::bitDepthFormat(format), formats[format]) << format;
}

TEST_F(CompNodeBuilderTest, ImagesSetSizeColourModeAndBitDepth)
{
    struct ImageCase
    {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
        Ptv::Surfaces::SurfaceFormat format;
        Calls expected;
    };
    // A grey image switches the colour mode off, and a colour image leaves it alone. The bit depth
    // is written only when it differs from 0, and its inheritance is set to 0 first. The grey 1000
    // by 600 image shows all the steps: both sides round up to exponent 10, colour goes off, and
    // the depth becomes 1. The grey image with alpha gets its size alone.
    const ImageCase cases[] = {
        {"grey16", 1000, 600, Ptv::Surfaces::Gray16,
         {"outputsize=10,10", "colorswitch=false", "format relative 0", "format=1"}},
        {"rgba8", 512, 512, Ptv::Surfaces::RGBA8, {"outputsize=9,9"}},
        {"greyalphahalf", 3, 2, Ptv::Surfaces::GrayAlphaHalf, {"outputsize=2,1"}},
        {"rgbhalf", 16, 8, Ptv::Surfaces::RGBHalf, {"outputsize=4,3", "format relative 0", "format=2"}},
        {"greyfloat", 2, 5, Ptv::Surfaces::GrayFloat,
         {"outputsize=1,3", "colorswitch=false", "format relative 0", "format=3"}},
        {"grey8", 1, 1, Ptv::Surfaces::Gray8, {"outputsize=0,0", "colorswitch=false"}},
    };
    for (const ImageCase& c : cases) {
        // The list goes on growing from node to node, so it is emptied before each image.
        calls.clear();
        const QString file = QString::fromLatin1(c.name) + QStringLiteral(".surface");
        writeImage(file, c.width, c.height, c.format);
        const QString url = urlOf(addBitmap(file));
        NodeController* node = controller->addResourceNode(Ptv::MVXData::Desc::FILTER_BITMAP, url);
        ASSERT_NE(dynamic_cast<CompFilterNodeController*>(node), nullptr) << c.name;
        EXPECT_EQ(imageCalls(url), c.expected) << c.name;
    }
    // Checked once for all six images, since each of them could be read.
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(CompNodeBuilderTest, OneCreateNodeGroupAroundTheNodeAndItsParameters)
{
    writeImage(QStringLiteral("a.surface"), 4, 4, Ptv::Surfaces::RGBA8);
    const QString url = urlOf(addBitmap(QStringLiteral("a.surface")));
    ASSERT_NE(controller->addResourceNode(Ptv::MVXData::Desc::FILTER_BITMAP, url), nullptr);
    // The parameter edits do not show up between the two group commands because the recording
    // modifiers run no commands.
    EXPECT_EQ(commandNames(), (QStringList{QStringLiteral("BeginGroupCommand (Create Node)"),
                                           QStringLiteral("Add Atomic Node"), QStringLiteral("EndGroupCommand")}));

    // A kind that creates nothing still opens and closes the group.
    pkg.services.executed.clear();
    const std::size_t nodes = graph->compNodes.size();
    // The builder is used directly here, since addResourceNode takes no request kind.
    const CompNodeBuilder builder(GraphInstanceContext(GraphInstanceContext::Box(graph), {}, {}), controller);
    CompNodeBuilder::NodeRequest request;
    // No node belongs to this kind, so the builder returns null. The group must still be closed,
    // or later commands would end up inside it.
    request.kind = 5;
    EXPECT_EQ(builder.createNode(request), nullptr);
    EXPECT_EQ(graph->compNodes.size(), nodes);
    EXPECT_EQ(commandNames(), (QStringList{QStringLiteral("BeginGroupCommand (Create Node)"),
                                           QStringLiteral("EndGroupCommand")}));
}

// A resource path a package cannot store makes no node: nothing is added,
// no command runs, and the log says why.
TEST_F(CompNodeBuilderTest, AResourcePathThePackageCannotStoreMakesNoNode)
{
    // The count is taken once before the loop, so a node left behind by either path or either
    // filter would show.
    const std::size_t nodes = graph->compNodes.size();
    for (const QString& path : {QStringLiteral("a\x01.png"), QString::fromUtf8("b\xef\xbf\xbe.png")}) {
        SCOPED_TRACE(path.toStdString());
        pkg.services.executed.clear();
        EXPECT_EQ(controller->addResourceNode(Ptv::MVXData::Desc::FILTER_BITMAP, path), nullptr);
        EXPECT_EQ(controller->addResourceNode(Ptv::MVXData::Desc::FILTER_SVG, path), nullptr);
        EXPECT_EQ(graph->compNodes.size(), nodes);
        // Not even the opening of a group is recorded, so the path is checked before the builder
        // starts its group.
        EXPECT_TRUE(commandNames().isEmpty()) << commandNames().join(QStringLiteral(", ")).toStdString();
    }
    // The message is logged under "StorableText" and not under the name of the builder, so
    // warnings() would not find it.
    EXPECT_FALSE(pkg.services.log->texts(1, QStringLiteral("StorableText")).isEmpty());
}

TEST_F(CompNodeBuilderTest, AnExceptionClosesTheGroupAndGoesOn)
{
    // The path is the first parameter the builder sets on a bitmap node. The exception comes
    // before the image matters, which is why no file is written for this resource.
    throwingParameter = "bitmapresourcepath";
    const QString url = urlOf(addBitmap(QStringLiteral("a.surface")));
    // The exception reaches the caller unchanged. The node command stays among the executed ones,
    // so closing the group does not take the node back.
    EXPECT_THROW(controller->addResourceNode(Ptv::MVXData::Desc::FILTER_BITMAP, url), std::runtime_error);
    EXPECT_EQ(commandNames(), (QStringList{QStringLiteral("BeginGroupCommand (Create Node)"),
                                           QStringLiteral("Add Atomic Node"), QStringLiteral("EndGroupCommand")}));

    // The block used on its own: closed once, by `end` or on the way out.
    pkg.services.executed.clear();
    {
        Ptv::Core::CommandGroupBlock block(QStringLiteral("Block"));
        block.end();
        // Both calls of end and then the destructor could close the group. Only the first may, as
        // a second closing command would upset the groups around it.
        block.end();
    }
    EXPECT_EQ(commandNames(), (QStringList{QStringLiteral("BeginGroupCommand (Block)"),
                                           QStringLiteral("EndGroupCommand")}));
}

TEST_F(CompNodeBuilderTest, EveryRequestKind)
{
    const CompNodeBuilder builder(GraphInstanceContext(GraphInstanceContext::Box(graph), {}, {}), controller);
    // Pairs the kind of a request with the type flags expected at the output of the new input
    // node.
    const std::pair<int, unsigned> inputs[] = {{0, 1u}, {1, 2u}, {2, 256u}};
    for (const auto& [kind, type] : inputs) {
        CompNodeBuilder::NodeRequest request;
        request.kind = kind;
        auto* input = dynamic_cast<CompInputNodeController*>(builder.createNode(request));
        ASSERT_NE(input, nullptr) << kind;
        // value(0) gives null for an empty list instead of reading past its end, so the next line
        // can report a missing connector.
        const OutputConnectorController* out = input->getOutputConnectorControllers().value(0);
        ASSERT_NE(out, nullptr) << kind;
        EXPECT_EQ(input->getOutputType(out->getIdentifier()).typeFlags, int(type)) << kind;
    }
    CompNodeBuilder::NodeRequest output;
    output.kind = 3;
    auto* outputNode = dynamic_cast<CompOutputNodeController*>(builder.createNode(output));
    ASSERT_NE(outputNode, nullptr);
    // The graph started without outputs and the input nodes above add none, so the only one comes
    // from this request.
    ASSERT_EQ(graph->graphOutputs.size(), 1u);

    // An atomic node of another filter ignores the path; a bitmap or SVG
    // node without a path gets no parameter.
    for (int filter : {Ptv::MVXData::Desc::FILTER_BLEND, Ptv::MVXData::Desc::FILTER_BITMAP,
                       Ptv::MVXData::Desc::FILTER_SVG}) {
        // The kind is not set in these requests, and the default one makes a filter node.
        CompNodeBuilder::NodeRequest request;
        request.filter = filter;
        request.path = filter == Ptv::MVXData::Desc::FILTER_BLEND ? QStringLiteral("pkg:///x") : QString();
        auto* node = dynamic_cast<CompFilterNodeController*>(builder.createNode(request));
        ASSERT_NE(node, nullptr) << filter;
        EXPECT_EQ(node->getFilterKind(), filter);
    }
    // Covers all requests so far: none of the input, output or filter nodes may have touched a
    // parameter.
    EXPECT_TRUE(calls.empty());

    // An SVG node is only pointed at its resource.
    CompNodeBuilder::NodeRequest svg;
    svg.filter = Ptv::MVXData::Desc::FILTER_SVG;
    svg.path = QStringLiteral("pkg:///pkg/logo");
    ASSERT_NE(builder.createNode(svg), nullptr);
    // In contrast to a bitmap node, the output size is not touched, neither its inheritance nor
    // its value. The path is passed on without being looked up, so a resource that does not exist
    // causes no warning.
    EXPECT_EQ(calls, (Calls{"vectorresourcepath=pkg:///pkg/logo"}));
    EXPECT_TRUE(warnings().isEmpty());

    // The position setter moves the node.
    NodeController* moved = builder.createNode(svg);
    builder.setPosition(moved, QPointF(12, -4));
    EXPECT_EQ(moved->getPosition(), QPointF(12, -4));
}

TEST_F(CompNodeBuilderTest, WithoutAnImageTheNodeKeepsItsPathAndWarns)
{
    // No such resource; a resource whose file is missing; a file that does
    // not decode (its image reads 0 by 0, which gives no size at all).
    ASSERT_TRUE(TestSupport::writeFile(pkg.path(QStringLiteral("broken.surface")), "not an image"));
    // The three urls fail at different stages: finding the resource, finding its file and decoding
    // the file. Each has to end in the same result.
    const QString urls[] = {QStringLiteral("pkg:///pkg/nothing"), urlOf(addBitmap(QStringLiteral("missing.surface"))),
                            urlOf(addBitmap(QStringLiteral("broken.surface")))};
    QStringList expected;
    for (const QString& url : urls) {
        calls.clear();
        NodeController* node = controller->addResourceNode(Ptv::MVXData::Desc::FILTER_BITMAP, url);
        ASSERT_NE(node, nullptr) << url.toStdString();
        // An empty rest means that the path and the relative output size were still set and only
        // the values taken from the image are missing.
        EXPECT_EQ(imageCalls(url), Calls()) << url.toStdString();
        // The warning carries the uid of the new node, which is known only after creation, so the
        // expected texts are collected as the loop goes.
        expected.append(QStringLiteral("No bitmap found to initialize a bitmap node (%1)").arg(node->getNodeUid()));
    }
    EXPECT_EQ(warnings(), expected);
}

TEST_F(CompNodeBuilderTest, UdimPathsWithoutAMaterialMapUseTheFirstTileFile)
{
    // The path holds a placeholder for the tile number, so no file with this literal name exists.
    // The files are found by putting a number in its place.
    const QString url = urlOf(addBitmap(QStringLiteral("tile_$(udim).surface")));
    ASSERT_NE(controller->addResourceNode(Ptv::MVXData::Desc::FILTER_BITMAP, url), nullptr);
    EXPECT_EQ(imageCalls(url), Calls());
    EXPECT_EQ(warnings().size(), 1) << "no tile file yet";

    calls.clear();
    // UDIM numbers are 1001 + u + 10 * v, so 1012 is the tile (1, 1). It is used although it is
    // not the first tile of the grid, because it is the only file there.
    writeImage(QStringLiteral("tile_1012.surface"), 16, 8, Ptv::Surfaces::RGB8);
    // The same resource gave no image a moment ago. The files are therefore searched again for
    // each new node and a miss is not remembered.
    ASSERT_NE(controller->addResourceNode(Ptv::MVXData::Desc::FILTER_BITMAP, url), nullptr);
    EXPECT_EQ(imageCalls(url), Calls{"outputsize=4,3"});
}

TEST_F(CompNodeBuilderTest, UdimPathsTakeTheGraphTileOfTheMaterialMap)
{
    // A UDIM mesh whose material "wood" covers 1001, 1002 and 1011; the map
    // gives the graph 1002 and 1011.
    const QString mesh = pkg.path(QStringLiteral("mesh.usd"));
    ASSERT_TRUE(TestSupport::writeFile(mesh, "mesh"));
    ResourceScene* scene = pkg.addSceneResource("usd", QByteArray());
    // The scene holds no source of its own and refers to the mesh by its file path.
    scene->source.setNoHistory(nullptr);
    scene->filepath.setValueNoHistory(mesh.toStdString());
    scene->isUdim.setValueNoHistory(true);
    // Tiles are written as u and v with an x between them, so 0x0, 1x0 and 0x1 stand for 1001,
    // 1002 and 1011.
    GraphServicesFixture::Package::storeSceneSummary(scene, mesh, "wood", "0x0 1x0 0x1");
    UVSetMaterialMap* map = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    // Of the three tiles of the material the graph is given only two. The order matters, because
    // the first one, 1x0, is the choice when the tile of the graph is not in the list.
    GraphServicesFixture::Package::addEntry(map, UrlTools::getObjectUrl(graph).toStdString(), "1x0 0x1");
    // Each tile has another size, so the recorded exponents tell which file was read: 1,1 for
    // 1001, 4,3 for 1002 and 5,5 for 1011.
    writeImage(QStringLiteral("tile_1001.surface"), 2, 2, Ptv::Surfaces::RGB8);
    writeImage(QStringLiteral("tile_1002.surface"), 16, 8, Ptv::Surfaces::RGB8);
    writeImage(QStringLiteral("tile_1011.surface"), 32, 32, Ptv::Surfaces::RGB8);
    const QString url = urlOf(addBitmap(QStringLiteral("tile_$(udim).surface")));

    const GraphInstanceContext context(GraphInstanceContext::Box(graph), {}, GraphInstanceContext::Box(map));
    const CompNodeBuilder builder(context, controller);
    CompNodeBuilder::NodeRequest request;
    request.filter = Ptv::MVXData::Desc::FILTER_BITMAP;
    request.path = url;
    // Sets the tile option of the graph, then creates a new node with the same request, so the
    // tile is chosen afresh each time. The list is cleared after the option is set, which leaves
    // only the edits of the new node in it.
    const auto sizeFor = [&](const char* option) {
        controller->getOptionsController()->setOption(QStringLiteral("uvTile"), QString::fromLatin1(option));
        calls.clear();
        return builder.createNode(request) ? imageCalls(url) : Calls{"no node"};
    };

    EXPECT_EQ(sizeFor("0x1"), Calls{"outputsize=5,5"}) << "the named tile, listed";
    // The fallback passed here is invalid, so a valid answer can only come from the option and the
    // map.
    EXPECT_EQ(getGraphUvTile(context, UVTileCoordinate::invalid()), UVTileCoordinate(0, 1));
    // 2x0 would be 1003, which the map does not give to this graph, so the builder falls back to
    // 1x0 and reads the 16 by 8 image.
    EXPECT_EQ(sizeFor("2x0"), Calls{"outputsize=4,3"}) << "not listed: the first listed tile";
    EXPECT_EQ(sizeFor(""), Calls{"outputsize=4,3"});
    EXPECT_EQ(getGraphUvTile(context, UVTileCoordinate::invalid()), UVTileCoordinate(1, 0));
    // Takes away the file of the first listed tile while the map goes on naming it.
    ASSERT_TRUE(QFile::remove(pkg.path(QStringLiteral("tile_1002.surface"))));
    const Calls onDisk = sizeFor("2x0");
    // Two tile files remain, and the test leaves open which of them the search on disk finds
    // first. Both results are accepted.
    EXPECT_TRUE(onDisk == Calls{"outputsize=1,1"} || onDisk == Calls{"outputsize=5,5"})
        << "the listed file is missing: a tile file found on disk";
    EXPECT_TRUE(warnings().isEmpty());

    // Without the map the graph's tile is the default.
    const GraphInstanceContext bare(GraphInstanceContext::Box(graph), {}, {});
    // Without a map there is no list to choose from, and the fallback comes back as it was passed.
    EXPECT_EQ(getGraphUvTile(bare, UVTileCoordinate(7, 7)), UVTileCoordinate(7, 7));
}

TEST_F(CompNodeBuilderTest, PlacementTargetsReachTheGraphOfTheirObject)
{
    using Box = PlacementTarget::Box;
    const QString mesh = pkg.path(QStringLiteral("mesh.usd"));
    ASSERT_TRUE(TestSupport::writeFile(mesh, "mesh"));
    ResourceScene* scene = pkg.addSceneResource("usd", QByteArray());
    scene->source.setNoHistory(nullptr);
    scene->filepath.setValueNoHistory(mesh.toStdString());
    scene->isUdim.setValueNoHistory(true);
    GraphServicesFixture::Package::storeSceneSummary(scene, mesh, "wood", "0x0 1x0 0x1");
    UVSetMaterialMap* map = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    GraphServicesFixture::Package::addEntry(map, UrlTools::getObjectUrl(graph).toStdString(), "1x0 0x1");
    NodeController* node = controller->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
    ASSERT_NE(node, nullptr);

    // The graph itself as parent, or one of its nodes as first object.
    const PlacementTarget onGraph(Box(graph), {}, Box(map));
    // The parent is the package, which is not a graph, so the graph has to be found through the
    // node in the object list. The next target has the same parent and no objects, and so leads to
    // no graph.
    const PlacementTarget onNode(Box(pkg.package), {Box(node->getNodeData())}, Box(map));
    const PlacementTarget elsewhere(Box(pkg.package), {}, Box(map));
    const UVTileCoordinate fallback(7, 7);

    CompGraphController::setTargetDefaultParentSize(onNode, QSize(256, 512));
    EXPECT_EQ(controller->getDefaultParentSize(), QSize(256, 512));
    // Written through one target and read through the other: both lead to the same controller.
    EXPECT_EQ(CompGraphController::getTargetDefaultParentSize(onGraph), QSize(256, 512));
    CompGraphController::setTargetDefaultParentSize(elsewhere, QSize(64, 64));
    // A target without a graph ignores the new size and answers with an invalid one. The
    // controller keeps the size it had.
    EXPECT_FALSE(CompGraphController::getTargetDefaultParentSize(elsewhere).isValid());
    EXPECT_EQ(controller->getDefaultParentSize(), QSize(256, 512));

    // The current tile when the map gives it to the graph, else the first
    // tile it gives; the fallback without a graph or without tiles.
    CompGraphController::setTargetUVTile(onGraph, UVTileCoordinate(0, 1));
    EXPECT_EQ(controller->getUVTile(), UVTileCoordinate(0, 1));
    // The current tile (0, 1) is one of the two the map gives to the graph, so it wins over the
    // first listed tile (1, 0).
    EXPECT_EQ(CompGraphController::chooseUVTile(onNode, fallback), UVTileCoordinate(0, 1));
    // The setter takes the tile without asking the map. Only the choice below looks at the list,
    // where (0, 0) is missing, and so returns (1, 0).
    CompGraphController::setTargetUVTile(onNode, UVTileCoordinate(0, 0));
    EXPECT_EQ(controller->getUVTile(), UVTileCoordinate(0, 0));
    EXPECT_EQ(CompGraphController::chooseUVTile(onGraph, fallback), UVTileCoordinate(1, 0));
    EXPECT_EQ(CompGraphController::chooseUVTile(elsewhere, fallback), fallback);
    // The target reaches the graph but carries no map, so there are no tiles to choose from and
    // the current tile of the graph is not used either.
    EXPECT_EQ(CompGraphController::chooseUVTile(PlacementTarget(Box(graph), {}, {}), fallback), fallback);
    CompGraphController::setTargetUVTile(elsewhere, UVTileCoordinate(1, 0));
    // The target without a graph has changed nothing, so the tile set through the node target is
    // still in place.
    EXPECT_EQ(controller->getUVTile(), UVTileCoordinate(0, 0));
}
