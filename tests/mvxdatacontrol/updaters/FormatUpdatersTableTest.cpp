// One table over every format updater class: identity (versions, flags,
// format version, texts, applicability), progress, write-back, report lines
// and failures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "UpdaterTestSupport.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater11000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater14547FixAliasedUrl.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater15284ChangeUrls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17091ChangeResourcesType.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17134fixpkgurls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater19817vf6.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20104.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20174.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20175.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20176.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20177.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20178.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20179.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201710.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201801.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201802.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201803.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201804.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201805MDL14FresnelLayer.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201806MDL14AnnoUsage.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201901.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201902.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201903.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201904.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202001.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202002.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202003MDLSDK20200000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202004.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202005MDLSDK20200000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202101.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202102MDLPtvMaterials.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202103.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202104.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202105.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202201.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202202IraySdk.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202203StructureOutputNode.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202204MDLOutput.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202301.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202302RemoveStructureGraphs.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202401MoveBackComment.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202501.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Msg;
using Ptv::Core::Extensions::DataVersion;

namespace {

// Groups the updaters by what the tests can observe. The three Frame kinds parse the XML and
// report progress; FrameA writes back even when nothing changed, while FrameB and FrameC write
// only after a change. FrameC differs from the other two in the spelling of its parse error.
// VersionOnly leaves the device alone and just reports progress 1. Bytes edits the raw text
// without parsing it and reports no progress. A wrong kind in a row makes NothingToChange or
// MalformedXml fail.
enum class UpdaterKind { FrameA, FrameB, FrameC, VersionOnly, Bytes };

// Expected identity and behaviour of one updater class, with a sample it changes. Rows are filled
// by position, so a new field must go at the end with a default value, as the last two do, or
// every row has to be edited.
struct UpdaterCase
{
    // Becomes the last part of the test name, so it must be unique in the table and made of
    // letters, digits and underscores, or GoogleTest rejects it.
    const char* name;
    // A factory rather than an object: rows are copied into the vector and into GoogleTest's
    // parameters, which a unique_ptr would forbid. It also gives each test its own updater.
    std::function<std::unique_ptr<MVXFormatUpdater>()> make;
    // Last part of the version the updater must return, as in 1.1.0.20104 for 20104.
    quint32 build;
    quint32 minimal;
    // The value flags() must return. Every factory passes quint8(0) to the constructor, so the 1,
    // 2 and 3 in some rows have to come from the classes themselves.
    quint8 flags;
    // True when formatVersion() must equal the updater's own version, false when it must be a
    // default DataVersion. It is false for the older rows, such as 17134 and 20174, and true for
    // every row from 20175 on.
    bool formatVersion;
    QString title;
    QString description;
    // Selects the expectations for progress, write-back and errors in the tests below.
    UpdaterKind kind;
    /// A package text the updater changes, and the first line it then
    /// reports ("<type> <text>"; empty for none).
    QByteArray changed;
    // The leading number is the message type and the rest is its text. In "0 1 resources updated"
    // the type is 0 and the text starts with the count 1. When the sample is not empty, an empty
    // string here means that the change must leave no line at all.
    QString firstLine;
    /// Progress values beyond 0, 0.2 and 1 (17091, 17134).
    bool extraProgress = false;
    /// Rewrites every package, even one that needs nothing (202101 renames
    /// below "package", which every package has).
    bool rewritesEveryPackage = false;
};

// Factory for the classes whose constructor takes just a version and a quint8. The two that need
// more, 11000 with its minimal version and tables and 15284 with its rules, have their own lambdas
// in the table.
template <typename T>
std::function<std::unique_ptr<MVXFormatUpdater>()> plainUpdater(quint32 build)
{
    // Captures build by value, because the lambda outlives this call and runs later, in SetUp.
    return [build] { return std::make_unique<T>(DataVersion(1, 1, 0, build), quint8(0)); };
}

// Sample value of the 'scene' option in the old binary form, which 20175 turns into readable
// options. The stream holds a bare QVariantMap, without the type header that a QVariant would put
// in front; tableQfxSettings has that header, so the two helpers are not interchangeable.
QByteArray tableSceneMap()
{
    return legacyBase64([](QDataStream& out) {
        QVariantMap map;
        // One entry is enough, as the row expects one generated 'scene' option. The whole path,
        // slashes included, is a single key of a flat map.
        map.insert(QStringLiteral("database/scene/entities/0/components/camera/fov"), 45.0);
        out << map;
    });
}

// Sample value of the 'qfxExporter' option that 20176 converts.
QByteArray tableQfxSettings()
{
    return legacyBase64([](QDataStream& out) {
        QVariantMap map;
        // Stored as a QUrl, not as a string, so the stream carries the url type inside the map.
        map.insert(QStringLiteral("fileName"), QUrl(QStringLiteral("file:///work/out.qfx")));
        // Wrapped in a QVariant, so the type header is written before the map. Streaming the map
        // alone would give different bytes.
        out << QVariant(map);
    });
}

// Sample value of 'export/dialogState' for 201803. It is a plain sequence of four values without
// names or type headers, so the reader can tell them apart only by order and width.
QByteArray tableDialogState()
{
    return legacyBase64([](QDataStream& out) {
        // The qint32 casts fix the width at four bytes each, since QDataStream writes an integer
        // by the size of its type. Reordering or retyping a value shifts all that follow it.
        out << qint32(1) << QStringLiteral("C:/out") << QStringLiteral("$(graph)") << qint32(8);
    });
}

// The byte 0x1F as a value of its own. Written inside a literal before a letter such as b, the
// escape would run on, because \x takes every hex digit that follows and "\x1fb" is one character,
// not two. The explicit length 1 leaves out the terminating zero.
const QByteArray tableUnitSeparator("\x1f", 1);

// The table itself, with one row for each of the 42 format updaters in the order of their
// versions. Each sample is a small package with just the elements its updater looks for, so the
// first report line can be predicted. A new updater needs a row here and one in the table of the
// registration test.
std::vector<UpdaterCase> updaterCases()
{

    // Rows without a sample are 19817, 201801, 202301 and 202501, which only raise the version,
    // and 20174. The samples of 15284, 20104 and 20178 do change the text but are expected to
    // report nothing.
    return {
        {"MVXFormatUpdater11000",
         [] {
             // Takes the minimal version as an extra argument, which is why plainUpdater cannot
             // build it.
             auto updater = std::make_unique<MVXFormatUpdater11000>(DataVersion(1, 1, 0, 11000),
                                                                    DataVersion(1, 1, 0, 7049), quint8(0));
             // The first table names the url that the sample below depends on, so that dependency
             // is removed and reported. The second table stays empty.
             updater->setTables({{QStringLiteral("mvx://combined.mvx")}, {}});
             return updater;
         },
         11000, 7049, 0, false, "Texture Exporter", "Export Vessium 3D Fablon file to image file", UpdaterKind::FrameA,
         oldPackage("  <dependencies><dependency><filename v=\"mvx://combined.mvx\"/><uid v=\"1\"/></dependency>"
                    "</dependencies>"),
         "0 Remove deprecated dependency: \"mvx://combined.mvx\""},
        {"MVXFormatUpdater14547FixAliasedUrl", plainUpdater<MVXFormatUpdater14547FixAliasedUrl>(14547), 14547, 0, 3,
         false, "Aliased URl format Fix", "Fix wrong formated aliased url", UpdaterKind::FrameB,
         oldPackage("  <dependencies><dependency><filename v=\"lib:/a.mvx\"/></dependency></dependencies>"),
         "2 Fix: lib:/a.mvx to lib://a.mvx"},
        {"MVXFormatUpdater15284ChangeUrls",
         [] {
             auto updater = std::make_unique<MVXFormatUpdater15284ChangeUrls>(DataVersion(1, 1, 0, 15284), quint8(0));
             updater->setRules({{{QStringLiteral("mvx://old.mvx"), QStringLiteral("mvx://new.mvx"),
                                  FormatUpdaterDom::ValueReplacement::Exact}},
                                {}});
             return updater;
         },
         15284, 0, 3, false, "Aliased URl format Fix", "Fix wrong formated aliased url", UpdaterKind::FrameB,
         oldPackage("  <dependencies><dependency><filename v=\"mvx://old.mvx\"/></dependency></dependencies>"), ""},
        {"MVXFormatUpdater17091ChangeResourcesType", plainUpdater<MVXFormatUpdater17091ChangeResourcesType>(17091),
         17091, 0, 2, false, "Change resources type", "Use a string to serialize a resource type", UpdaterKind::FrameB,
         oldContentPackage("<resource><type v=\"3\"/></resource>"), "0 1 resources updated", true},
        {"MVXFormatUpdater17134fixpkgurls", plainUpdater<MVXFormatUpdater17134fixpkgurls>(17134), 17134, 0, 2, false,
         "Fix data urls", "Remove the hostname in internal Url", UpdaterKind::FrameB,
         oldContentPackage("<graph><x v=\"pkg://a\"/></graph>"), "0 pkg:///a updated", true},
        {"MVXFormatUpdater19817vf6",
         plainUpdater<MVXFormatUpdater19817vf6>(19817),
         19817,
         0,
         0,
         true,
         "Update for Vessium Fablon 6",
         "Update mvx format to support new features from Vessium Fablon 6",
         UpdaterKind::VersionOnly,
         {},
         ""},
        {"MVXFormatUpdater20104", plainUpdater<MVXFormatUpdater20104>(20104), 20104, 0, 1, true,
         "Font Data XML compatibility", "Replace forbidden character 'Unit Separator' (0x1F) by '|' for fontdata",
         UpdaterKind::Bytes, oldContentPackage("<font v=\"a" + tableUnitSeparator + "b\"/>"), ""},
        {"MVXFormatUpdater20174",
         plainUpdater<MVXFormatUpdater20174>(20174),
         20174,
         0,
         0,
         false,
         "Fix Material program url of the Mesh resource for VF 2017.1",
         "Fix Material program url of the Mesh resource for VF 2017.1",
         UpdaterKind::FrameB,
         {},
         ""},
        {"MVXFormatUpdater20175", plainUpdater<MVXFormatUpdater20175>(20175), 20175, 0, 0, true,
         "Change format of options stored on scene resources for baking and 3DView",
         "Convert 'scene' option from binary format to human readable format and prefix all baking options by "
         "'baking/'",
         UpdaterKind::FrameB,
         oldContentPackage("<resource><options><option><name v=\"scene\"/><value v=\"" + tableSceneMap()
                           + "\"/></option></options></resource>"),
         "1 1 'scene' options have been generated"},
        {"MVXFormatUpdater20176", plainUpdater<MVXFormatUpdater20176>(20176), 20176, 0, 0, true,
         "Change format of options stored on graph for the QFX exporter",
         "Convert 'qfxExporter' option from binary format to 'qfx' option as human readable format",
         UpdaterKind::FrameB,
         oldContentPackage("<graph><options><option><name v=\"qfxExporter\"/><value v=\"" + tableQfxSettings()
                           + "\"/></option></options></graph>"),
         "1 1 'qfx' options have been generated"},
        {"MVXFormatUpdater20177", plainUpdater<MVXFormatUpdater20177>(20177), 20177, 0, 0, true,
         "Simplify the XML representation of various values",
         "Remove one level of XML hierarchy to store some values, such as connections descriptions, parameter "
         "values, and many others",
         UpdaterKind::FrameC, oldContentPackage("<graph><connRef><value v=\"5\"/></connRef></graph>"),
         "1 1 member value have been modified"},
        {"MVXFormatUpdater20178", plainUpdater<MVXFormatUpdater20178>(20178), 20178, 0, 0, true,
         "Remove some unused members in 'package' and 'graph'.",
         "Remove unused <content/> member in <graph>; and <packageType>, <plateform>, <author> and "
         "<configurations> in <package>",
         UpdaterKind::FrameC, oldPackage("  <author v=\"someone\"/>"), ""},
        {"MVXFormatUpdater20179", plainUpdater<MVXFormatUpdater20179>(20179), 20179, 0, 0, true,
         "Set 'pixelratio' property to absolute 'Stretch' on all graphs.",
         "Set 'pixelratio' property to absolute 'Stretch' on all graphs.", UpdaterKind::FrameB,
         oldContentPackage("<graph><baseParameters/></graph>"), "1 1 graphs have been modified"},
        {"MVXFormatUpdater201710", plainUpdater<MVXFormatUpdater201710>(201710), 201710, 0, 0, true,
         "Fix some typos for attributes and connections", "Fix typo 'physicaSize', 'connexion' and 'connexions'",
         UpdaterKind::FrameC, oldContentPackage("<graph><connexions/></graph>"), "1 1 member value have been modified"},
        {"MVXFormatUpdater201801",
         plainUpdater<MVXFormatUpdater201801>(201801),
         201801,
         0,
         2,
         true,
         "New format version for VF 2018.1",
         "New format version for VF 2018.1",
         UpdaterKind::VersionOnly,
         {},
         ""},
        {"MVXFormatUpdater201802", plainUpdater<MVXFormatUpdater201802>(201802), 201802, 0, 0, true,
         "Transform scene resources into resourceScene objects",
         "Resources of type \"scene\" are now stored in resourceScene elements", UpdaterKind::FrameC,
         oldContentPackage("<resource><type v=\"scene\"/></resource>"), "1 1 scene resources have been modified"},
        {"MVXFormatUpdater201803", plainUpdater<MVXFormatUpdater201803>(201803), 201803, 0, 0, true,
         "Change the format of export options stored on graphs",
         "The export options are now stored in a human-readable format.", UpdaterKind::FrameC,
         oldContentPackage("<graph><options><option><name v=\"export/dialogState\"/><value v=\"" + tableDialogState()
                           + "\"/></option></options></graph>"),
         "1 The export options have been changed successfully"},
        {"MVXFormatUpdater201804", plainUpdater<MVXFormatUpdater201804>(201804), 201804, 0, 0, true,
         "Move some 'options' into a hierarchical structure 'tree'.",
         "Replace the 'options' member of 'resource', 'resourceScene', 'mdlgraph' and 'optionsByUrlMapEntry' by "
         "'tree'",
         UpdaterKind::FrameC, oldContentPackage("<resource><options/></resource>"),
         "1 The export options have been changed successfully"},
        {"MVXFormatUpdater201805MDL14FresnelLayer", plainUpdater<MVXFormatUpdater201805MDL14FresnelLayer>(201805),
         201805, 0, 0, true, "Migrate `df::fresnel_layer` from MDL 1.3 to MDL 1.4 equivalent.",
         "Migrate `mdl::df::fresnel_layer(color,float,bsdf,bsdf,float3)` (MDL 1.3) -> "
         "`mdl::df::color_fresnel_layer(color,color,bsdf,bsdf,float3)` (MDL 1.4).",
         UpdaterKind::FrameC,
         oldContentPackage("<mdl_node><mdl_node_implementation><mdl_node_implementation_mdl_instance><mdl_path "
                           "v=\"mdl::df::fresnel_layer(color,float,bsdf,bsdf,float3)\"/><mdl_operands/>"
                           "</mdl_node_implementation_mdl_instance></mdl_node_implementation></mdl_node>"),
         "1 fresnel_layer$1.3 successfully migrated"},
        {"MVXFormatUpdater201806MDL14AnnoUsage", plainUpdater<MVXFormatUpdater201806MDL14AnnoUsage>(201806), 201806, 0,
         0, true,
         "Migrate `mdl::ptv::base::annotations::sampler_usage` from Pentavo specific annotations to MDL 1.4 standard "
         "one.",
         "Migrate `mdl::ptv::base::annotations::sampler_usage(string,string)` < MDL 1.4 -> `mdl::anno::usage(string)` "
         "(MDL 1.4).",
         UpdaterKind::FrameC,
         oldContentPackage("<mdl_annotation><mdl_path v=\"mdl::ptv::base::annotations::sampler_usage(string,string)\"/>"
                           "<mdl_operands><o><name v=\"name\"/></o><o><name v=\"label\"/></o></mdl_operands>"
                           "</mdl_annotation>"),
         "1 The export options have been changed successfully"},
        {"MVXFormatUpdater201901", plainUpdater<MVXFormatUpdater201901>(201901), 201901, 0, 0, true,
         "Baking property names update.", "Changes old baking property names into a more coherent naming convention.",
         UpdaterKind::FrameC,
         oldContentPackage("<tree><treelist><name v=\"imagemeshconverter\"/><tree><treestr><name v=\"id\"/>"
                           "<value v=\"MaxDepth\"/></treestr></tree></treelist></tree>"),
         "1 The export options have been changed successfully"},
        {"MVXFormatUpdater201902", plainUpdater<MVXFormatUpdater201902>(201902), 201902, 0, 0, true,
         "Support numeric input nodes.",
         "Add a new boolean attribute 'isConnectable' on 'paraminput' to indicate whether it's a tweak or an input "
         "node.",
         UpdaterKind::FrameC,
         oldContentPackage("<graph><paraminputs><paraminput><type v=\"1\"/></paraminput></paraminputs></graph>"),
         "1 The export options have been changed successfully"},
        {"MVXFormatUpdater201903", plainUpdater<MVXFormatUpdater201903>(201903), 201903, 0, 0, true,
         "Replace SplitPoints by Dot Nodes.", "Replace SplitPoints by Dot Nodes.", UpdaterKind::FrameC,
         oldContentPackage("<graph><compNodes><compNode><uid v=\"1\"/></compNode><compNode><uid v=\"2\"/><connections>"
                           "<connection><identifier v=\"input\"/><connRef v=\"1\"/><splitpoints><splitpoint>"
                           "<scenepos v=\"1 2 0\"/></splitpoint></splitpoints></connection></connections></compNode>"
                           "</compNodes></graph>"),
         "1 The document has been successfully updated."},
        {"MVXFormatUpdater201904", plainUpdater<MVXFormatUpdater201904>(201904), 201904, 0, 0, true,
         "Replace MDL array constants using connections with array constructor.",
         "Replace MDL array constants using connections with array constructor.", UpdaterKind::FrameC,
         oldContentPackage("<nodes><mdl_node><uid v=\"1\"/><connections/><mdl_node_implementation>"
                           "<mdl_node_implementation_constant><mdl_operands><mdloperandarray/></mdl_operands>"
                           "</mdl_node_implementation_constant></mdl_node_implementation></mdl_node></nodes>"),
         "1 array constant successfully migrated to array constructor"},
        {"MVXFormatUpdater202001", plainUpdater<MVXFormatUpdater202001>(202001), 202001, 0, 0, true,
         "Update the data format of the Scene Resource.", "Update the data format of the Scene Resource.",
         UpdaterKind::FrameC, oldContentPackage("<resourceScene><database v=\"1\"/></resourceScene>"),
         "1 The scene resources have been updated successfully"},
        {"MVXFormatUpdater202002", plainUpdater<MVXFormatUpdater202002>(202002), 202002, 0, 0, true,
         "Support default color for image inputs.",
         "Add a 'defaultValue' element with a 'constantValueFloat1/4' attribute on color or grayscale 'paraminput'",
         UpdaterKind::FrameC, oldContentPackage("<paraminput><type v=\"2\"/></paraminput>"),
         "1 Default values have been added to the image inputs"},
        {"MVXFormatUpdater202003MDLSDK20200000", plainUpdater<MVXFormatUpdater202003MDLSDK20200000>(202003), 202003, 0,
         0, true, "Upgrade function definition to comply with MDL SDK 2020.0.0",
         "Upgrade function definition to comply with MDL SDK 2020.0.0", UpdaterKind::FrameC,
         oldContentPackage("<mdl_node_implementation_mdl_instance><mdl_path v=\"mdl::operator?(bool,float3,float3)\"/>"
                           "</mdl_node_implementation_mdl_instance>"),
         "1 successfully migrated"},
        {"MVXFormatUpdater202004", plainUpdater<MVXFormatUpdater202004>(202004), 202004, 0, 0, true,
         "Remove separate alpha gradient arrays.", "Remove unsupported 'gradientalpha' arrays from 'gradient' nodes",
         UpdaterKind::FrameC,
         oldContentPackage("<compFilter><filter v=\"gradient\"/><paramsArrays><paramsArray><name v=\"gradientalpha\"/>"
                           "</paramsArray></paramsArrays></compFilter>"),
         "1 The gradient nodes have been updated successfully"},
        {"MVXFormatUpdater202005MDLSDK20200000", plainUpdater<MVXFormatUpdater202005MDLSDK20200000>(202005), 202005, 0,
         0, true, "Upgrade function definition to comply with MDL SDK 2020.0.0 (Part 2)",
         "Upgrade function definition to comply with MDL SDK 2020.0.0 (Part 2)", UpdaterKind::FrameC,
         oldContentPackage("<mdl_node_implementation_mdl_instance><mdl_path v=\"mdl::int2(int,int).y(int2)\"/>"
                           "</mdl_node_implementation_mdl_instance>"),
         "1 successfully migrated"},
        {"MVXFormatUpdater202101", plainUpdater<MVXFormatUpdater202101>(202101), 202101, 0, 0, true,
         "Rename metadata `tree` to `metadata`.",
         "Change the tag name from `tree` to `metadata` for metadata on `package`, `graph`, `paraminput` and "
         "`graphoutput`",
         UpdaterKind::FrameC, oldContentPackage("<graph><tree/></graph>"), "1 The metadata have been renamed successfully",
         false, true},
        {"MVXFormatUpdater202102MDLPtvMaterials", plainUpdater<MVXFormatUpdater202102MDLPtvMaterials>(202102), 202102,
         0, 0, true, "Migrate MDL Ptv materials path to ::ptv::materials::fablon::*.",
         "Consolidate all Vessium products MDL shaders by namespace Vessium Fablon ones inside "
         "::ptv::materials::fablon modules.",
         UpdaterKind::FrameC, oldContentPackage("<mdl_path v=\"mdl::ptv::materials::blinn::blinn\"/>"),
         "1 The MDL material paths have been migrated successfully"},
        {"MVXFormatUpdater202103", plainUpdater<MVXFormatUpdater202103>(202103), 202103, 0, 0, true,
         "Set input nodes parameters as relative to parent.",
         "Add the relativeTo attribute to parameters of input nodes that don't have it yet.", UpdaterKind::FrameC,
         oldContentPackage("<compInputBridge><parameters/></compInputBridge>"),
         "1 Input nodes have been updated successfully"},
        {"MVXFormatUpdater202104", plainUpdater<MVXFormatUpdater202104>(202104), 202104, 0, 0, true,
         "Rename model graph node",
         "Change structure node tag from `mdl_node_implementation_structure_instance` to "
         "`mdl_node_implementation_mdl_instance`",
         UpdaterKind::FrameC, oldContentPackage("<mdl_node_implementation_structure_instance/>"),
         "1 The model graph nodes have been renamed successfully"},
        {"MVXFormatUpdater202105", plainUpdater<MVXFormatUpdater202105>(202105), 202105, 0, 0, true,
         "Add `outputBridgings` on Model graph nodes, and make naming consistent in MDL",
         "Change `output_bridging` to `outputBridging` and `output_bridgings` to `outputBridgings` in "
         "`mdl_node_implementation_mvx_instance`.\nAdd `outputBridgings` on `mdl_node_implementation_mdl_instance`",
         UpdaterKind::FrameC, oldContentPackage("<output_bridgings/>"),
         "1 The Vessium model graph has been updated successfully"},
        {"MVXFormatUpdater202201", plainUpdater<MVXFormatUpdater202201>(202201), 202201, 0, 0, true,
         "Change the type of ranges.",
         "Change the type used to store the ranges of the exposed constant node in the Vessium Model graphs.",
         UpdaterKind::FrameC,
         oldContentPackage("<mdl_graph><mdl_graph_implementation><structure_graph_implementation/>"
                           "</mdl_graph_implementation><inputs><mdl_input><mdl_annotations><mdl_annotation><mdl_path "
                           "v=\"hard_range\"/><mdl_operands><mdloperandvalue><type v=\"list[2]\"/><value "
                           "v=\"list[2](float(0),float(1))\"/></mdloperandvalue></mdl_operands></mdl_annotation>"
                           "</mdl_annotations></mdl_input></inputs></mdl_graph>"),
         "1 The Vessium model graph has been updated successfully"},
        {"MVXFormatUpdater202202IraySdk", plainUpdater<MVXFormatUpdater202202IraySdk>(202202), 202202, 0, 0, true,
         "Upgrade function definition to comply with MDL SDK 2021.1.",
         "Upgrade function definition to comply with MDL SDK 2021.1.", UpdaterKind::FrameC,
         oldContentPackage("<mdl_path v=\"mdl::std::tint(color,edf)\"/>"), "1 successfully migrated"},
        {"MVXFormatUpdater202203StructureOutputNode", plainUpdater<MVXFormatUpdater202203StructureOutputNode>(202203),
         202203, 0, 0, true, "Add new Output node.",
         "Add a new node of type Structure::NodeOutputSceneTree atfer the current root node of a Vessium model graph.",
         UpdaterKind::FrameC,
         oldContentPackage("<mdl_graph><mdl_graph_implementation><structure_graph_implementation/>"
                           "</mdl_graph_implementation><root_node_uid v=\"7\"/><nodes><mdl_node><uid v=\"7\"/>"
                           "<mdl_node_implementation><mdl_node_implementation_mdl_instance><outputBridgings>"
                           "<outputBridging><uid v=\"9\"/></outputBridging></outputBridgings>"
                           "</mdl_node_implementation_mdl_instance></mdl_node_implementation></mdl_node></nodes>"
                           "</mdl_graph>"),
         "1 The Vessium model graph has been updated successfully"},
        {"MVXFormatUpdater202204MDLOutput", plainUpdater<MVXFormatUpdater202204MDLOutput>(202204), 202204, 0, 0, true,
         "Update input and output specifications in MDL graphs",
         "Replace the root node uid <root_node_uid> by a <mdl_output>, and adds the matching <outputBridgings> in "
         "<mdl_node_implementation_mdl_graph_instance>.\nAlso copy the inputs name from the exposed constant node to "
         "the matching <mdlinput>.",
         UpdaterKind::FrameC,
         oldContentPackage("<mdl_graph><root_node_uid v=\"7\"/><nodes><mdl_node><uid v=\"7\"/></mdl_node></nodes>"
                           "</mdl_graph>"),
         "1 The MDL graph has been updated successfully"},
        {"MVXFormatUpdater202301",
         plainUpdater<MVXFormatUpdater202301>(202301),
         202301,
         0,
         0,
         true,
         "Support new engine v9 data.",
         "Increase the format number to prevent packages from being opened with older versions, as they can contain "
         "new data relative to the engine v9.",
         UpdaterKind::VersionOnly,
         {},
         ""},
        {"MVXFormatUpdater202302RemoveStructureGraphs",
         plainUpdater<MVXFormatUpdater202302RemoveStructureGraphs>(202302), 202302, 0, 0, true,
         "Remove all the Vessium model graphs",
         "Will remove all the Vessium model graphs in the file and the featureVersions option related to 'structure'",
         UpdaterKind::FrameC,
         oldContentPackage("<mdl_graph><identifier v=\"m\"/><mdl_graph_implementation><structure_graph_implementation/>"
                           "</mdl_graph_implementation></mdl_graph>"),
         "3 WARNING: The following Vessium model graphs have been removed:"},
        {"MVXFormatUpdater202401MoveBackComment", plainUpdater<MVXFormatUpdater202401MoveBackComment>(202401), 202401,
         0, 0, true, "Fix comments positions.",
         "Move every comments to compensate the position shift introduced by the new way to paint them in the graph.",
         UpdaterKind::FrameC,
         oldContentPackage("<GUIObject><type v=\"COMMENT\"/><GUILayout><gpos v=\"1 2 0\"/></GUILayout></GUIObject>"),
         "1 Comment positions have been updated successfully."},
        {"MVXFormatUpdater202501",
         plainUpdater<MVXFormatUpdater202501>(202501),
         202501,
         0,
         0,
         true,
         "Update to version 15.0.",
         "Bakers settings are updated when resaved.",
         UpdaterKind::VersionOnly,
         {},
         ""},
    };
}

// Runs each TEST_P below once per row. The fixture is built anew for every test, so no updater
// state passes from one test to the next, though a test may run its updater more than once.
class FormatUpdaters : public testing::TestWithParam<UpdaterCase>
{
protected:
    void SetUp() override { updater = GetParam().make(); }

    // True for the kinds that parse and write XML. Checks on indentation and parse errors make
    // sense for these alone.
    bool isFrame() const
    {
        const UpdaterKind kind = GetParam().kind;
        return kind == UpdaterKind::FrameA || kind == UpdaterKind::FrameB || kind == UpdaterKind::FrameC;
    }

    std::unique_ptr<MVXFormatUpdater> updater;
    // As a member it is constructed before SetUp makes the updater and lasts for the whole test,
    // through each run of that updater.
    FixedUids uids;
};

/// An importer of another kind of file.
class OtherImporter : public QObject, public IVessiumDataImporter
{
public:
    // This answer and acceptsUrl say yes to everything, so an updater that refuses this importer
    // must do so on other grounds.
    bool supportsVersion(const DataVersion*) const override { return true; }
    bool acceptsUrl(const QUrl&) const override { return true; }
    QIODevice* createDevice(const QUrl&) const override { return nullptr; }
    // Outside the 1.1.0 line of versions used for packages in these tests.
    DataVersion version() const override { return DataVersion(3, 0, 0, 0); }
    Ptv::MVXData::Content::Package* importPackage(QIODevice*, const QSharedPointer<Msg>&,
                                                  Ptv::Core::ProgressCB*) const override
    {
        return nullptr;
    }
};

/// A buffer whose writes fail.
class UnwritableBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;

protected:
    // QIODevice::write ends up here, so every write reports an error. Reading and seeking are
    // inherited unchanged, which lets an updater take in the package and fail only when it writes
    // the result back.
    qint64 writeData(const char*, qint64) override { return -1; }
};

// A minimal package with an identifier, its two versions and an empty content, with nothing for
// the updaters to change except 202101. Its versions are 1.1.0.7049, the lowest that 11000
// accepts.
const QByteArray tableUnchangedPackage = oldPackage("  <content/>", "1.1.0.7049");

} // namespace

// Checks what an updater says about itself, without running it. The importer checks at the end
// decide for which kinds of file it may be used.
TEST_P(FormatUpdaters, IdentityAndApplicability)
{
    const UpdaterCase& row = GetParam();
    const DataVersion version(1, 1, 0, row.build);
    EXPECT_EQ(updater->version(), version);
    // A 0 in the row must become DataVersion(), as DataVersion(1, 1, 0, 0) would be a different
    // expectation.
    EXPECT_EQ(updater->minimalVersion(), row.minimal ? DataVersion(1, 1, 0, row.minimal) : DataVersion());
    EXPECT_EQ(updater->formatVersion(), row.formatVersion ? version : DataVersion());
    EXPECT_EQ(updater->flags(), row.flags);
    EXPECT_EQ(updater->title(), row.title);
    EXPECT_EQ(updater->description(), row.description);

    MVXImporter packageFiles;
    OtherImporter other;
    EXPECT_TRUE(updater->isApplicable(&packageFiles));
    EXPECT_FALSE(updater->isApplicable(&other));
    // A missing importer has to give false, so the updater must test the pointer before it uses
    // it.
    EXPECT_FALSE(updater->isApplicable(nullptr));
}

// Runs every updater on a package that needs no update. Apart from the two exceptions, FrameA and
// the row that rewrites every package, the bytes must come back exactly as they went in, without
// even a change of indentation.
TEST_P(FormatUpdaters, NothingToChange)
{
    const UpdaterCase& row = GetParam();
    const UpdateOutcome result = runUpdater(*updater, tableUnchangedPackage);
    EXPECT_TRUE(result.ok);
    // For 202101 this package still counts as changed, so its success line appears here just as it
    // does for its own sample.
    if (row.rewritesEveryPackage) {
        EXPECT_EQ(reportLines(result.report), QStringList {row.firstLine});
    } else {
        EXPECT_TRUE(result.report->children().isEmpty()) << reportLines(result.report).join('\n').toStdString();
    }
    switch (row.kind) {
    case UpdaterKind::VersionOnly:
        // A single step straight to 1, as there is no parsing or writing to measure.
        EXPECT_EQ(result.progress, std::vector<float> {1.0f});
        EXPECT_EQ(result.text, tableUnchangedPackage);
        break;
    case UpdaterKind::Bytes:
        // Not even a final 1 is reported for this kind.
        EXPECT_TRUE(result.progress.empty());
        EXPECT_EQ(result.text, tableUnchangedPackage);
        break;
    case UpdaterKind::FrameA:
        // Written back whatever happened, with one-space indentation.
        EXPECT_EQ(result.progress, (std::vector<float> {0.0f, 0.2f, 1.0f}));
        // The text shows how the document is written: a declaration in single quotes, attributes
        // in double quotes, one space per level and a newline at the end. The input values are
        // kept, so this updater does not stamp its own version into the package.
        EXPECT_EQ(result.text,
                  QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<package>\n <identifier v=\"p\"/>\n"
                             " <formatVersion v=\"1.1.0.7049\"/>\n <updaterVersion v=\"1.1.0.7049\"/>\n"
                             " <content/>\n</package>\n"));
        break;
    case UpdaterKind::FrameB:
    case UpdaterKind::FrameC:
        // 17091 and 17134 report 0.75 between parsing and the end, and they do so even when they
        // find nothing to update. The vectors are compared whole, so an added, missing or repeated
        // step fails.
        EXPECT_EQ(result.progress,
                  row.extraProgress ? (std::vector<float> {0.0f, 0.2f, 0.75f, 1.0f})
                                    : (std::vector<float> {0.0f, 0.2f, 1.0f}));
        if (row.rewritesEveryPackage) {
            EXPECT_EQ(result.text, rewritten(tableUnchangedPackage));
        } else {
            // Compares the raw bytes, so an updater that parses and writes back an unchanged
            // document fails here.
            EXPECT_EQ(result.text, tableUnchangedPackage);
        }
        break;
    }
}

// Runs each updater on its own sample, then checks the text, the first report line and a second
// run without a report.
TEST_P(FormatUpdaters, AChangeIsWrittenWithOneSpaceIndentationAndReported)
{
    const UpdaterCase& row = GetParam();
    // Skips the four version steps and 20174, which have no sample in the table.
    if (row.changed.isEmpty()) {
        GTEST_SKIP() << "tested on its own";
    }
    const UpdateOutcome result = runUpdater(*updater, row.changed);
    EXPECT_TRUE(result.ok);
    // Guards the sample itself: a text that the updater does not recognise would come back
    // untouched, and a row that expects no report line would otherwise pass.
    EXPECT_NE(result.text, row.changed);
    // The byte update of 20104 is left out, since it replaces characters in place and does not lay
    // out the document again.
    if (isFrame()) {
        UpdaterDocument written;
        ASSERT_TRUE(written.setContent(result.text));
        // Parsing the result and writing it with an indent of one must give the same bytes. This
        // holds only if the updater used that layout itself, and it needs no expected text per
        // row.
        EXPECT_EQ(written.toByteArray(1), result.text);
        // A concrete check beside the round trip: the identifier stands one level below package,
        // on a line of its own and behind exactly one space.
        EXPECT_TRUE(result.text.contains("\n <identifier v=\"p\"/>\n"));
        // Only the end value matters here; NothingToChange checks the steps before it.
        EXPECT_EQ(result.progress.back(), 1.0f);
    }
    const QStringList reported = reportLines(result.report);
    // An empty firstLine demands an empty report, not just an empty first line.
    if (row.firstLine.isEmpty()) {
        EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
    } else {
        // value(0) gives an empty string for an empty list, so a missing report shows up as a
        // failed comparison instead of an access out of range. Later lines are not checked, which
        // leaves room for details such as the names that follow the warning of 202302.
        EXPECT_EQ(reported.value(0), row.firstLine) << reported.join('\n').toStdString();
    }

    // Without a report nothing is reported, and the text is the same.
    const UpdateOutcome quiet = runUpdater(*updater, row.changed, false);
    EXPECT_TRUE(quiet.ok);
    // Lengths are compared, not bytes, so values of equal width may differ between the two runs.
    EXPECT_EQ(quiet.text.size(), result.text.size());
}

// Feeds every updater a document that cannot be parsed. Those that parse must fail early, leave
// the device as it was and say where the error is.
TEST_P(FormatUpdaters, MalformedXml)
{
    const UpdaterCase& row = GetParam();
    const QByteArray broken = "<package>\n<content>\n</package>";
    const UpdateOutcome result = runUpdater(*updater, broken);
    // For these kinds broken XML is no error, so update must still succeed.
    if (!isFrame()) {
        // Neither a version step nor the byte update reads XML.
        EXPECT_TRUE(result.ok);
        return;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, broken);
    // Progress stops at the initial 0. The 0.2 step comes after parsing and must not be reported
    // when parsing fails.
    EXPECT_EQ(result.progress, std::vector<float> {0.0f});
    // Has to stop the test on failure, because the checks below read the first child.
    ASSERT_EQ(result.report->children().size(), 1);
    EXPECT_EQ(result.report->children().at(0)->type(), int(Msg::Error));
    // The two texts differ by one space: FrameA and FrameB put it before the colon, FrameC does
    // not. The comparison is exact, so the kind in the row decides which spelling passes.
    const QString expected = row.kind == UpdaterKind::FrameC
        ? QStringLiteral("Xml error (line=3, column=10):\nOpening and ending tag mismatch.")
        : QStringLiteral("Xml error (line=3, column=10) :\nOpening and ending tag mismatch.");
    EXPECT_EQ(result.report->children().at(0)->text(), expected);
}

// Gives each updater a device that can be read but not written, and checks the return value and
// whether the failure is reported.
TEST_P(FormatUpdaters, AFailedWriteFails)
{
    const UpdaterCase& row = GetParam();
    // Rows without a sample run on the unchanged package, so they still go through update but may
    // have nothing to write.
    const QByteArray input = row.changed.isEmpty() ? tableUnchangedPackage : row.changed;
    // A copy, since QBuffer works on a QByteArray it can modify and does not own. It is declared
    // before the buffer and so outlives it.
    QByteArray data = input;
    UnwritableBuffer buffer(&data);
    // ReadWrite keeps the data in place. Opening for both also means that a failure can come from
    // writeData alone, not from the open mode.
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    auto report = QSharedPointer<Msg>::create();
    // Passes no progress callback, so every updater must cope with a null one.
    const bool ok = updater->update(&buffer, report, nullptr);
    const QStringList reported = reportLines(report);
    switch (row.kind) {
    case UpdaterKind::VersionOnly:
        // A version step writes nothing, so a device that refuses writes cannot make it fail.
        EXPECT_TRUE(ok);
        break;
    case UpdaterKind::Bytes:
    // Needs no test for an empty sample, because 11000 writes back in any case and the row of
    // 20104 has one.
    case UpdaterKind::FrameA:
        // Nothing is said: the chain reports the failed updater.
        EXPECT_FALSE(ok);
        EXPECT_FALSE(reported.contains(QStringLiteral("4 Failed to set device content")));
        break;
    case UpdaterKind::FrameB:
    case UpdaterKind::FrameC:
        // Reached with an empty sample only by 20174. It finds nothing to change in the unchanged
        // package and does not write, so there is no failure to expect.
        if (row.changed.isEmpty())
            return;
        EXPECT_FALSE(ok);
        // Looks at the last line because the change is reported before the write is tried. For
        // 14547 the "Fix" line comes first and this one after it.
        EXPECT_EQ(reported.last(), QStringLiteral("4 Failed to set device content"));
        break;
    }
}

// Makes 42 rows times 5 tests, 210 in all. Naming them after the classes instead of an index keeps
// a failure readable and lets a filter pick one updater, for instance *MVXFormatUpdater20104.
INSTANTIATE_TEST_SUITE_P(Classes, FormatUpdaters, testing::ValuesIn(updaterCases()),
                         [](const testing::TestParamInfo<UpdaterCase>& info) { return std::string(info.param.name); });
