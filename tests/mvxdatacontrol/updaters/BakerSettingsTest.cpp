// Baker settings stored by older packages as Qt data streams (written here
// at the Qt 5.13 stream version), their migration, and their conversion
// into plain resource options.
#include <gtest/gtest.h>

#include <limits>

#include <QDataStream>
#include <QDir>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

#include "../IoTestSupport.h"
#include "UpdaterTestSupport.h"
#include "core/Msg.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/updaters/BakerSettingsStreams.h"
#include "mvxdatacontrol/updaters/PackageUpdater20173.h"

using namespace Ptv::MVXDataControl;
using Ptv::Core::Msg;
using Ptv::Core::Extensions::DataVersion;

namespace {

// Runs the callback on a write stream over a local byte array and returns what was written. The
// option builders below go through it, so nested and outer streams share one encoding.
QByteArray streamed(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version has to be set before the callback writes, since it governs how each value is
    // encoded. QDataStream does not store it in the bytes, which is why the callers write a qint32
    // of their own in front of the data.
    out.setVersion(19);
    write(out);
    return bytes;
}

/// A "BakingSceneResourceOptions" value, before Base64, around the dialog
/// map.
QByteArray sceneOptionBytes(const QVariantMap& dialog)
{
    // The settings are wrapped twice: the dialog map is streamed behind its own version number,
    // and the resulting bytes become one value of an outer map that is streamed the same way. A
    // reader has to check a version and decode a map at both levels.
    const QByteArray dialogState = streamed([&dialog](QDataStream& out) { out << qint32(19) << dialog; });
    QVariantMap scene;
    scene.insert(QStringLiteral("dialogState"), dialogState);
    // An entry beside "dialogState" that no expectation mentions; its presence must not disturb
    // the reading.
    scene.insert(QStringLiteral("other"), 5);
    return streamed([&scene](QDataStream& out) { out << qint32(19) << scene; });
}

// The converter id comes last, after the version, a string and a number. A reader must consume
// both of these to reach it, and the tests expect only the id back.
QByteArray producedOptionBytes(const QByteArray& converterId)
{
    return streamed([&converterId](QDataStream& out) {
        out << qint32(19) << QStringLiteral("ignored") << qint32(3) << converterId;
    });
}

// Builds the smallest converter entry. Tests insert further keys such as "resourceName" or
// "isSelected" into the returned map. The id goes in as a QByteArray, not as a QString, so the
// variant type in the stream is that of a byte array.
QVariantMap converter(const QString& identifier, const QByteArray& id, const QVariantMap& properties)
{
    QVariantMap map;
    map.insert(QStringLiteral("identifier"), identifier);
    map.insert(QStringLiteral("meshConverterID"), id);
    map.insert(QStringLiteral("properties"), properties);
    return map;
}

// The version decides which migration steps run on the converters: 1 goes through all of them, 2
// leaves out the step to 2, and 4 is the form the migration ends at.
QVariantMap dialogMap(int version, const QVariantList& converters)
{
    QVariantMap map;
    map.insert(QStringLiteral("version"), version);
    map.insert(QStringLiteral("converters"), converters);
    return map;
}

// With this id the conversion writes property rows under "imagemeshconverter"; the id
// "VectorialMeshConverter" used further down leads to "vectorialmeshconverter" instead.
const QByteArray aoFromDetail = "BakerMeshConverterGLMapBakerManager.AOFromDetail";

} // namespace

// Takes a version 1 set-up through the whole path: both stream layers, the migration and the
// reading into converter records. The input mixes usable values with ones that must be dropped or
// left alone.
TEST(BakerSettingsStreams, VersionOneSetUpsAreMigratedAndRead)
{
    QVariantMap properties;
    // The single number becomes a square size with 5 added: 6 gives QSize(11, 11).
    properties.insert(QStringLiteral("AbstractMapBaker.OutputSize"), 6);
    properties.insert(QStringLiteral("CageMesh"), QStringLiteral("pkg://mesh/low.fbx"));
    properties.insert(QStringLiteral("SkewMap"), QStringLiteral("pkg:///skew.png"));
    properties.insert(QStringLiteral("HiPolyMesh"), QStringList {QStringLiteral("pkg://a"), QStringLiteral("b")});
    properties.insert(QStringLiteral("Upper"), QStringLiteral("PKG://x"));
    // An invalid variant is not carried over: the expected map below has no "Nothing" key.
    properties.insert(QStringLiteral("Nothing"), QVariant());
    QVariantMap first = converter(QStringLiteral("ao"), aoFromDetail, properties);
    first.insert(QStringLiteral("resourceFilePath"), QStringLiteral("c:/bake/out"));
    first.insert(QStringLiteral("resourceName"), QStringLiteral("$(mesh)_ao"));
    first.insert(QStringLiteral("format"), QStringLiteral("png"));
    first.insert(QStringLiteral("inSubFolder"), true);
    first.insert(QStringLiteral("resourceMethod"), 2);
    first.insert(QStringLiteral("isSelected"), 1); // not a bool: not taken
    first.insert(QStringLiteral("overrideBakersParams"), true);
    QVariantMap second = converter(QStringLiteral("n"), "VectorialMeshConverter", {});
    // A path that is present but empty must give an empty resourceFile, not a URL made out of
    // nothing.
    second.insert(QStringLiteral("resourceFilePath"), QString());
    // Of these five entries two survive. The text is no map, the fourth entry has an empty
    // identifier and the fifth an empty converter id; each of these is dropped without making the
    // whole reading fail.
    const QVariantList list = {first, QStringLiteral("text"), second,
                               converter(QString(), "X", {}), converter(QStringLiteral("x"), QByteArray(), {})};

    BakingSceneOptions read;
    ASSERT_TRUE(BakerSettingsStreams::readBakingSceneOptions(sceneOptionBytes(dialogMap(1, list)), read));
    // Fatal on purpose, because the at() calls below need both entries to exist.
    ASSERT_EQ(read.size(), 2);
    const BakerConverterInfo& ao = read.at(0);
    EXPECT_EQ(ao.identifier, "ao");
    EXPECT_EQ(ao.meshConverterID, aoFromDetail);
    // The drive letter is no URL scheme: the folder stays.
    EXPECT_EQ(ao.resourceFile, "C:/bake/out");
    EXPECT_EQ(ao.resourceName, "$(mesh)_ao");
    EXPECT_EQ(ao.format, "png");
    EXPECT_TRUE(ao.inSubFolder);
    EXPECT_EQ(ao.resourceMethod, 2);
    EXPECT_FALSE(ao.isSelected);
    EXPECT_TRUE(ao.overrideBakersParams);
    // This flag was never inserted, so the expectation covers the default for an absent key.
    EXPECT_FALSE(ao.overrideOutputFileParams);
    QVariantMap expected;
    expected.insert(QStringLiteral("AbstractMapBaker.OutputSize"), QSize(11, 11));
    expected.insert(QStringLiteral("CageMesh"), QStringLiteral("pkg:///mesh/low.fbx"));
    expected.insert(QStringLiteral("SkewMap"), QStringLiteral("pkg:///skew.png"));
    expected.insert(QStringLiteral("HiPolyMesh"), QStringList {QStringLiteral("pkg:///a"), QStringLiteral("b")});
    expected.insert(QStringLiteral("Upper"), QStringLiteral("PKG://x"));
    // Compares the whole map, so a property that is added, lost or left in its old form fails
    // here.
    EXPECT_EQ(ao.properties, expected);
    EXPECT_EQ(read.at(1).resourceFile, QString());
}

// Checks the migration itself, without the stream layers. upgradeDialogState picks its steps by
// the stored version, while upgradeDialogStateTo2 and upgradeDialogStateTo3 are also called alone
// to see the effect of one step.
TEST(BakerSettingsStreams, MigrationStepsByVersion)
{
    QVariantMap withPath = converter(QStringLiteral("a"), "A", {{QStringLiteral("AbstractMapBaker.OutputSize"), 6}});
    withPath.insert(QStringLiteral("resourceFilePath"), QStringLiteral("/bake/out"));
    // Without "version": nothing runs, nothing is added.
    const QVariantMap unversioned = {{QStringLiteral("converters"), QVariantList {withPath}}};
    EXPECT_EQ(BakerSettingsStreams::upgradeDialogState(unversioned), unversioned);

    // Starting at version 2 leaves out the step that replaces "resourceFilePath", so that key is
    // still there afterwards although the version has reached 4. The output size belongs to a
    // later step and is converted: 6 becomes 11 by 11.
    const QVariantMap two = BakerSettingsStreams::upgradeDialogState(dialogMap(2, {withPath, QStringLiteral("t")}));
    EXPECT_EQ(two.value(QStringLiteral("version")), QVariant(4));
    const QVariantList converters = two.value(QStringLiteral("converters")).toList();
    ASSERT_EQ(converters.size(), 2);
    EXPECT_TRUE(converters.at(0).toMap().contains(QStringLiteral("resourceFilePath")));
    EXPECT_EQ(converters.at(0).toMap().value(QStringLiteral("properties")).toMap().value(
                  QStringLiteral("AbstractMapBaker.OutputSize")),
              QVariant(QSize(11, 11)));
    // Past the step to 2, an entry that is no map is not dropped: the text "t" comes out as a map
    // holding nothing but an empty "properties" map. List positions therefore stay the same here.
    EXPECT_EQ(converters.at(1), QVariant(QVariantMap {{QStringLiteral("properties"), QVariantMap()}}));

    const QVariantMap notNumber = BakerSettingsStreams::upgradeDialogStateTo3(dialogMap(
        2, {converter(QStringLiteral("a"), "A", {{QStringLiteral("AbstractMapBaker.OutputSize"), QStringLiteral("abc")}})}));
    // Text that is no number counts as 0, and 0 plus 5 gives a 5 by 5 size.
    EXPECT_EQ(notNumber.value(QStringLiteral("converters")).toList().at(0).toMap().value(QStringLiteral("properties")).toMap().value(
                  QStringLiteral("AbstractMapBaker.OutputSize")),
              QVariant(QSize(5, 5)));

    // A stored size as large as an int goes: the new one is as large, not
    // wrapped round to a negative one.
    const QVariantMap largest = BakerSettingsStreams::upgradeDialogStateTo3(dialogMap(
        2, {converter(QStringLiteral("a"), "A",
                      {{QStringLiteral("AbstractMapBaker.OutputSize"), std::numeric_limits<int>::max() - 2}})}));
    // The stored value is the int maximum less 2, so adding 5 would pass the limit by 3; the
    // result stops at the maximum in both dimensions.
    EXPECT_EQ(largest.value(QStringLiteral("converters")).toList().at(0).toMap().value(QStringLiteral("properties")).toMap().value(
                  QStringLiteral("AbstractMapBaker.OutputSize")),
              QVariant(QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max())));
    // A version as low as an int goes runs each step once, as version 1
    // does.
    EXPECT_EQ(BakerSettingsStreams::upgradeDialogState(dialogMap(std::numeric_limits<int>::min(), {withPath})),
              BakerSettingsStreams::upgradeDialogState(dialogMap(1, {withPath})));

    // The step to 2 turns the path into a URL under "resourceFileUrl" and drops the text entry, so
    // one of two converters is left. This is the opposite of what version 2 input shows above,
    // where the text entry is kept as a map.
    const QVariantMap one = BakerSettingsStreams::upgradeDialogStateTo2(dialogMap(1, {withPath, QStringLiteral("t")}));
    const QVariantList upgraded = one.value(QStringLiteral("converters")).toList();
    ASSERT_EQ(upgraded.size(), 1);
    EXPECT_EQ(upgraded.at(0).toMap().value(QStringLiteral("resourceFileUrl")).toUrl(),
              QUrl::fromLocalFile(QStringLiteral("/bake/out")));
}

// Covers input that cannot be decoded. Refusal shows in the return value, and the output argument
// must not be left with partial results.
TEST(BakerSettingsStreams, UntrustedStreamsAreRefusedWithoutBuildingValues)
{
    // Shared by all the calls below, so the isEmpty() checks also show that no earlier call left
    // an entry behind.
    BakingSceneOptions read;
    // Not a stream at all, an unknown stream version, a count far beyond
    // the data, a type that is not listed.
    EXPECT_FALSE(BakerSettingsStreams::readBakingSceneOptions(QByteArray("ab"), read));
    // The map behind the number is a valid empty one; the version 1000 alone causes the refusal.
    EXPECT_FALSE(BakerSettingsStreams::readBakingSceneOptions(
        streamed([](QDataStream& out) { out << qint32(1000) << QVariantMap(); }), read));
    // A streamed map starts with its entry count. This one announces about 4.29 billion entries
    // and then ends, so the count has to be held against the bytes that remain before anything is
    // sized by it.
    EXPECT_FALSE(BakerSettingsStreams::readBakingSceneOptions(
        streamed([](QDataStream& out) { out << qint32(19) << quint32(0xFFFFFFF0u); }), read));
    // The key is the right one, but its value is a date where the reader expects a byte array.
    QVariantMap dated;
    dated.insert(QStringLiteral("dialogState"), QVariant(QDate(2020, 1, 1)));
    EXPECT_FALSE(BakerSettingsStreams::readBakingSceneOptions(
        streamed([&dated](QDataStream& out) { out << qint32(19) << dated; }), read));
    EXPECT_TRUE(read.isEmpty());
    // A readable map without set-up holds no baker.
    EXPECT_TRUE(BakerSettingsStreams::readBakingSceneOptions(
        streamed([](QDataStream& out) { out << qint32(19) << QVariantMap(); }), read));
    EXPECT_TRUE(read.isEmpty());

    // The same string serves a successful and then a failed call. It still holds the id when the
    // second call starts, so the last check proves that a failure clears it.
    QString id;
    EXPECT_TRUE(BakerSettingsStreams::readBakingResourceConverterId(producedOptionBytes(aoFromDetail), id));
    EXPECT_EQ(id, QString::fromUtf8(aoFromDetail));
    // The stream ends after the string: the number and the id that should follow are absent.
    EXPECT_FALSE(BakerSettingsStreams::readBakingResourceConverterId(
        streamed([](QDataStream& out) { out << qint32(19) << QStringLiteral("x"); }), id));
    EXPECT_TRUE(id.isEmpty());
}

// Six decimals are used as long as they keep the value. With them 1e-7 would read "0.000000" and
// 0.1234567 would read "0.123457", so these two are written in a form that holds all their digits.
TEST(BakerSettingsStreams, RealOptionsKeepSmallValues)
{
    EXPECT_EQ(PackageUpdater20173::realOptionText(0.5), "0.500000");
    EXPECT_EQ(PackageUpdater20173::realOptionText(12.5), "12.500000");
    EXPECT_EQ(PackageUpdater20173::realOptionText(0.0), "0.000000");
    EXPECT_EQ(PackageUpdater20173::realOptionText(1e-7), "1e-07");
    EXPECT_EQ(PackageUpdater20173::realOptionText(0.1234567), "0.1234567");
}

// Runs the conversion on real package files: resource() makes the XML of one resource, convert()
// writes, reads and updates the package, and options() flattens the result into text lists that
// can be compared.
class BakerSettingsConversion : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes into a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Names and values are put into the XML unescaped, so callers must not pass quotes, ampersands
    // or angle brackets. Base64 text contains none of these.
    static QByteArray resource(const QByteArray& identifier, quint32 uid, const QList<QPair<QByteArray, QByteArray>>& options)
    {
        QByteArray text = "<resource><identifier v=\"" + identifier + "\"/><uid v=\"" + QByteArray::number(uid)
            + "\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"" + identifier + ".png\"/><options>";
        for (const auto& [name, value] : options)
            text += "<option><name v=\"" + name + "\"/><value v=\"" + value + "\"/></option>";
        return text + "</options></resource>";
    }

    // Returns null when the package could not be read, so callers must check the result before
    // using it. The read report is added to the failure text to show the cause.
    std::unique_ptr<Ptv::MVXData::Content::Package> convert(const QByteArray& content)
    {
        const QUrl url = IoTest::writePackageFile(
            dir.path(), QStringLiteral("p.mvx"),
            IoTest::packageText(IoTest::currentVersion(), IoTest::currentVersion(),
                                "<dependencies/><content>" + content + "</content>"));
        const PackageReader reader;
        auto report = QSharedPointer<Msg>::create();
        std::unique_ptr<Ptv::MVXData::Content::Package> package(reader.read(url, report));
        EXPECT_NE(package, nullptr) << report->toString(2).toStdString();
        if (!package)
            return package;
        // The updater is called directly, for both stages and in their order, on the same package,
        // so the tests need not know which stage does the work.
        const PackageUpdater20173 updater(DataVersion(1, 1, 0, 20173), 0);
        auto section = QSharedPointer<Msg>::create();
        EXPECT_TRUE(updater.update(IPackageUpdater::BeforeUrlConversion, package.get(), url.toString(), section, nullptr));
        EXPECT_TRUE(updater.update(IPackageUpdater::AfterUrlConversion, package.get(), url.toString(), section, nullptr));
        // The conversion must not report anything, not even for an option value that cannot be
        // decoded.
        EXPECT_TRUE(section->children().isEmpty());
        return package;
    }

    /// "name=value" of every option of each resource.
    static QList<QStringList> options(Ptv::MVXData::Content::Package* package)
    {
        QList<QStringList> all;
        for (auto* item : package->content.items()) {
            auto* resource = dynamic_cast<Ptv::MVXData::Content::Resource*>(item);
            if (!resource)
                continue;
            QStringList list;
            for (const Ptv::MVXData::Content::Option* option : resource->options.items())
                list.append(QString::fromStdString(option->name.value()) + QLatin1Char('=')
                            + QString::fromStdString(option->value.value()));
            all.append(list);
        }
        return all;
    }

    QTemporaryDir dir;
};

// One converter with many properties shows where each setting ends up: in the output, mesh or
// default value options, in the numbered rows of the converter, or in several of these.
TEST_F(BakerSettingsConversion, TheSetUpBecomesOptionsAndProducedResourcesTheirBaker)
{
    QVariantMap properties;
    // Already in the version 4 form, so the size must come out unchanged at 11 and not have 5
    // added once more.
    properties.insert(QStringLiteral("AbstractMapBaker.OutputSize"), QSize(11, 11));
    properties.insert(QStringLiteral("AbstractMapBaker.DilationWidth"), 4);
    properties.insert(QStringLiteral("AbstractMapBaker.ApplyDiffusion"), false);
    properties.insert(QStringLiteral("AbstractMapBaker.UVSet"), 1);
    // Written as "frontal", with six decimals. MaxDepth becomes "rear" and keeps its tiny value as
    // "1e-07" where a fixed six decimals would give zero.
    properties.insert(QStringLiteral("MaxHeight"), 0.5);
    properties.insert(QStringLiteral("MaxDepth"), 1e-7);
    properties.insert(QStringLiteral("UseCage"), true);
    properties.insert(QStringLiteral("CageMesh"), QStringLiteral("pkg:///cage.fbx"));
    properties.insert(QStringLiteral("HiPolyMesh"), QStringList {QStringLiteral("h1"), QStringLiteral("h2")});
    properties.insert(QStringLiteral("SubSampling"), 2);
    properties.insert(QStringLiteral("SmoothNormals"), true);
    // A key the options have no place of their own for; it appears only as a row of the converter.
    properties.insert(QStringLiteral("Extra"), QStringLiteral("x"));
    QVariantMap ao = converter(QStringLiteral("ao"), aoFromDetail, properties);
    ao.insert(QStringLiteral("resourceFileUrl"), QUrl::fromLocalFile(QStringLiteral("C:/bake/out")));
    ao.insert(QStringLiteral("resourceName"), QStringLiteral("$(mesh)_ao"));
    ao.insert(QStringLiteral("format"), QStringLiteral("png"));
    ao.insert(QStringLiteral("inSubFolder"), true);
    ao.insert(QStringLiteral("resourceMethod"), 2);
    ao.insert(QStringLiteral("isSelected"), true);
    // The package stores the streamed bytes as Base64 text, so the updater has to decode them
    // before it can read a stream.
    const QByteArray scene = sceneOptionBytes(dialogMap(4, {ao})).toBase64();
    const QByteArray produced = producedOptionBytes(aoFromDetail).toBase64();

    // The produced resource before the scene resource keeps its baker; the
    // second one finds none left; one that cannot be decoded stays as it
    // is.
    auto package = convert(resource("before", 1, {{"BakingResourceOptions", produced}})
                           + resource("mesh", 2, {{"keep", "1"}, {"BakingSceneResourceOptions", scene}})
                           + resource("after", 3, {{"BakingResourceOptions", produced}, {"keep", "2"}})
                           + resource("bad", 4, {{"BakingResourceOptions", "!!!"}}));
    ASSERT_NE(package, nullptr);
    // Converters and property rows are numbered from 1, and a "size" entry holding the count
    // follows each group.
    const QString c = QStringLiteral("bakingresourcemodel/converters/1");
    const QString rows = c + QStringLiteral("/imagemeshconverter/properties/");
    // The new options follow "keep", and the stream option they came from is gone. Rows are sorted
    // by property name, as a QVariantMap iterates: "AbstractMapBaker.UVSet", "Extra",
    // "SmoothNormals", "SubSampling". UVSet, SmoothNormals and SubSampling also appear among the
    // default values, and the four rows are matched by four guiProperties entries.
    const QStringList expectedScene = {
        "keep=1",
        "bakingresourceoutputmodel/folder=C:/bake/out",
        "bakingresourceoutputmodel/nameScheme=$(mesh)_ao",
        "bakingresourceoutputmodel/placeIntoSpecificFolder=true",
        "bakingresourceoutputmodel/resourceMethod=2",
        "bakingresourcemeshesmodel/cagepath=pkg:///cage.fbx",
        "bakingresourcemeshesmodel/distanceWith=false",
        "bakingresourcemeshesmodel/frontal=0.500000",
        "bakingresourcemeshesmodel/ignoreBackface=false",
        "bakingresourcemeshesmodel/invertSkew=false",
        "bakingresourcemeshesmodel/matchBy=0",
        "bakingresourcemeshesmodel/meshes/1/mesh=h1",
        "bakingresourcemeshesmodel/meshes/2/mesh=h2",
        "bakingresourcemeshesmodel/meshes/size=2",
        "bakingresourcemeshesmodel/rear=1e-07",
        "bakingresourcemeshesmodel/relativeToBb=false",
        "bakingresourcemeshesmodel/useSkew=false",
        "bakingresourcemeshesmodel/skewpath=",
        "bakingresourcemeshesmodel/useLowAsHighPoly=false",
        "bakingresourcedefaultvaluesmodel/applyDiffusion=false",
        "bakingresourcedefaultvaluesmodel/dilationWidth=4",
        "bakingresourcedefaultvaluesmodel/outputSize/height=11",
        "bakingresourcedefaultvaluesmodel/outputSize/width=11",
        "bakingresourcedefaultvaluesmodel/uvSet=1",
        "bakingresourcedefaultvaluesmodel/averageNormals=true",
        "bakingresourcedefaultvaluesmodel/subsampling=2",
        "bakingresourcedefaultvaluesmodel/format=Portable Network Graphics (*.png)",
        c + "/converterid=" + QString::fromUtf8(aoFromDetail),
        c + "/format=png",
        c + "/identifier=ao",
        rows + "1/id=AbstractMapBaker.UVSet",
        rows + "1/value=1",
        rows + "2/id=Extra",
        rows + "2/value=x",
        rows + "3/id=SmoothNormals",
        rows + "3/value=true",
        rows + "4/id=SubSampling",
        rows + "4/value=2",
        rows + "size=4",
        c + "/isselected=true",
        c + "/outputSize/height=11",
        c + "/outputSize/width=11",
        c + "/guiProperties/1/isOverriden=false",
        c + "/guiProperties/2/isOverriden=false",
        c + "/guiProperties/3/isOverriden=false",
        c + "/guiProperties/4/isOverriden=false",
        c + "/guiProperties/size=4",
        "bakingresourcemodel/converters/size=1",
    };
    // The produced resource now names its baker by identifier, "ao". The one that found no baker
    // loses its option but keeps "keep=2".
    EXPECT_EQ(options(package.get()),
              (QList<QStringList> {{"BakingResourceOptions=ao"}, expectedScene, {"keep=2"}, {"BakingResourceOptions=!!!"}}));
}

// With equal converter ids the id alone cannot tell which baker made a resource, so the pairing
// depends on order. The test also fixes what is written for a set-up without converters.
TEST_F(BakerSettingsConversion, EqualConverterIdsPairLastFirstAndAnEmptySetUpWritesTwoOptions)
{
    const QByteArray id = "VectorialMeshConverter";
    // Only MaxDepth becomes a row of the vectorial converter; the output size has options of its
    // own, hence a row count of 1.
    const QVariantMap onlySizes = {{QStringLiteral("AbstractMapBaker.OutputSize"), QSize(5, 5)},
                                   {QStringLiteral("MaxDepth"), 2.0}};
    QVariantMap a = converter(QStringLiteral("a"), id, onlySizes);
    // Since "a" overrides the output file settings, the common ones are taken from "b". That one
    // has neither folder nor name, so both options are written empty.
    a.insert(QStringLiteral("overrideOutputFileParams"), true);
    a.insert(QStringLiteral("overrideParamsCommonToAllBakers"), true);
    const QVariantMap b = converter(QStringLiteral("b"), id, {});
    const QByteArray scene = sceneOptionBytes(dialogMap(4, {a, b})).toBase64();
    const QByteArray produced = producedOptionBytes(id).toBase64();
    auto package = convert(resource("mesh", 1, {{"BakingSceneResourceOptions", scene}})
                           + resource("one", 2, {{"BakingResourceOptions", produced}})
                           + resource("two", 3, {{"BakingResourceOptions", produced}})
                           + resource("three", 4, {{"BakingResourceOptions", produced}})
                           + resource("empty", 5, {{"BakingSceneResourceOptions",
                                                    sceneOptionBytes(dialogMap(4, {})).toBase64()}}));
    ASSERT_NE(package, nullptr);
    const QList<QStringList> all = options(package.get());
    ASSERT_EQ(all.size(), 5);
    // The first converter with the output settings is the second one; the
    // vectorial converter lists its mesh properties.
    EXPECT_EQ(all.at(0).mid(0, 2), (QStringList {"bakingresourceoutputmodel/folder=",
                                                 "bakingresourceoutputmodel/nameScheme="}));
    EXPECT_TRUE(all.at(0).contains("bakingresourcemodel/converters/1/vectorialmeshconverter/properties/1/id=MaxDepth"));
    EXPECT_TRUE(all.at(0).contains("bakingresourcemodel/converters/1/vectorialmeshconverter/properties/size=1"));
    // Converter "b" stores no output size, and a default QSize is -1 by -1.
    EXPECT_TRUE(all.at(0).contains("bakingresourcemodel/converters/2/outputSize/width=-1"));
    // Two bakers face three produced resources: the first resource takes "b", the second takes
    // "a", and the third has its option removed because no baker is left.
    EXPECT_EQ(all.at(1), QStringList {"BakingResourceOptions=b"});
    EXPECT_EQ(all.at(2), QStringList {"BakingResourceOptions=a"});
    EXPECT_EQ(all.at(3), QStringList());
    // Without converters only the fixed default format and a count of zero are written.
    EXPECT_EQ(all.at(4), (QStringList {"bakingresourcedefaultvaluesmodel/format=Portable Network Graphics (*.png)",
                                       "bakingresourcemodel/converters/size=0"}));
}
