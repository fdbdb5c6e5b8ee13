// Format updaters 1.1.0.20177 to 1.1.0.201802 and 1.1.0.201902: small
// structural rewrites.
#include <gtest/gtest.h>

#include "UpdaterTestSupport.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20177.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20178.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20179.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201710.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201801.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201802.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201902.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Extensions::DataVersion;

TEST(MemberValues, ValuesMoveIntoTheirMember)
{
    // The name test is static and can be checked without a document. "value" must be refused
    // because it is the wrapper whose content moves up, not a member that receives it.
    EXPECT_TRUE(MVXFormatUpdater20177::isSimplifiedMember(QStringLiteral("connRefOutput")));
    EXPECT_TRUE(MVXFormatUpdater20177::isSimplifiedMember(QStringLiteral("constantValueFloat1")));
    EXPECT_TRUE(MVXFormatUpdater20177::isSimplifiedMember(QStringLiteral("primaryInput")));
    EXPECT_FALSE(MVXFormatUpdater20177::isSimplifiedMember(QStringLiteral("types")));
    EXPECT_FALSE(MVXFormatUpdater20177::isSimplifiedMember(QStringLiteral("value")));

    const MVXFormatUpdater20177 updater(DataVersion(1, 1, 0, 20177), 0);
    // Path loses its extra attribute and its other child, keeping just the moved value. The value
    // under type has no v, so type stays as it is, yet the format nested deeper in it is still
    // converted. For connRef the outer 5 wins, and the inner connRef with 6 disappears along with
    // the wrapper that held it.
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage("<graph><path extra=\"1\"><value v=\"a\"/><x/></path>"
                                       "<type><value/><node><format><value v=\"2\"/></format></node></type>"
                                       "<connRef><value v=\"5\"><connRef><value v=\"6\"/></connRef></value></connRef>"
                                       "</graph>"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text,
              rewritten(oldContentPackage("<graph><path v=\"a\"/><type><value/><node><format v=\"2\"/></node>"
                                          "</type><connRef v=\"5\"/></graph>")));
    // The three are path, format and the outer connRef. The inner connRef is discarded before it
    // could be counted.
    EXPECT_EQ(reportLines(result.report), QStringList {"1 3 member value have been modified"});
}

TEST(UnusedMembers, PackageMembersAndGraphContentGo)
{
    const MVXFormatUpdater20178 updater(DataVersion(1, 1, 0, 20178), 0);
    // Duplicates show that one element per name is removed, the first: author "a" goes and "b"
    // stays, and content 1 goes while content 2 stays. The graphs sit directly in the package, in
    // its content, in the content of a group, and under an element named other; the last one must
    // not be reached.
    const UpdateOutcome result = runUpdater(
        updater,
        oldPackage("  <packageType v=\"1\"/><plateform v=\"w\"/><author v=\"a\"/><author v=\"b\"/>"
                   "<configurations/>\n  <graph><content/><x/></graph>\n  <content><graph><content v=\"1\"/>"
                   "<content v=\"2\"/></graph><group><content><graph><content/></graph></content></group>"
                   "<other><graph><content/></graph></other></content>"));
    ASSERT_TRUE(result.ok);
    // The line breaks and indents between the elements survive, so removal takes out the element
    // alone and not the text around it.
    EXPECT_EQ(result.text,
              rewritten(oldPackage("  <author v=\"b\"/>\n  <graph><x/></graph>\n  <content><graph><content v=\"2\"/>"
                                   "</graph><group><content><graph/></content></group><other><graph><content/></graph>"
                                   "</other></content>")));
    // The text changed, but this step reports nothing, unlike most of its neighbours.
    EXPECT_TRUE(result.report->children().isEmpty());
}

TEST(PixelRatio, EveryGraphWithBaseParametersGetsOne)
{
    const MVXFormatUpdater20179 updater(DataVersion(1, 1, 0, 20179), 0);
    // Four cases: a graph that lacks the parameter, one that has it already, one without base
    // parameters, and one inside a group whose base parameters are empty. The first and the last
    // receive it.
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage("<graph><baseParameters><parameter><name v=\"outputsize\"/></parameter>"
                          "</baseParameters></graph><graph><baseParameters><parameter><name v=\"pixelratio\"/>"
                          "</parameter></baseParameters></graph><graph/><group><content><graph>"
                          "<baseParameters/></graph></content></group>"));
    ASSERT_TRUE(result.ok);
    // The new parameter goes after those already there, and the same text serves for both graphs.
    const QByteArray added = "<parameter><name v=\"pixelratio\"/><relativeTo v=\"0\"/><paramValue>"
                             "<constantValueInt32 v=\"0\"/></paramValue></parameter>";
    EXPECT_EQ(
        result.text,
        rewritten(oldContentPackage("<graph><baseParameters><parameter><name v=\"outputsize\"/></parameter>" + added
                                    + "</baseParameters></graph><graph><baseParameters><parameter><name "
                                      "v=\"pixelratio\"/></parameter></baseParameters></graph><graph/><group>"
                                      "<content><graph><baseParameters>"
                                    + added + "</baseParameters></graph></content></group>")));
    // Two counts the graphs that received the parameter, not the four that were visited.
    EXPECT_EQ(reportLines(result.report), QStringList {"1 2 graphs have been modified"});
}

// Every "x" of a name that begins with "connexion" becomes "ct", also in
// what follows the prefix.
TEST(Typos, MisspelledNamesAreCorrectedAtAnyDepth)
{
    const MVXFormatUpdater201710 updater(DataVersion(1, 1, 0, 201710), 0);
    // In connexionsExtra both x letters change, the second one beyond the prefix, which gives
    // connectionsEcttra. The other correction needs the whole name: physicaSize is fixed, while
    // physicaSizes keeps its spelling.
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage("<graph><connexions><connexion><connexionsExtra/></connexion></connexions>"
                                       "<physicaSize v=\"1\"/><physicaSizes/></graph>"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text,
              rewritten(oldContentPackage("<graph><connections><connection><connectionsEcttra/></connection>"
                                          "</connections><physicalSize v=\"1\"/><physicaSizes/></graph>")));
    // Four elements: connexions, connexion, connexionsExtra and physicaSize. An element counts
    // once however many letters change in it, so the two replacements in connexionsExtra add one.
    EXPECT_EQ(reportLines(result.report), QStringList {"1 4 member value have been modified"});
}

TEST(VersionSteps, NothingIsReadEvenFromBrokenText)
{
    const MVXFormatUpdater201801 updater(DataVersion(1, 1, 0, 201801), 0);
    // Text that no XML parser accepts is the proof here: had the step tried to parse it, it could
    // not have succeeded and returned the same bytes.
    const UpdateOutcome result = runUpdater(updater, "<<<not xml");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, QByteArray("<<<not xml"));
    // Progress is reported exactly once, straight at completion. Comparing floats for equality is
    // fine because 1.0 is represented exactly.
    EXPECT_EQ(result.progress, std::vector<float> {1.0f});
}

TEST(SceneResources, SceneResourcesGetTheirOwnElement)
{
    const MVXFormatUpdater201802 updater(DataVersion(1, 1, 0, 201802), 0);
    // The choice depends on the type child: "scene" renames the resource, while "bitmap" or no
    // type at all leaves it alone. The last resource lies in a group, so nested ones must be found
    // too.
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage("<resource><type v=\"scene\"/><x/></resource><resource><type v=\"bitmap\"/>"
                          "</resource><resource/><group><resource><type v=\"scene\"/></resource></group>"));
    ASSERT_TRUE(result.ok);
    // Just the element name changes; the type and the other children move along in their old
    // order.
    EXPECT_EQ(result.text,
              rewritten(oldContentPackage("<resourceScene><type v=\"scene\"/><x/></resourceScene><resource>"
                                          "<type v=\"bitmap\"/></resource><resource/><group><resourceScene>"
                                          "<type v=\"scene\"/></resourceScene></group>")));
    EXPECT_EQ(reportLines(result.report), QStringList {"1 2 scene resources have been modified"});
}

TEST(ConnectableInputs, ImageInputsAreMarked)
{
    const MVXFormatUpdater201902 updater(DataVersion(1, 1, 0, 201902), 0);
    // The type is matched as text and not as a number. "1" and "2" are marked, whereas " 1" and
    // "01" are not, although both could be read as one. An input of type 256 or without a type is
    // left alone as well.
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage("<paraminput><type v=\"1\"/><x/></paraminput><paraminput><type v=\"2\"/></paraminput>"
                          "<paraminput><type v=\"256\"/></paraminput><paraminput><type v=\" 1\"/></paraminput>"
                          "<paraminput><type v=\"01\"/></paraminput><paraminput/>"));
    ASSERT_TRUE(result.ok);
    // The mark is added as the last child, after x in the first input.
    EXPECT_EQ(result.text,
              rewritten(oldContentPackage(
                  "<paraminput><type v=\"1\"/><x/><isConnectable v=\"1\"/></paraminput><paraminput><type "
                  "v=\"2\"/><isConnectable v=\"1\"/></paraminput><paraminput><type v=\"256\"/>"
                  "</paraminput><paraminput><type v=\" 1\"/></paraminput><paraminput><type v=\"01\"/>"
                  "</paraminput><paraminput/>")));
    // With nothing to mark, the package must come back byte for byte, so the expected text is the
    // input and not its rewritten() form.
    const QByteArray numeric = oldContentPackage("<paraminput><type v=\"256\"/></paraminput>");
    EXPECT_EQ(runUpdater(updater, numeric).text, numeric);
}
