/*
 * Builds the compositing graph side of the fixture by writing a package to a temporary file,
 * reading it back through the package reader and registering it beside the module graph's package.
 * The constructor leaves the package and its graph in two members that the helpers then use, so
 * the helpers for the compositing graph need a set-up that succeeded. The node helpers work on the
 * module graph instead and bypass the undo history.
 */
#include "MVXInstanceFixture.h"

#include <QSharedPointer>

#include "../mvxdatacontrol/IoTestSupport.h"
#include "../mvxdatacontrol/graph/GraphControllerFixture.h"
#include "core/Msg.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/PackageReader.h"

namespace ModuleGraphFixture {

namespace {

// "A" stands first here, yet as the connectable input it comes after "B" and "C" in the plug-in
// description's input table, so the tests can tell table order from content order.
const char* const compContent = R"(
<graph>
  <identifier v="Comp"/>
  <uid v="20"/>
  <attributes><description v="A compositing graph"/></attributes>
  <paraminputs>
    <paraminput><identifier v="A"/><uid v="30"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="B"/><uid v="31"/><attributes><label v="Bee"/></attributes><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="C"/><uid v="32"/><type v="16"/><defaultValue><constantValueInt1 v="3"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <graphOutputs>
    <graphoutput><identifier v="out"/><uid v="40"/></graphoutput>
    <graphoutput><identifier v="mask"/><uid v="41"/></graphoutput>
  </graphOutputs>
  <compNodes/>
  <baseParameters/>
  <root/>
</graph>
)";

} // namespace

// Uses EXPECT and an early return because GoogleTest's ASSERT macros cannot be used in a
// constructor. After a failed read `comp` stays null.
MVXInstanceTest::MVXInstanceTest()
{
    const QUrl url = IoTest::writePackageFile(
        services.folder.path(), QStringLiteral("comp.mvx"),
        IoTest::withCurrentVersion(QByteArray::fromStdString(GraphTest::packageAround("comp", compContent))));
    Ptv::MVXDataControl::PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    compPackage =
        reader.read(url, report, nullptr, {}, nullptr, nullptr, Ptv::MVXDataControl::PackageReader::NoBackup);
    EXPECT_NE(compPackage, nullptr) << report->toString(2).toStdString();
    if (!compPackage)
        return;
    services.packages->registerPackages({PackagesListFixture::Services::record(compPackage, 0, url.toLocalFile())});
    // Takes the first compositing graph among the package's top-level items; the cast gives null
    // for items of other kinds, which are passed over.
    for (Ptv::Data::BaseObject* item : compPackage->content) {
        if ((comp = dynamic_cast<Ptv::MVXData::Content::Graph*>(item)))
            break;
    }
    EXPECT_NE(comp, nullptr);
    // Drops whatever the set-up recorded, so a test that looks at this list sees its own actions.
    services.executed.clear();
}

Ptv::MVXDataControl::CompGraphController* MVXInstanceTest::compController() const
{
    return Ptv::MVXDataControl::CompGraphController::fromGraphBox(
        Ptv::MVXDataControl::CompGraphController::GraphBox(comp));
}

std::string MVXInstanceTest::compUrl() const
{
    return Ptv::MVXDataControl::UrlTools::getObjectUrl(comp).toStdString();
}

// The node is completed before it is appended, so the graph does not receive one without a uid or
// implementation. The uid is not checked against existing nodes.
Zel::MDLData::Content::MDLGraphNode* MVXInstanceTest::addInstanceNode(std::uint32_t uid, const std::string& path)
{
    auto* node = new MDLGraphNode();
    node->uid.setValueNoHistory(uid);
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance();
    instance->mdlPath.setValueNoHistory(path);
    node->implementation.setNoHistory(instance);
    graph->nodes.pushBackNoHistory(node);
    return node;
}

// Differs from the function above in the implementation class and in storing the text in `path`
// instead of `mdlPath`.
Zel::MDLData::Content::MDLGraphNode* MVXInstanceTest::addMVXInstanceNode(std::uint32_t uid, const std::string& path)
{
    auto* node = new MDLGraphNode();
    node->uid.setValueNoHistory(uid);
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance();
    instance->path.setValueNoHistory(path);
    node->implementation.setNoHistory(instance);
    graph->nodes.pushBackNoHistory(node);
    return node;
}

// Returns the data object, not a controller, and searches all inputs, the entry input "A"
// included.
Ptv::MVXData::Content::ParamInput* MVXInstanceTest::compInput(const std::string& identifier) const
{
    for (auto* input : comp->paramInputs.items()) {
        if (input->identifier.value() == identifier)
            return input;
    }
    return nullptr;
}

} // namespace ModuleGraphFixture
