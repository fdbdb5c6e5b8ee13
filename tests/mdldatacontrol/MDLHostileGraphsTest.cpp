// MDL graphs of hostile structure read from package files (the 2xx files of
// tests/mdldata/packages, and operands nested deeper than any editor makes,
// written here): graphs instancing each other or themselves, Dot loops,
// arrays of huge declared sizes. Each package reads or is refused with a
// message; the controllers of each graph are built, walked and made ready
// for editing, and undoing that gives the graph back as it was read.
#include <gtest/gtest.h>

#include <QDir>
#include <QSharedPointer>

#include "../mvxdatacontrol/IoTestSupport.h"
#include "../mvxdatacontrol/PackagesListFixture.h"
#include "core/IUndoableCommand.h"
#include "core/Msg.h"
#include "data/XmlDataWriter.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "support/TestSupport.h"

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLDataControl::MDLGraphController;

namespace {

QString hostilePackagesDir()
{
    return QDir::cleanPath(QDir(TestSupport::corpusDir()).filePath(QStringLiteral("../mdldata/packages")));
}

QByteArray hostileSerialise(const Ptv::Data::BaseObject& object)
{
    QByteArray bytes;
    Ptv::Data::XmlDataWriter writer(&bytes);
    writer.writeDocument(&object);
    return bytes;
}

/// A package whose one MDL graph holds a constant whose operand is an array
/// nested `depth` levels deep.
QByteArray deeplyNestedOperands(int depth)
{
    QByteArray operand = R"x(<mdloperandvalue><name v="0"/><type v="float"/><value v="float(1)"/></mdloperandvalue>)x";
    QByteArray open;
    QByteArray close;
    for (int level = 0; level < depth; ++level) {
        open += R"x(<mdloperandarray><name v="0"/><type v="float[1]"/><items>)x";
        close += "</items></mdloperandarray>";
    }
    return R"x(<?xml version="1.0" encoding="UTF-8"?>
<package><identifier v="deep"/><formatVersion v="1.1.0.202501"/><updaterVersion v="1.1.0.202501"/>
<fileUID v="{00000000-0000-4000-8000-000000000299}"/><versionUID v="0"/><dependencies/><content>
<mdl_graph><identifier v="deep"/><uid v="10"/><nodes><mdl_node><uid v="11"/><mdl_node_implementation>
<mdl_node_implementation_constant><mdl_operands>)x" +
           open + operand + close + R"x(</mdl_operands></mdl_node_implementation_constant>
</mdl_node_implementation></mdl_node></nodes>
<outputs><mdl_output><nodeuid v="11"/><identifier v="out"/></mdl_output></outputs></mdl_graph></content></package>
)x";
}

struct HostileCase
{
    const char* name;
    /// A file of the MDL package folder, or empty for `text`.
    const char* file;
    QByteArray text;
    /// Whether the package reads (else it is refused with a message).
    bool reads;
    /// MDL graphs of the package.
    int graphs;
};

void PrintTo(const HostileCase& entry, std::ostream* out)
{
    *out << entry.name;
}

class MDLHostileGraphs : public ::testing::TestWithParam<HostileCase>
{
protected:
    MDLHostileGraphs()
    {
        services.registration.add(new Zel::MDLData::MDLDataFactory());
        services.registration.add(new Ptv::MVXDataControl::MVXDataComponent(services.packages));
        services.registration.add(new Zel::MDLDataControl::MDLDataComponent());
    }

    PackagesListFixture::Services services;
};

} // namespace

TEST_P(MDLHostileGraphs, ReadAndEditWithoutHangOrCrash)
{
    const HostileCase& c = GetParam();
    const QByteArray text = c.file[0] ? TestSupport::readFile(QDir(hostilePackagesDir()).filePath(c.file)) : c.text;
    ASSERT_FALSE(text.isEmpty()) << c.name;
    const QUrl url = IoTest::writePackageFile(services.folder.path(), QStringLiteral("hostile.mvx"), text);
    Ptv::MVXDataControl::PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    auto* package = reader.read(url, report, nullptr, {}, nullptr, nullptr, Ptv::MVXDataControl::PackageReader::NoBackup);
    if (!c.reads) {
        EXPECT_EQ(package, nullptr);
        EXPECT_FALSE(report->children().isEmpty());
        delete package;
        return;
    }
    ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
    services.packages->registerPackages({PackagesListFixture::Services::record(package, 0, url.toLocalFile())});

    const auto graphs = Ptv::MVXDataControl::PackageController::getChildElements<MDLGraph>(
        Ptv::MVXDataControl::PackageController::ObjectBox(package), -1);
    ASSERT_EQ(graphs.size(), c.graphs);
    for (const auto& box : graphs) {
        MDLGraph* graph = box.get();
        ASSERT_NE(graph, nullptr);
        const QByteArray read = hostileSerialise(*graph);
        MDLGraphController* controller = MDLGraphController::getController(MDLGraphController::GraphBox(graph));
        ASSERT_NE(controller, nullptr) << graph->identifier.value();
        EXPECT_EQ(controller->getNodeControllers().size(), qsizetype(graph->nodes.size()));
        // Every connector answers what it is linked to.
        for (const auto* node : controller->getNodeControllers()) {
            for (const auto* input : node->getInputConnectorControllers())
                input->getIdentifier();
            for (const auto* output : node->getOutputConnectorControllers())
                output->getIdentifier();
        }
        controller->getDisplayName();
        const qsizetype mark = services.executed.size();
        controller->prepareForEditing();
        // Group markers are not undone themselves.
        while (services.executed.size() > mark) {
            if (services.executed.last().dynamicCast<Ptv::Core::IUndoableCommand>()) {
                ASSERT_TRUE(services.undoLast()) << services.executed.last()->name().toStdString();
            }
            services.executed.removeLast();
        }
        EXPECT_EQ(hostileSerialise(*graph), read) << graph->identifier.value();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packages, MDLHostileGraphs,
    ::testing::Values(HostileCase{"GraphInstanceCycle", "201-graph-instance-cycle.mvx", {}, true, 3},
                      HostileCase{"DotLoop", "202-dot-loop.mvx", {}, true, 1},
                      HostileCase{"HugeArraySizes", "203-huge-array-sizes.mvx", {}, true, 1},
                      // Deeper than any editor nests, within what the reader takes.
                      HostileCase{"NestedOperands", "", deeplyNestedOperands(200), true, 1},
                      // Far deeper: refused with a message, the stack intact.
                      HostileCase{"OperandsNestedTooDeep", "", deeplyNestedOperands(100000), false, 0}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });
