// The object-model package updaters: identity, the stage each works in,
// and what each changes on a loaded package.
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "../IoTestSupport.h"
#include "UpdaterTestSupport.h"
#include "core/Msg.h"
#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/ParamsArray.h"
#include "mvxdata/content/ParamsArrayCell.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/UpdaterTools.h"
#include "mvxdatacontrol/updaters/DependencyInspection.h"
#include "mvxdatacontrol/updaters/PackageUpdater11231.h"
#include "mvxdatacontrol/updaters/PackageUpdater20171.h"
#include "mvxdatacontrol/updaters/PackageUpdater20172.h"
#include "mvxdatacontrol/updaters/PackageUpdater20173.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps2.h"
#include "mvxdatacontrol/updaters/PackageUpdaterDiffuseToBaseColor.h"
#include "mvxdatacontrol/updaters/PackageUpdaterEngineV4.h"
#include "mvxdatacontrol/updaters/PackageUpdaterNewUids.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Core::Msg;
using Ptv::Core::Extensions::DataVersion;
using Ptv::Core::Extensions::IUpdater;

namespace {

// One expected identity per updater class. Except for name and make, the fields are compared with
// what the freshly made updater answers.
struct PackageUpdaterRow
{
    const char* name;
    // A factory rather than an updater, because the parameter values are copied by the test
    // framework and a unique_ptr cannot be copied. It also gives each parameterised test its own
    // new object.
    std::function<std::unique_ptr<PackageUpdater>()> make;
    // The last part of the version. The table writes it twice per row, once for the factory and
    // once here, and the two must agree or the version check fails.
    quint32 build;
    // True when formatVersion() must equal the updater's own version, false when it must be a
    // default-constructed DataVersion.
    bool formatVersion;
    // The factory passes zero as the second constructor argument for every row, so a non-zero
    // value here is expected to come from the class itself and not from that argument.
    quint8 flags;
    IPackageUpdater::Stage stage;
    QString title;
    /// The answer at its own stage without a package.
    bool withoutPackage;
};

// Captures the build by value, so the returned function stays usable after this call has ended.
// With 11231 it makes a T whose version is DataVersion(1, 1, 0, 11231).
template <typename T>
std::function<std::unique_ptr<PackageUpdater>()> packageUpdater(quint32 build)
{
    return [build] { return std::make_unique<T>(DataVersion(1, 1, 0, build), quint8(0)); };
}

// The name becomes the last part of the test name, so it must be unique and hold only letters,
// digits and underscores. The title cannot serve for that: it contains spaces, and the two
// CleanDeps classes share one.
std::vector<PackageUpdaterRow> packageUpdaterRows()
{
    const auto before = IPackageUpdater::BeforeUrlConversion;
    const auto after = IPackageUpdater::AfterUrlConversion;
    return {
        {"PackageUpdater11231", packageUpdater<PackageUpdater11231>(11231), 11231, true, 0, after,
         "Archive graph URLs by identifier", true},
        {"PackageUpdaterCleanDeps", packageUpdater<PackageUpdaterCleanDeps>(11517), 11517, false, 3, after,
         "Remove unused package dependencies", true},
        {"PackageUpdaterNewUids", packageUpdater<PackageUpdaterNewUids>(11829), 11829, true, 0, after,
         "New uids for repeated item uids", false},
        {"PackageUpdaterDiffuseToBaseColor", packageUpdater<PackageUpdaterDiffuseToBaseColor>(14365), 14365, true, 3,
         before, "Diffuse To BaseColor", false},
        {"PackageUpdaterEngineV4", packageUpdater<PackageUpdaterEngineV4>(15151), 15151, true, 1, after, "Engine V4",
         false},
        {"PackageUpdaterCleanDeps2", packageUpdater<PackageUpdaterCleanDeps2>(15933), 15933, false, 3, after,
         "Remove unused package dependencies", true},
        {"PackageUpdater20171", packageUpdater<PackageUpdater20171>(20171), 20171, false, 0, after,
         "Fix angle-brackets double-escaping in MVX files", true},
        {"PackageUpdater20172", packageUpdater<PackageUpdater20172>(20172), 20172, false, 0, before,
         "Remove unneeded data in curve nodes", false},
        {"PackageUpdater20173", packageUpdater<PackageUpdater20173>(20173), 20173, false, 0, after,
         "Update the bakers informations", true},
    };
}

// Holds no state of its own; the row arrives through GetParam().
class PackageUpdaterIdentity : public testing::TestWithParam<PackageUpdaterRow>
{
};

/// Every object of a type in the tree, in the order of a walk that gives
/// each object before its children.
template <typename T>
std::vector<T*> allOf(Ptv::Data::BaseObject* root)
{
    std::vector<T*> found;
    UpdaterTools::Data::recForAllChildren(
        root,
        [&found](Ptv::Data::BaseObject* object) {
            // The cast also accepts classes derived from T. That is how asking for
            // ContentObjectBase gives graphs, functions, groups and resources in a single list.
            if (auto* typed = dynamic_cast<T*>(object))
                found.push_back(typed);
            // The same answer whether or not the object matched, because matches can nest: a group
            // and the graph inside it are both wanted in the result.
            return true;
        },
        UpdaterTools::Data::BeforeChildren);
    // The pointers are borrowed from the tree. They are valid only as long as the package lives
    // and the objects stay in it, so the tests collect them again after an updater has run.
    return found;
}

// The tests on this fixture share one pattern: build a body as text, load it, run one updater over
// the package and compare both the report and the changed tree.
class PackageUpdaters : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test tries to write into a
    // directory that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return QDir(dir.path()).absoluteFilePath(name); }

    /// The package of the current format with that body, read without
    /// updaters.
    std::unique_ptr<Package> load(const QByteArray& body, const QString& name = QStringLiteral("p.mvx"))
    {
        // Both versions given to the text are the current one, so what a test sees changed comes
        // from the updater it runs itself and not from the loading.
        const QUrl url = IoTest::writePackageFile(
            dir.path(), name, IoTest::packageText(IoTest::currentVersion(), IoTest::currentVersion(), body));
        const PackageReader reader;
        auto report = QSharedPointer<Msg>::create();
        std::unique_ptr<Package> package(reader.read(url, report));
        // A fatal assertion cannot be used in a function that returns a value. This one records
        // the failure with the reader's report and goes on, so callers must check for null before
        // they use the package.
        EXPECT_NE(package, nullptr) << report->toString(2).toStdString();
        return package;
    }

    /// Runs the updater at both stages; answers the report's lines.
    QStringList run(const PackageUpdater& updater, Package* package, const QString& name = QStringLiteral("p.mvx"))
    {
        auto report = QSharedPointer<Msg>::create();
        // Only the address of the file is passed on; the package in memory is what gets updated.
        // The default name matches the one in load(), so a test that loads under another name has
        // to give it here too.
        const QString url = QUrl::fromLocalFile(path(name)).toString();
        // Calling both stages in their order lets one helper serve all updaters: the stage that is
        // not the updater's own answers true and changes nothing. Both calls write to the same
        // report, so the returned lines cover the whole run.
        EXPECT_TRUE(updater.update(IPackageUpdater::BeforeUrlConversion, package, url, report, nullptr));
        EXPECT_TRUE(updater.update(IPackageUpdater::AfterUrlConversion, package, url, report, nullptr));
        return UpdaterTest::reportLines(report);
    }

    // Belongs to the fixture, which is built anew for each test, so the tests can all use the same
    // file name without meeting each other's files. The directory is removed with the fixture.
    QTemporaryDir dir;
};

/// A compositing graph with the members and, when given, its node list.
QByteArray graphBody(const QByteArray& identifier, quint32 uid, const QByteArray& members = {})
{
    QByteArray text = "<graph><identifier v=\"" + identifier + "\"/><uid v=\"" + QByteArray::number(uid) + "\"/>"
        + members + "<graphOutputs/><baseParameters/><root/>";
    // The members may bring their own node list. The empty one is added only when the text has
    // none, so the graph ends up with one list in either case.
    if (!members.contains("<compNodes>"))
        text += "<compNodes/>";
    return text + "</graph>";
}

/// A function graph whose value is the text.
QByteArray functionBody(const QByteArray& identifier, quint32 uid, const QByteArray& members)
{
    // Members without a value get an empty dynamic value. The test is a plain text search for the
    // opening tag, so a paramValue at any depth in the members counts as the function having one.
    return "<function><identifier v=\"" + identifier + "\"/><uid v=\"" + QByteArray::number(uid)
        + "\"/><paraminputs/><type v=\"256\"/>" + members
        + (members.contains("<paramValue>") ? QByteArray() : "<paramValue><dynamicValue><paramNodes/></dynamicValue></paramValue>")
        + "</function>";
}

/// The outputs every filter node has.
QByteArray filterOutputs(quint32 nodeUid)
{
    // The output uid is derived from the node's: node 20 gets output 2000. That keeps the outputs
    // apart from the small uids that the tests give to nodes.
    return "<compOutputs><compOutput><uid v=\"" + QByteArray::number(nodeUid * 100) + "\"/><comptype v=\"1\"/>"
        "</compOutput></compOutputs>";
}

// The bindings keep their order and get uids from ten times the node's uid: node 10 with four
// bindings uses 100 to 103. More than ten bindings would run into the range of the next node,
// which starts at 110.
QByteArray instanceNode(quint32 uid, const QByteArray& path, const QStringList& bindings)
{
    QByteArray bridgings;
    for (qsizetype i = 0; i < bindings.size(); ++i)
        bridgings += "<outputBridging><uid v=\"" + QByteArray::number(uid * 10 + i) + "\"/><identifier v=\""
            + bindings.at(i).toUtf8() + "\"/></outputBridging>";
    return "<compNode><uid v=\"" + QByteArray::number(uid)
        + "\"/><compImplementation><compInstance><path v=\"" + path + "\"/><parameters/><outputBridgings>" + bridgings
        + "</outputBridgings></compInstance></compImplementation></compNode>";
}

// Each pair is the file name and the uid. The uid is the number that an instance path names after
// "?dependency=".
QByteArray dependencyBody(const QList<QPair<QByteArray, quint32>>& dependencies)
{
    QByteArray text = "<dependencies>";
    for (const auto& [file, uid] : dependencies)
        text += "<dependency><filename v=\"" + file + "\"/><uid v=\"" + QByteArray::number(uid)
            + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
    return text + "</dependencies>";
}

// One flat list over all instance nodes, in walk order. A test can therefore compare the bindings
// of several nodes at once, but has to know how many each node has.
QStringList bindingIdentifiers(Package* package)
{
    QStringList identifiers;
    for (const OutputBridging* binding : allOf<OutputBridging>(package))
        identifiers.append(QString::fromStdString(binding->identifier.value()));
    return identifiers;
}

} // namespace

TEST_P(PackageUpdaterIdentity, VersionsFlagsTextsAndStage)
{
    const PackageUpdaterRow& row = GetParam();
    const std::unique_ptr<PackageUpdater> updater = row.make();
    // Built here from the row rather than taken from the updater, so that the constructor's
    // handing on of its version is part of what is checked.
    const DataVersion version(1, 1, 0, row.build);
    EXPECT_EQ(updater->version(), version);
    EXPECT_EQ(updater->minimalVersion(), DataVersion());
    EXPECT_EQ(updater->formatVersion(), row.formatVersion ? version : DataVersion());
    EXPECT_EQ(updater->flags(), row.flags);
    EXPECT_EQ(updater->stage(), row.stage);
    EXPECT_EQ(updater->title(), row.title);
    EXPECT_FALSE(updater->description().isEmpty());
    // The other stage does nothing; its own stage needs a package where the
    // updater cannot do without one.
    const auto other = row.stage == IPackageUpdater::BeforeUrlConversion ? IPackageUpdater::AfterUrlConversion
                                                                          : IPackageUpdater::BeforeUrlConversion;
    auto report = QSharedPointer<Msg>::create();
    // A null package must be accepted here for every updater, including those that refuse it at
    // their own stage.
    EXPECT_TRUE(updater->update(other, nullptr, QString(), report, nullptr));
    EXPECT_EQ(updater->update(row.stage, nullptr, QString(), report, nullptr), row.withoutPackage);
    // Both calls above used this report, so neither skipping a stage nor refusing a missing
    // package may leave a message.
    EXPECT_TRUE(report->children().isEmpty());
}

// The generator turns the row's name into the test suffix, so a failure names the updater class
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Classes, PackageUpdaterIdentity, testing::ValuesIn(packageUpdaterRows()),
                         [](const testing::TestParamInfo<PackageUpdaterRow>& info) {
                             return std::string(info.param.name);
                         });

// The first item in walk order keeps a repeated uid and later ones are renumbered. Uid 5 stays
// with "a" while "b" and "fn" get new ones; uid 6 stays with the group "f" while the graph "c"
// inside it gets a new one.
TEST_F(PackageUpdaters, RepeatedItemUidsGetUidsThatNoItemHas)
{
    // Has to come before the body, which takes the resource's uid from it.
    UpdaterTest::FixedUids uids;
    // The resource holds the uid the generator draws first: a new uid must
    // not take it, or the resource would be renumbered in turn.
    const QByteArray body = "<dependencies/><content>" + graphBody("a", 5) + graphBody("b", 5)
        + "<group><identifier v=\"f\"/><uid v=\"6\"/><content>" + graphBody("c", 6)
        + "</content></group><resource><identifier v=\"r\"/><uid v=\"" + QByteArray::number(uids.first())
        + "\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"r.png\"/></resource>"
        + functionBody("fn", 5, "") + "</content>";
    std::unique_ptr<Package> package = load(body);
    ASSERT_NE(package, nullptr);
    const PackageUpdaterNewUids updater(DataVersion(1, 1, 0, 11829), 0);
    const QStringList lines = run(updater, package.get());

    // Keyed by identifier, which works because the six identifiers are distinct even though their
    // uids are not.
    QHash<QString, quint32> byIdentifier;
    for (const ContentObjectBase* item : allOf<ContentObjectBase>(package.get()))
        byIdentifier.insert(QString::fromStdString(item->identifier.value()), item->uid.value());
    EXPECT_EQ(byIdentifier.value("a"), 5u);
    EXPECT_EQ(byIdentifier.value("f"), 6u);
    EXPECT_EQ(byIdentifier.value("r"), uids.first());
    // Iterating a QHash gives its values, so this is the set of uids. Six entries for six items
    // means that no two share one, and that holds for the new uids as well.
    const QSet<quint32> all(byIdentifier.cbegin(), byIdentifier.cend());
    EXPECT_EQ(all.size(), 6);
    EXPECT_FALSE(all.contains(0));
    // The new uids are read back from the package, so the lines must report the values that were
    // really stored. Items that kept their uid have no line.
    EXPECT_EQ(lines, (QStringList {QStringLiteral("0 Generate new uid for item 'b': %1").arg(byIdentifier.value("b")),
                                   QStringLiteral("0 Generate new uid for item 'c': %1").arg(byIdentifier.value("c")),
                                   QStringLiteral("0 Generate new uid for item 'fn': %1").arg(byIdentifier.value("fn"))}));

    // Distinct uids: nothing to say.
    EXPECT_TRUE(run(updater, package.get()).isEmpty());
}

TEST_F(PackageUpdaters, LibraryPbrInstancesReadTheirBaseColour)
{
    std::unique_ptr<Package> package = load(
        dependencyBody({{"mvx://materials/pbr/metal.mvx", 3}, {"MVX://materials/pbr/metal.mvx", 4}}) + "<content>"
        + graphBody("g", 1,
                    "<compNodes>" + instanceNode(10, "pkg:///m?dependency=3", {"diffuse", "Diffuse", "diffuse", "normal"})
                        + instanceNode(11, "pkg:///m?dependency=4", {"diffuse"})
                        + instanceNode(12, "pkg:///m", {"diffuse"})
                        + instanceNode(13, "pkg:///m?dependency=3", {"normal"}) + "</compNodes>")
        + "</content>");
    ASSERT_NE(package, nullptr);
    // The stored file names are those of the file, before they are made
    // absolute.
    for (Dependency* dependency : package->dependencies.items())
        dependency->filename.setValueNoHistory(dependency->uid.value() == 3 ? "mvx://materials/pbr/metal.mvx"
                                                                             : "MVX://materials/pbr/metal.mvx");
    const PackageUpdaterDiffuseToBaseColor updater(DataVersion(1, 1, 0, 14365), 0);
    EXPECT_EQ(run(updater, package.get()), QStringList {"0 Node Instance changed: 2"});
    // The first four entries belong to node 10, where both "diffuse" bindings change and not just
    // the first. The other three are nodes 11, 12 and 13, one binding each.
    EXPECT_EQ(bindingIdentifiers(package.get()),
              (QStringList {"basecolor", "Diffuse", "basecolor", "normal", "diffuse", "diffuse", "normal"}));
}

// Three independent conversions share one package, each with cases that must change and cases that
// must not. The report has one count for each conversion.
TEST_F(PackageUpdaters, EngineV4BlendQuadrantAndSamplers)
{
    const auto parameter = [](const QByteArray& name, const QByteArray& value) {
        return "<parameter><name v=\"" + name + "\"/><paramValue>" + value + "</paramValue></parameter>";
    };
    const auto blend = [&parameter](quint32 uid, const QByteArray& connections, const QByteArray& parameters) {
        Q_UNUSED(parameter);
        return "<compNode><uid v=\"" + QByteArray::number(uid) + "\"/>" + filterOutputs(uid) + "<connections>" + connections
            + "</connections><compImplementation><compFilter><filter v=\"blend\"/><parameters>" + parameters
            + "</parameters></compFilter></compImplementation></compNode>";
    };
    // Used once on node 20, whose opacity input is connected, and twice on node 21, which has no
    // connections. Node 22 has another parameter and must stay as it is.
    const QByteArray opacity = parameter("opacity", "<constantValueFloat1 v=\"0.5\"/>");
    // Three quadrants around the limit of 256. Pattern type 259 has no image index yet, 256
    // already has one with the value 9, and 255 lies just below the limit.
    const QByteArray quadrant = "<compNode><uid v=\"30\"/>" + filterOutputs(30) + "<compImplementation><compFilter><filter v=\"fxmaps\"/>"
                                "<parameters/><paramsGraphs><paramsGraph><name v=\"fx\"/><uid v=\"31\"/><paramsGraphDatas>"
                                "<paramsGraphData><identifier v=\"q\"/><uid v=\"32\"/><type v=\"paramset\"/><parameters>"
        + parameter("patterntype", "<constantValueInt32 v=\"259\"/>")
        + "</parameters></paramsGraphData><paramsGraphData><identifier v=\"r\"/><uid v=\"33\"/><type v=\"paramset\"/>"
          "<parameters>"
        + parameter("imageindex", "<constantValueInt32 v=\"9\"/>")
        + parameter("patterntype", "<constantValueInt32 v=\"256\"/>")
        + "</parameters></paramsGraphData><paramsGraphData><identifier v=\"s\"/><uid v=\"34\"/><type v=\"paramset\"/>"
          "<parameters>"
        + parameter("patterntype", "<constantValueInt32 v=\"255\"/>")
        + "</parameters></paramsGraphData></paramsGraphDatas><paramsGraphNodes/></paramsGraph></paramsGraphs></compFilter>"
          "</compImplementation></compNode>";
    // Four nodes: a samplecol with a single integer, a samplelum without data, a samplelum whose
    // data is a float, and a function that is no sampler. The first two are the ones to be
    // converted.
    const QByteArray sampler
        = "<paramValue><dynamicValue><paramNodes>"
          "<paramNode><uid v=\"40\"/><function v=\"samplecol\"/><type v=\"16\"/><funcDatas><funcData><name v=\"samplecol\"/>"
          "<constantValue><constantValueInt1 v=\"2\"/></constantValue></funcData></funcDatas></paramNode>"
          "<paramNode><uid v=\"41\"/><function v=\"samplelum\"/><type v=\"16\"/></paramNode>"
          "<paramNode><uid v=\"42\"/><function v=\"samplelum\"/><type v=\"16\"/><funcDatas><funcData><name v=\"samplelum\"/>"
          "<constantValue><constantValueFloat1 v=\"2\"/></constantValue></funcData></funcDatas></paramNode>"
          "<paramNode><uid v=\"43\"/><function v=\"mul\"/><type v=\"16\"/></paramNode></paramNodes></dynamicValue>"
          "</paramValue>";
    std::unique_ptr<Package> package = load(
        "<dependencies/><content>"
        + graphBody("g", 1,
                    "<compNodes>"
                        + blend(20, "<connection><identifier v=\"opacity\"/><connRef v=\"21\"/></connection>", opacity)
                        + blend(21, "", opacity + opacity) + blend(22, "", parameter("other", "<constantValueFloat1 v=\"1\"/>"))
                        + quadrant + "</compNodes>")
        + functionBody("fn", 2, sampler) + "</content>");
    ASSERT_NE(package, nullptr);
    const PackageUpdaterEngineV4 updater(DataVersion(1, 1, 0, 15151), 0);
    EXPECT_EQ(run(updater, package.get()), (QStringList {"2 Blend Node modified: 2", "2 FXMaps Quadrant modified: 2",
                                                         "2 Function Samplers modified: 2"}));

    QStringList names;
    for (const CompFilter* filter : allOf<CompFilter>(package.get())) {
        // The fxmaps node is a CompFilter as well and would otherwise add an entry of its own to
        // the list.
        if (filter->filter.value() != "blend")
            continue;
        QStringList node;
        for (const Parameter* parameter : filter->parameters.items())
            node.append(QString::fromStdString(parameter->name.value()));
        names.append(node.join(QLatin1Char(',')));
    }
    // With the input connected the parameter is dropped, which leaves node 20 empty. Without a
    // connection it is renamed to "opacitymult", and on node 21 that reaches only the first of the
    // two.
    EXPECT_EQ(names, (QStringList {"", "opacitymult,opacity", "other"}));

    QStringList quadrants;
    for (const FxMapData* data : allOf<FxMapData>(package.get())) {
        QStringList values;
        // Reads the values as Int32 constants without a null check, which holds because the
        // quadrants above contain no other kind of value.
        for (const Parameter* parameter : data->parameters.items())
            values.append(QString::fromStdString(parameter->name.value()) + QLatin1Char('=')
                          + QString::number(parameter->paramValue.childAs<ConstantValueInt32>()->value()));
        quadrants.append(values.join(QLatin1Char(',')));
    }
    // From 256 upwards the type becomes 1 and the image index is the distance from 256: 259 gives
    // 3 and 256 gives 0. A missing index is appended after the type, while an existing one is
    // overwritten in place, so 9 becomes 0 and the order stays. 255 is left alone.
    EXPECT_EQ(quadrants, (QStringList {"patterntype=1,imageindex=3", "imageindex=0,patterntype=1", "patterntype=255"}));

    QStringList samplers;
    for (const FuncNode* node : allOf<FuncNode>(package.get())) {
        for (const FuncData* data : node->funcDatas.items()) {
            // Null when the constant is of another type, which the list shows as "other".
            const auto* pair = data->constantValue.childAs<ConstantValueInt2>();
            samplers.append(QString::fromStdString(node->function.value()) + QLatin1Char(':')
                            + (pair ? QStringLiteral("%1 %2").arg(pair->value()[0]).arg(pair->value()[1])
                                    : QStringLiteral("other")));
        }
    }
    // The single integer 2 becomes the pair 2 0, and the samplelum without data receives a new
    // pair 0 0. The float is kept as it was. The mul node has no data, neither before nor after,
    // and so no entry.
    EXPECT_EQ(samplers, (QStringList {"samplecol:2 0", "samplelum:0 0", "samplelum:other"}));
    // A second run finds only the second "opacity" of the node that had two.
    EXPECT_EQ(run(updater, package.get()), QStringList {"2 Blend Node modified: 1"});
}

// The rows cover the edges: a bare ampersand before an entity, a missing semicolon, upper case,
// and text that ends in the middle of an entity. In "&lt;lt;" the decoded bracket is followed by
// "lt;", which must stay as plain text.
TEST(AngleBrackets, EntitiesAreDecodedOnceLeftToRight)
{
    struct Row
    {
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {"a &lt;b&gt; c", "a <b> c"}, {"x &gt; y &lt; z", "x > y < z"}, {"&amp;lt; &amp;gt;", "&amp;lt; &amp;gt;"},
        {"&lt;&lt;&gt;", "<<>"},     {"&&lt;", "&<"},                   {"&lt &LT;", "&lt &LT;"},
        {"&lt;lt;", "<lt;"},          {"&l", "&l"},                     {"plain", "plain"},
    };
    for (const Row& row : rows) {
        std::string text = row.before;
        // The text is changed in place and the answer tells whether it changed. The comparison is
        // between contents, since one side is a std::string, so rows with equal texts expect
        // false.
        EXPECT_EQ(PackageUpdater20171::unescapeAngleBrackets(text), std::string(row.before) != row.after) << row.before;
        EXPECT_EQ(text, row.after) << row.before;
    }
}

// Reading the file removes one level of escaping, so "&amp;lt;d&amp;gt;" is "&lt;d&gt;" in memory
// before the updater runs and "<d>" after it.
TEST_F(PackageUpdaters, DoublyEscapedTextsOfDescriptionsGraphTagsAndGuiObjects)
{
    std::unique_ptr<Package> package = load(
        "<dependencies/><content>"
        + graphBody("g", 1,
                    "<attributes><label v=\"&amp;lt;l&amp;gt;\"/><description v=\"&amp;lt;d&amp;gt;\"/><usertags "
                    "v=\"&amp;lt;t&amp;gt;\"/></attributes><GUIObjects><GUIObject><type v=\"COMMENT\"/><GUIName "
                    "v=\"a &amp;gt; b\"/><uid v=\"5\"/></GUIObject></GUIObjects>")
        + functionBody("fn", 2,
                       "<attributes><description v=\"&amp;lt;f&amp;gt;\"/><usertags v=\"&amp;lt;u&amp;gt;\"/>"
                       "</attributes>")
        + "</content>");
    ASSERT_NE(package, nullptr);
    const PackageUpdater20171 updater(DataVersion(1, 1, 0, 20171), 0);
    // The updater changes texts here and still reports nothing, so the effect has to be checked on
    // the package itself.
    EXPECT_TRUE(run(updater, package.get()).isEmpty());
    QStringList texts;
    for (const Attributes* attributes : allOf<Attributes>(package.get()))
        texts << QString::fromStdString(attributes->label.value()) << QString::fromStdString(attributes->description.value())
              << QString::fromStdString(attributes->usertags.value());
    // Three texts per object, the graph's first. The graph has its description and user tags
    // decoded but not its label. The function has only its description decoded; its user tags keep
    // their entities, and its label was never given.
    EXPECT_EQ(texts, (QStringList {"&lt;l&gt;", "<d>", "<t>", "", "<f>", "&lt;u&gt;"}));
    EXPECT_EQ(allOf<GUIObject>(package.get()).at(0)->guiName.value(), "a > b");
}

// Three parameter names are removed from the keys of curve nodes: cachedPosition, cachedLeft and
// cachedRight. The report counts just the keys, curves and nodes in which something was removed.
TEST_F(PackageUpdaters, CachedCurveValuesGoWithACount)
{
    const auto cell = [](const QStringList& names) {
        QByteArray parameters;
        for (const QString& name : names)
            parameters += "<parameter><name v=\"" + name.toUtf8()
                + "\"/><paramValue><constantValueFloat1 v=\"1\"/></paramValue></parameter>";
        return "<paramsArrayCell><uid v=\"1\"/><parameters>" + parameters + "</parameters></paramsArrayCell>";
    };
    const auto array = [](const QByteArray& cells) {
        return "<paramsArray><name v=\"curve\"/><uid v=\"2\"/><paramsArrayCells>" + cells
            + "</paramsArrayCells></paramsArray>";
    };
    const auto node = [](quint32 uid, const QByteArray& filter, const QByteArray& arrays) {
        return "<compNode><uid v=\"" + QByteArray::number(uid) + "\"/>" + filterOutputs(uid)
            + "<compImplementation><compFilter><filter v=\"" + filter + "\"/><parameters/><paramsArrays>" + arrays
            + "</paramsArrays></compFilter></compImplementation></compNode>";
    };
    // Mixes the names to be removed with those to be kept, so that removal in the middle and at
    // the end of a list is covered and the order of the rest can be checked.
    const QStringList cached = {"position", "cachedPosition", "cachedLeft", "left", "cachedRight"};
    std::unique_ptr<Package> package = load(
        "<dependencies/><content>"
        + graphBody("g", 1,
                    "<compNodes>" + node(10, "curve", array(cell(cached)) + array(cell({"cachedLeft"})))
                        + node(11, "curve",
                               array(cell(cached) + cell(cached) + cell({"CachedPosition", "cachedPositionX"}))
                                   + array(cell({"x"})))
                        + node(12, "gradient", array(cell(cached))) + "</compNodes>")
        + "</content>");
    ASSERT_NE(package, nullptr);
    const PackageUpdater20172 updater(DataVersion(1, 1, 0, 20172), 0);
    // Node 10 gives two changed keys in two curves. Node 11 gives two more in its first curve,
    // whose third key has only similar names, and none in its second. That makes 4 keys, 3 curves
    // and 2 nodes; the gradient node does not count.
    EXPECT_EQ(run(updater, package.get()), QStringList {"0 4 keys changed in 3 curves in 2 nodes"});
    QStringList left;
    for (const ParamsArrayCell* key : allOf<ParamsArrayCell>(package.get())) {
        QStringList names;
        for (const Parameter* parameter : key->parameters.items())
            names.append(QString::fromStdString(parameter->name.value()));
        left.append(names.join(QLatin1Char(',')));
    }
    // A key that loses all its parameters stays as an empty key, the second entry. Names must
    // match whole and in case, so "CachedPosition" and "cachedPositionX" remain. The last entry is
    // the gradient node, whose cached names are untouched.
    EXPECT_EQ(left, (QStringList {"position,left", "", "position,left", "position,left",
                                  "CachedPosition,cachedPositionX", "x",
                                  "position,cachedPosition,cachedLeft,left,cachedRight"}));
    // With nothing left to remove there is no line at all, rather than one with zero counts.
    EXPECT_TRUE(run(updater, package.get()).isEmpty());
}
