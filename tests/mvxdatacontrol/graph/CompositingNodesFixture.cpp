/*
 * Builds small packages from literal XML, writes each to a file in the services folder, reads it
 * back with PackageReader and registers it under a fixed uid, so tests work on graphs that came
 * through the real reader. Set-up loads the lib and main texts and keeps the first graph of each
 * in source and graph. The later text stays out until loadLater is called, which leaves one
 * instance node in main pointing at a package that is not yet registered. The remaining helpers
 * look up controllers, node data and XML, and depend on set-up having filled graph.
 */
#include "CompositingNodesFixture.h"

#include "data/XmlDataWriter.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"

namespace CompositingTest {

namespace {

// Both arguments must be string literals, because they are joined to their neighbours by literal
// concatenation. ID supplies the last two digits of the fileUID: "50" gives a final group of
// 000000000150, so it has to be two characters long and different for each package. The package
// element opened here is closed by the text that follows the macro.
#define COMPOSITING_HEADER(NAME, ID)                                                     \
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n  <identifier v=\"" NAME "\"/>" \
    "<formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"                      \
    "<fileUID v=\"{1b2c3d4e-0000-4000-8000-0000000001" ID "}\"/><versionUID v=\"0\"/><dependencies/>\n"

// Macros are not expanded inside raw strings, so each use has to close the raw literal, name the
// macro and open a new one.
#define COMPOSITING_WIDGET "<defaultWidget><name v=\"\"/><options/></defaultWidget>"

/// A function graph whose output node reads the variable.
#define COMPOSITING_READER(UID, VARIABLE)                                                               \
    "<paramValue><dynamicValue><rootnode v=\"" UID "\"/><paramNodes><paramNode><uid v=\"" UID "\"/>"   \
    "<function v=\"get_float1\"/><type v=\"256\"/><funcDatas><funcData><name v=\"get_float1\"/>"        \
    "<constantValue><constantValueString v=\"" VARIABLE "\"/></constantValue></funcData></funcDatas>" \
    "</paramNode></paramNodes></dynamicValue></paramValue>"

} // namespace

// Gives instances two outputs to bridge to: "out", which has no channels element, and "alpha",
// which has channels 2. Only out (110) has a rootOutput entry. The single node, 120, drives
// opacitymult through a function that reads $uvtile.
const char* const compositingLibText = COMPOSITING_HEADER("lib", "50") R"(
  <content>
    <graph>
      <identifier v="Source"/>
      <uid v="100"/>
      <attributes><label v="Source Label"/><description v="Makes things"/></attributes>
      <paraminputs>
        <paraminput><identifier v="img"/><uid v="101"/><isConnectable v="1"/><type v="1"/>)" COMPOSITING_WIDGET R"(</paraminput>
        <paraminput><identifier v="mask"/><uid v="102"/><isConnectable v="1"/><type v="2"/><attributes><label v="Mask"/></attributes>)" COMPOSITING_WIDGET R"(</paraminput>
        <paraminput><identifier v="mode"/><uid v="103"/><type v="16"/><defaultValue><constantValueInt1 v="1"/></defaultValue><defaultWidget><name v="dropdownlist"/><options><option><name v="parameters"/><value v="x;0;Off;1;On"/></option><option><name v="clamp"/><value v="1"/></option></options></defaultWidget></paraminput>
      </paraminputs>
      <graphOutputs>
        <graphoutput><identifier v="out"/><uid v="110"/><attributes><label v="Out"/><description v="Result"/></attributes></graphoutput>
        <graphoutput><identifier v="alpha"/><uid v="111"/><channels v="2"/></graphoutput>
      </graphOutputs>
      <compNodes>
        <compNode>
          <uid v="120"/>
          <compOutputs><compOutput><uid v="121"/><comptype v="1"/></compOutput></compOutputs>
          <compImplementation><compFilter><filter v="blend"/><parameters>
            <parameter><name v="opacitymult"/>)" COMPOSITING_READER("130", "$uvtile") R"(</parameter>
          </parameters></compFilter></compImplementation>
        </compNode>
      </compNodes>
      <baseParameters/>
      <root><rootOutputs><rootOutput><output v="110"/><format v="3"/><usertag v=""/></rootOutput></rootOutputs></root>
    </graph>
  </content>
</package>
)";

// The names "img" and "result" must stay in step with node 5 of the main text, which connects to
// the first and bridges its output 51 to the second.
const char* const compositingLaterText = COMPOSITING_HEADER("later", "60") R"(
  <content>
    <graph>
      <identifier v="Later"/>
      <uid v="200"/>
      <paraminputs>
        <paraminput><identifier v="img"/><uid v="201"/><isConnectable v="1"/><type v="1"/>)" COMPOSITING_WIDGET R"(</paraminput>
      </paraminputs>
      <graphOutputs>
        <graphoutput><identifier v="result"/><uid v="210"/></graphoutput>
      </graphOutputs>
      <compNodes/>
      <baseParameters/>
      <root><rootOutputs/></root>
    </graph>
  </content>
</package>
)";

// Each node covers one case. Node 4 instantiates Source and bridges 41 to "out", 42 to "alpha" and
// 43 to "gone", an output Source does not declare. Node 5 feeds output 11 of node 1 into Later.
// Node 6 has no outputs of its own and bridges to graph output 70. Nodes 7 and 8 differ only in
// the variable read: $physicalsize, or the graph's own input "amount". The dependency numbers 500
// and 600 must equal the uids passed to load.
const char* const compositingMainText = COMPOSITING_HEADER("main", "70") R"(
  <content>
    <graph>
      <identifier v="Main"/>
      <uid v="300"/>
      <paraminputs>
        <paraminput><identifier v="amount"/><uid v="80"/><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue>)" COMPOSITING_WIDGET R"(</paraminput>
      </paraminputs>
      <graphOutputs>
        <graphoutput><identifier v="final"/><uid v="70"/><channels v="2"/></graphoutput>
      </graphOutputs>
      <compNodes>
        <compNode>
          <uid v="1"/>
          <compOutputs><compOutput><uid v="11"/><comptype v="1"/></compOutput></compOutputs>
          <compImplementation><compFilter><filter v="uniform"/><parameters/></compFilter></compImplementation>
        </compNode>
        <compNode>
          <uid v="2"/>
          <compOutputs><compOutput><uid v="21"/><comptype v="2"/></compOutput></compOutputs>
          <compImplementation><compFilter><filter v="distance"/><parameters/></compFilter></compImplementation>
        </compNode>
        <compNode>
          <uid v="3"/>
          <compOutputs><compOutput><uid v="31"/><comptype v="2"/></compOutput></compOutputs>
          <compImplementation><compFilter><filter v="curve"/><parameters>
            <parameter><name v="exposecurve"/><paramValue><constantValueBool v="1"/></paramValue></parameter>
          </parameters></compFilter></compImplementation>
        </compNode>
        <compNode>
          <uid v="4"/>
          <compOutputs>
            <compOutput><uid v="41"/><comptype v="1"/></compOutput>
            <compOutput><uid v="42"/><comptype v="2"/></compOutput>
            <compOutput><uid v="43"/><comptype v="1"/></compOutput>
          </compOutputs>
          <compImplementation><compInstance><path v="pkg:///Source?dependency=500"/><parameters/>
            <outputBridgings>
              <outputBridging><uid v="41"/><identifier v="out"/></outputBridging>
              <outputBridging><uid v="42"/><identifier v="alpha"/></outputBridging>
              <outputBridging><uid v="43"/><identifier v="gone"/></outputBridging>
            </outputBridgings>
          </compInstance></compImplementation>
        </compNode>
        <compNode>
          <uid v="5"/>
          <connections><connection><identifier v="img"/><connRef v="1"/><connRefOutput v="11"/></connection></connections>
          <compOutputs><compOutput><uid v="51"/><comptype v="1"/></compOutput></compOutputs>
          <compImplementation><compInstance><path v="pkg:///Later?dependency=600"/><parameters/>
            <outputBridgings><outputBridging><uid v="51"/><identifier v="result"/></outputBridging></outputBridgings>
          </compInstance></compImplementation>
        </compNode>
        <compNode>
          <uid v="6"/>
          <compImplementation><compOutputBridge><output v="70"/></compOutputBridge></compImplementation>
        </compNode>
        <compNode>
          <uid v="7"/>
          <compOutputs><compOutput><uid v="71"/><comptype v="1"/></compOutput></compOutputs>
          <compImplementation><compFilter><filter v="blend"/><parameters>
            <parameter><name v="opacitymult"/>)" COMPOSITING_READER("701", "$physicalsize") R"(</parameter>
          </parameters></compFilter></compImplementation>
        </compNode>
        <compNode>
          <uid v="8"/>
          <compOutputs><compOutput><uid v="81"/><comptype v="1"/></compOutput></compOutputs>
          <compImplementation><compFilter><filter v="blend"/><parameters>
            <parameter><name v="opacitymult"/>)" COMPOSITING_READER("801", "amount") R"(</parameter>
          </parameters></compFilter></compImplementation>
        </compNode>
        <compNode>
          <uid v="9"/>
          <compOutputs><compOutput><uid v="91"/><comptype v="1"/></compOutput></compOutputs>
          <compImplementation><compFilter><filter v="levels"/><parameters/></compFilter></compImplementation>
        </compNode>
      </compNodes>
      <baseParameters/>
      <root><rootOutputs><rootOutput><output v="70"/><format v="0"/><usertag v=""/></rootOutput></rootOutputs></root>
    </graph>
  </content>
</package>
)";

// The uid is the number the package is registered under, unrelated to the uid elements inside the
// XML. A failed read is recorded as a test failure and returned as null, leaving the caller to
// decide whether to stop.
Ptv::MVXData::Content::Package* CompositingFixture::load(const char* text, const QString& name, std::uint32_t uid)
{
    const QUrl url = IoTest::writePackageFile(services.folder.path(), name, QByteArray(text));
    Ptv::MVXDataControl::PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    Ptv::MVXData::Content::Package* package =
        reader.read(url, report, nullptr, {}, nullptr, nullptr, Ptv::MVXDataControl::PackageReader::NoBackup);
    // EXPECT rather than ASSERT, since ASSERT macros return without a value and do not compile in
    // a function that returns a pointer. The report text is built only on failure.
    EXPECT_NE(package, nullptr) << report->toString(2).toStdString();
    if (package)
        services.packages->registerPackages({PackagesListFixture::Services::record(package, uid, url.toLocalFile())});
    return package;
}

// The lib package goes first, so uid 500 is already registered when main, whose node 4 refers to
// it, is read. The null checks must come before firstGraph, which dereferences its argument.
void CompositingFixture::SetUp()
{
    lib = load(compositingLibText, QStringLiteral("lib.mvx"), 500);
    main = load(compositingMainText, QStringLiteral("main.mvx"), 700);
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(main, nullptr);
    source = firstGraph(lib);
    graph = firstGraph(main);
    ASSERT_NE(graph, nullptr);
    // Drops whatever loading recorded, so a test sees only entries added after set-up.
    services.executed.clear();
}

// Registers the package that node 5 refers to as dependency 600. Entries a test has collected in
// executed before this call are lost as well.
void CompositingFixture::loadLater()
{
    load(compositingLaterText, QStringLiteral("later.mvx"), 600);
    services.executed.clear();
}

// Content items of other kinds are skipped by the dynamic_cast. The result is null when the
// package holds no graph; the package itself must not be null.
Graph* CompositingFixture::firstGraph(Ptv::MVXData::Content::Package* package)
{
    for (Ptv::Data::BaseObject* item : package->content) {
        if (auto* found = dynamic_cast<Graph*>(item))
            return found;
    }
    return nullptr;
}

// A null argument selects the main graph; pass source to get the controller for the lib graph.
CompGraphController* CompositingFixture::controller(Graph* which) const
{
    return CompGraphController::fromGraphBox(CompGraphController::GraphBox(which ? which : graph));
}

// Searches the main graph only.
Ptv::MVXDataControl::NodeController* CompositingFixture::node(std::uint32_t uid) const
{
    return controller()->findNodeController(uid);
}

// Reads the data directly instead of going through a controller. Only node uids are compared, not
// output uids: 4 finds the instance of Source, while 41 gives null.
CompNode* CompositingFixture::nodeData(std::uint32_t uid) const
{
    for (Ptv::Data::BaseObject* child : graph->compNodes) {
        // The cast is unchecked and relies on compNodes holding nothing but CompNode objects.
        auto* data = static_cast<CompNode*>(child);
        if (data->uid.value() == uid)
            return data;
    }
    return nullptr;
}

// Serialises the graph as it stands at the time of the call, so two results can be compared to see
// whether an edit changed it. Null again means the main graph.
QString CompositingFixture::graphXml(Graph* which) const
{
    QString text;
    Ptv::Data::XmlDataWriter writer(&text);
    writer.writeDocument(which ? which : graph);
    return text;
}

} // namespace CompositingTest
