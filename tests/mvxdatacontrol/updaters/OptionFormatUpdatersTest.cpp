// Format updaters that decode the binary options of older packages (Qt 5.13
// data streams in Base64): 1.1.0.20174, 20175, 20176, 201803 and the options
// trees of 201804; and the restricted reader of those streams.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QUrl>
#include <QVariantMap>

#include "UpdaterTestSupport.h"
#include "mvxdatacontrol/updaters/LegacyVariantReader.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20174.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20175.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20176.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201803.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201804.h"

using namespace Ptv::MVXDataControl;
using namespace UpdaterTest;
using Ptv::Core::Extensions::DataVersion;

namespace {

// Name and value are inserted without escaping. Base64 text needs none in an attribute, but a test
// that passes other text must avoid quotes, ampersands and angle brackets.
QByteArray optionElement(const QByteArray& name, const QByteArray& value)
{
    return "<option><name v=\"" + name + "\"/><value v=\"" + value + "\"/></option>";
}

// The map is streamed directly, so the data starts with the number of entries. Wrapping it in a
// QVariant would put a type id and a null flag in front, which is the form the qfxExporter option
// uses but not the scene option.
QByteArray mapBase64(const QVariantMap& map)
{
    return legacyBase64([&map](QDataStream& out) { out << map; });
}

/// The names and values of the options, "name=value".
QStringList optionPairs(const QByteArray& text)
{
    // Names and values are collected separately and matched by index. This works as long as every
    // option in the text has both; an option without a value would shift the pairs that follow it.
    const QStringList names = valuesOf(text, "name");
    const QStringList texts = valuesOf(text, "value");
    QStringList pairs;
    for (qsizetype i = 0; i < names.size(); ++i)
        pairs.append(names.at(i) + QLatin1Char('=') + texts.value(i));
    return pairs;
}

// The value is handed back even when reading failed, so callers check the status first. Images are
// refused unless the third argument asks for them.
LegacyVariantReader::Status readStatus(const QByteArray& bytes, QVariant* value = nullptr, bool images = false)
{
    QDataStream in(bytes);
    // The layout of a streamed QVariant depends on the stream version, so the version has to be
    // set before the reader takes its first byte.
    in.setVersion(LegacyVariantReader::StreamVersion);
    LegacyVariantReader reader(in, images);
    QVariant read;
    reader.readVariant(read);
    if (value)
        *value = read;
    return reader.status();
}

// Going through Base64 and back reuses the stream settings of legacyBase64. Because the parameter
// is a QVariant, the bytes start with the type id and the null flag even when a caller passes a
// plain map, list or image.
QByteArray streamOf(const QVariant& value)
{
    return QByteArray::fromBase64(legacyBase64([&value](QDataStream& out) { out << value; }));
}

} // namespace

// --- The restricted reader ------------------------------------------------------------

TEST(LegacyVariantReader, PlainValuesReadBackAsWritten)
{
    // The list holds one value of each numeric type besides the bool, and the byte array is given
    // its length because it contains a zero byte. A string with a letter outside ASCII, a url and
    // an invalid variant complete the set, all one map deeper than the top level.
    QVariantMap nested;
    nested.insert(QStringLiteral("list"), QVariantList {true, 2, 3u, qint64(-4), quint64(5), 6.5, 7.5f});
    nested.insert(QStringLiteral("text"), QStringLiteral("t\u00e9xt"));
    nested.insert(QStringLiteral("bytes"), QByteArray("\x00\x01", 2));
    nested.insert(QStringLiteral("url"), QUrl(QStringLiteral("file:///a/b.png")));
    nested.insert(QStringLiteral("none"), QVariant());
    QVariantMap top;
    top.insert(QStringLiteral("nested"), nested);
    QVariant read;
    ASSERT_EQ(readStatus(streamOf(top), &read), LegacyVariantReader::Ok);
    // QVariant treats numbers of different types as equal if their values match, so an int read
    // back as an unsigned number would pass here. The comparison of the bytes that follows also
    // covers the types.
    EXPECT_EQ(read, QVariant(top));
    // Read again and written again: the same bytes.
    EXPECT_EQ(streamOf(read), streamOf(top));
}

// A string list, a date and an image are well formed here, so the status must be Unsupported and
// not Corrupt. The updaters rely on this difference when they decide whether to keep an option and
// report its type.
TEST(LegacyVariantReader, OtherTypesAreRefusedWithoutBuildingThem)
{
    QVariant type;
    EXPECT_EQ(readStatus(streamOf(QStringList {QStringLiteral("a")})), LegacyVariantReader::Unsupported);
    EXPECT_EQ(readStatus(streamOf(QVariant(QDate(2020, 1, 1)))), LegacyVariantReader::Unsupported);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_EQ(readStatus(streamOf(image)), LegacyVariantReader::Unsupported);
    // A user type: its name follows the id; never looked up.
    QByteArray user;
    QDataStream out(&user, QIODevice::WriteOnly);
    out.setVersion(19);
    // The record ends right after the type name and has no payload. The answer must still be
    // Unsupported, which shows that the reader decides from the type id before it needs any data
    // of the value.
    out << quint32(1024) << qint8(0) << QByteArray("QRegularExpression");
    QDataStream in(user);
    in.setVersion(19);
    LegacyVariantReader reader(in);
    QVariant value;
    EXPECT_FALSE(reader.readVariant(value));
    EXPECT_EQ(reader.status(), LegacyVariantReader::Unsupported);
    // The refused id stays available after the failure, so a message can name the type.
    EXPECT_EQ(reader.unsupportedType(), 1024u);
}

TEST(LegacyVariantReader, ShortOrAbsurdDataIsCorrupt)
{
    const QByteArray whole = streamOf(QVariantMap {{QStringLiteral("key"), QStringLiteral("value")}});
    // The loop cuts the stream at every length from 0 up to one byte less than the whole, so it
    // ends inside the type id, the counts, the key and the value in turn. The full length is left
    // out because it reads correctly.
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_EQ(readStatus(whole.left(size)), LegacyVariantReader::Corrupt) << size;
    // A list that claims four billion items ends at the end of the data.
    QByteArray list;
    QDataStream out(&list, QIODevice::WriteOnly);
    out.setVersion(19);
    // Type 9 is a variant list. Its count says 4294967280 items, but just one bool follows, so
    // reading must stop with an error when the second item is missing.
    out << quint32(9) << qint8(0) << quint32(0xFFFFFFF0u) << quint32(1) << qint8(0) << true;
    EXPECT_EQ(readStatus(list), LegacyVariantReader::Corrupt);
    // Lists nested beyond any real settings.
    QByteArray deep;
    QDataStream nest(&deep, QIODevice::WriteOnly);
    nest.setVersion(19);
    // Each round writes a list with one item, and that item is the list of the next round. The
    // result is 100 levels deep in only a few hundred bytes.
    for (int i = 0; i < 100; ++i)
        nest << quint32(9) << qint8(0) << quint32(1);
    EXPECT_EQ(readStatus(deep), LegacyVariantReader::Corrupt);
}

// Images are streamed as PNG data, so the reader has to look into the PNG itself to know the size
// of the picture and the end of the data.
TEST(LegacyVariantReader, ImagesOnlyWhenAskedAndWithinTheLimit)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 40));
    QVariant read;
    ASSERT_EQ(readStatus(streamOf(image), &read, true), LegacyVariantReader::Ok);
    // The decoder may choose another pixel format than the one that was written, so the image is
    // converted back before the comparison. The colour is partly transparent, which makes a lost
    // alpha channel visible.
    EXPECT_EQ(read.value<QImage>().convertToFormat(QImage::Format_ARGB32), image);
    ASSERT_EQ(readStatus(streamOf(QImage()), &read, true), LegacyVariantReader::Ok);
    EXPECT_TRUE(read.value<QImage>().isNull());

    // A PNG header that announces a huge image is refused before decoding.
    QByteArray png = streamOf(image);
    const qsizetype header = png.indexOf("IHDR");
    // Without a match the index would be -1, and the next statement would overwrite byte 3 of the
    // stream instead of the PNG header.
    ASSERT_GT(header, 0);
    // The four bytes after IHDR hold the width with the highest byte first. Setting that byte to
    // 0x7f turns the width of 3 into 0x7f000003, more than two billion pixels.
    png[header + 4] = char(0x7f);
    EXPECT_EQ(readStatus(png, nullptr, true), LegacyVariantReader::Unsupported);
    // A chunk length beyond the data.
    QByteArray cut = streamOf(image);
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes 8 bytes of the chunk
    // before it. The length field of that chunk then reaches past the end of the stream.
    cut.chop(20);
    EXPECT_EQ(readStatus(cut, nullptr, true), LegacyVariantReader::Corrupt);
}

// --- 1.1.0.20174 ----------------------------------------------------------------------

class MaterialProgramUrls : public testing::Test
{
protected:
    // Only pbr.glsl exists in the temporary installation. The tests use gone.glsl as the shader
    // that is missing there. A new fixture is built for every test, so files added in one test do
    // not reach another.
    MaterialProgramUrls() { install.addResource(QStringLiteral("view3d/shaders/pbr.glsl")); }

    // The map is stored the way the scene option holds it, as a bare map in Base64. The name can
    // be changed to test an option that is not called scene.
    QByteArray resourcePackage(const QVariantMap& map, const QByteArray& name = "scene")
    {
        return oldContentPackage("<resource><options>" + optionElement(name, mapBase64(map)) + "</options></resource>");
    }

    InstallFolder install;
    MVXFormatUpdater20174 updater {DataVersion(1, 1, 0, 20174), 0};
};

// Four entries cover the cases: a key that is no program url, a shader that exists in this
// installation, one that does not, and a path without a resources folder. Only the second is
// changed and only the third is reported as missing; the fourth is kept without a message.
TEST_F(MaterialProgramUrls, AnotherInstallationsShaderPointsAtThisOnes)
{
    QVariantMap map;
    map.insert(QStringLiteral("a/first"), 1);
    map.insert(QStringLiteral("view/material/program/url"),
               QUrl::fromLocalFile(QStringLiteral("/old/install/resources/view3d/shaders/pbr.glsl")));
    map.insert(QStringLiteral("view/other/program/url"),
               QUrl::fromLocalFile(QStringLiteral("/old/install/resources/view3d/shaders/gone.glsl")));
    map.insert(QStringLiteral("view/third/program/url"), QUrl::fromLocalFile(QStringLiteral("/old/shaders/pbr.glsl")));
    const UpdateOutcome result = runUpdater(updater, resourcePackage(map));
    ASSERT_TRUE(result.ok);

    // The part of the old path after resources/ is looked up below the resources folder of this
    // installation, so /old/install/resources/view3d/shaders/pbr.glsl ends in the same
    // view3d/shaders/pbr.glsl here.
    const QString newPath = QDir(install.resources()).absoluteFilePath(QStringLiteral("view3d/shaders/pbr.glsl"));
    const QString newUrl = QUrl::fromLocalFile(newPath).toString();
    // The whole map written back: a count, then every entry in key order.
    const QByteArray expected = legacyBase64([&](QDataStream& out) {
        // The count includes the entries that were not changed. The repaired url is written as a
        // string, while the urls that were left alone keep their url type, so the expected stream
        // has to spell out each value.
        out << qint32(4);
        out << QStringLiteral("a/first") << QVariant(1);
        out << QStringLiteral("view/material/program/url") << QVariant(newUrl);
        out << QStringLiteral("view/other/program/url")
            << QVariant(QUrl::fromLocalFile(QStringLiteral("/old/install/resources/view3d/shaders/gone.glsl")));
        out << QStringLiteral("view/third/program/url")
            << QVariant(QUrl::fromLocalFile(QStringLiteral("/old/shaders/pbr.glsl")));
    });
    EXPECT_EQ(valuesOf(result.text, "value"), QStringList {QString::fromLatin1(expected)});
    // The messages follow the key order of the map, so the repaired material entry comes before
    // the missing one. The second message gives the path at which the file was expected in this
    // installation, not the old path.
    EXPECT_EQ(reportLines(result.report),
              (QStringList {"2 Fix: file:///old/install/resources/view3d/shaders/pbr.glsl to " + newUrl,
                            "2 Program File not found '"
                                + QDir(install.resources()).absoluteFilePath(QStringLiteral("view3d/shaders/gone.glsl"))
                                + "'"}));
}

// The inputs are a url that already points into this installation, an option with another name and
// a value that is not Base64. In each case the text must come back byte for byte, so the updater
// may not reformat a document that it did not change.
TEST_F(MaterialProgramUrls, NothingToFixLeavesTheText)
{
    const QString current = QDir(install.resources()).absoluteFilePath(QStringLiteral("view3d/shaders/pbr.glsl"));
    QVariantMap map;
    map.insert(QStringLiteral("view/material/program/url"), QUrl::fromLocalFile(current));
    for (const QByteArray& text : {resourcePackage(map), resourcePackage(map, "Scene"),
                                   oldContentPackage("<resource><options>" + optionElement("scene", "not base64 !")
                                                     + "</options></resource>")}) {
        const UpdateOutcome result = runUpdater(updater, text);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.text, text);
        EXPECT_TRUE(result.report->children().isEmpty());
    }
}

// --- 1.1.0.20175 ----------------------------------------------------------------------

TEST(SceneOptions, ValuesBecomeTexts)
{
    // The form of the text depends on the key as well as on the value. Post effect parameters are
    // maps with a type number and a value, material parameters are plain lists, and other keys
    // take simple values only.
    QVariantMap map;
    map.insert(QStringLiteral("x/flag"), true);
    map.insert(QStringLiteral("x/post_effect/parameters/0/value"),
               QVariantMap {{QStringLiteral("type"), 5u}, {QStringLiteral("value"), QVariantList {1.0, 2.5, 3.0}}});
    map.insert(QStringLiteral("x/post_effect/parameters/1/value"),
               QVariantMap {{QStringLiteral("type"), 0u}, {QStringLiteral("value"), true}});
    map.insert(QStringLiteral("x/post_effect/parameters/2/value"),
               QVariantMap {{QStringLiteral("type"), 6u}, {QStringLiteral("value"), 1}});
    // Eighteen doubles become six groups of three, whereas the fifteen floats below stay one flat
    // list although fifteen can be divided by three as well.
    QVariantList eighteen;
    for (int i = 0; i < 18; ++i)
        eighteen.append(double(i));
    map.insert(QStringLiteral("x/material/parameters/0/value"), eighteen);
    map.insert(QStringLiteral("x/material/parameters/1/value"), QVariantList {1u, 2u, 3u});
    QVariantList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.append(float(i));
    map.insert(QStringLiteral("x/material/parameters/2/value"), fifteen);
    map.insert(QStringLiteral("x/material/parameters/3/value"), QVariantList {true, false});
    map.insert(QStringLiteral("x/material/parameters/4/value"), QVariantList {7});
    map.insert(QStringLiteral("x/other/value"), QVariantList {1, 2});

    const MVXFormatUpdater20175::TextMap texts = MVXFormatUpdater20175::sceneValuesToText(map);
    EXPECT_EQ(texts.value(QStringLiteral("x/flag")), QStringLiteral("true"));
    EXPECT_EQ(texts.value(QStringLiteral("x/post_effect/parameters/0/value")), QStringLiteral("float3(1,2.5,3)"));
    EXPECT_EQ(texts.value(QStringLiteral("x/post_effect/parameters/1/value")), QStringLiteral("true"));
    // For this type number no text is produced, yet the key stays in the result. The same holds
    // for the list of bools and for the list under x/other/value.
    EXPECT_EQ(texts.value(QStringLiteral("x/post_effect/parameters/2/value")), QString());
    EXPECT_EQ(texts.value(QStringLiteral("x/material/parameters/0/value")),
              QStringLiteral("list(float3(0,1,2),float3(3,4,5),float3(6,7,8),float3(9,10,11),float3(12,13,14),"
                             "float3(15,16,17))"));
    EXPECT_EQ(texts.value(QStringLiteral("x/material/parameters/1/value")), QStringLiteral("3(1,2,3)"));
    EXPECT_EQ(texts.value(QStringLiteral("x/material/parameters/2/value")),
              QStringLiteral("list(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14)"));
    EXPECT_EQ(texts.value(QStringLiteral("x/material/parameters/3/value")), QString());
    // A list with a single item is written as the bare item, without a type name or parentheses.
    EXPECT_EQ(texts.value(QStringLiteral("x/material/parameters/4/value")), QStringLiteral("7"));
    EXPECT_EQ(texts.value(QStringLiteral("x/other/value")), QString());
    // Looking up a missing key also returns an empty string, so the checks above cannot tell a
    // dropped entry from one without text. Comparing the sizes settles it: every input key has an
    // entry.
    EXPECT_EQ(texts.size(), map.size());
}

// This step runs on texts, after the values have been converted. It rewrites component values
// separated by semicolons into typed forms and folds numbered records into entries that carry the
// name found inside the record.
TEST(SceneOptions, RecordsFoldIntoNamedEntries)
{
    const QString entity = QStringLiteral("database/scene/entities/0/components/");
    const QString textures = QStringLiteral("view/scene_textures/");
    // The material parameter has index 3 while the size entry says 1. The record must be found
    // from its key; counting from 0 up to the size would miss it.
    MVXFormatUpdater20175::TextMap texts {
        {entity + "camera/resolution", "1920;1080"},
        {entity + "location/position", "0;1;0"},
        {entity + "other/pair", "1;2"},
        {entity + "other/gap", "1;;3"},
        {entity + "lighting/color", "1;1;1;1"},
        {entity + "location/local_transform", "1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1"},
        {textures + "0/usage_name", "panorama"},
        {textures + "0/texture_name", "sky.exr"},
        {textures + "0/is_enabled", "true"},
        {textures + "1/usage_name", "environment"},
        {textures + "1/texture_name", ""},
        {textures + "2/usage_name", "decal"},
        {textures + "2/texture_name", "d.png"},
        {textures + "size", "3"},
        {"view/sampler_assignation_table/0/sampler_usage_name", "albedo"},
        {"view/sampler_assignation_table/0/texture_name", "wood.png"},
        {"view/sampler_assignation_table/size", "1"},
        {"view/material/parameters/3/name", "roughness"},
        {"view/material/parameters/3/value", "0.5"},
        {"view/material/parameters/size", "1"},
        {"view/metadata/0/key", "author"},
        {"view/metadata/0/value", "me"},
        {"view/metadata/0/value_type", "string"},
        {"view/metadata/size", "1"},
    };
    const MVXFormatUpdater20175::TextMap result = MVXFormatUpdater20175::reorganizeSceneValues(texts);
    // Two numbers become int2 for the resolution but stay as they are for other/pair. Three parts
    // give float3 even if the middle one is empty, four give ColorRGBA for the colour, and the 16
    // numbers of the transform become a list.
    const MVXFormatUpdater20175::TextMap expected {
        {entity + "camera/resolution", "int2(1920,1080)"},
        {entity + "location/position", "float3(0,1,0)"},
        {entity + "other/pair", "1;2"},
        {entity + "other/gap", "float3(1,,3)"},
        {entity + "lighting/color", "ColorRGBA(1,1,1,1)"},
        {entity + "location/local_transform", "list(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)"},
        {textures + "panorama", "1|sky.exr"},
        {"view/sampler_assignation_table/albedo", "wood.png"},
        {"view/material/parameters/roughness", "0.5"},
        {"view/metadata/author", "me"},
    };
    // The maps are compared as a whole, so leftovers count as errors. The size entries, the
    // value_type and the numbered keys must be gone, and of the three texture records only
    // panorama remains, with its enabled state written as 1 in front of the file name.
    EXPECT_EQ(result, expected);
}

// The new options take the place of the scene option between its neighbours, and the second
// resource has no options at all, which must not disturb the run. Of the two baking options only
// the one without the baking/ prefix is renamed.
TEST(SceneOptions, TheSceneOptionIsReplacedByReadableOptionsAndBakingOptionsArePrefixed)
{
    const MVXFormatUpdater20175 updater(DataVersion(1, 1, 0, 20175), 0);
    QVariantMap map;
    map.insert(QStringLiteral("database/scene/entities/0/components/camera/fov"), 45.0);
    map.insert(QStringLiteral("a:b:c"), QStringLiteral("x"));
    map.insert(QStringLiteral("Big"), 1);
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage("<resource><options>" + optionElement("first", "1")
                                       + optionElement("scene", mapBase64(map)) + optionElement("bakingresource_a", "2")
                                       + optionElement("baking/done", "3") + "</options></resource><resource/>"));
    ASSERT_TRUE(result.ok);
    // The generated options follow the key order of the map, in which the capital B sorts before
    // the small letters. Colons in a key are replaced, so a:b:c appears as a_b_c.
    EXPECT_EQ(optionPairs(result.text),
              (QStringList {"first=1", "scene/Big=1", "scene/a_b_c=x",
                            "scene/database/scene/entities/0/components/camera/fov=45", "baking/bakingresource_a=2",
                            "baking/done=3"}));
    // The first number in each text counts options: three entries came out of the scene map and
    // one baking option was renamed. The option baking/done already had its prefix and is not
    // counted.
    EXPECT_EQ(reportLines(result.report),
              (QStringList {"1 3 'scene' options have been generated", "1 1 'baking' options have been converted."}));
}

// A scene option that has no value or cannot be read is dropped silently. This differs from the
// next test, where the data can be read but holds a type that is not converted, and the option is
// kept.
TEST(SceneOptions, UnreadableOrMissingValuesRemoveTheOptionWithoutMessage)
{
    const MVXFormatUpdater20175 updater(DataVersion(1, 1, 0, 20175), 0);
    for (const QByteArray& scene : {QByteArray("<option><name v=\"scene\"/></option>"), optionElement("scene", "AAAA"),
                                    optionElement("scene", "???")}) {
        const UpdateOutcome result
            = runUpdater(updater, oldContentPackage("<resource><options>" + scene + "</options></resource>"));
        ASSERT_TRUE(result.ok);
        EXPECT_TRUE(valuesOf(result.text, "name").isEmpty());
        EXPECT_TRUE(result.report->children().isEmpty());
    }
}

TEST(SceneOptions, AValueOfAnotherTypeKeepsTheOptionAndSaysSo)
{
    const MVXFormatUpdater20175 updater(DataVersion(1, 1, 0, 20175), 0);
    // Reading stops at the string list, the same type that the reader refuses in its own test. One
    // such value is enough to keep the entire option, so no partial conversion is written.
    QVariantMap map;
    map.insert(QStringLiteral("names"), QStringList {QStringLiteral("a")});
    const QByteArray value = mapBase64(map);
    const QByteArray text
        = oldContentPackage("<resource><options>" + optionElement("scene", value) + "</options></resource>");
    const UpdateOutcome result = runUpdater(updater, text);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text, text);
    // The message carries the type id that the reader reported, which tells the user why the
    // binary option is still in the package.
    EXPECT_EQ(reportLines(result.report),
              QStringList {"3 The 'scene' option was kept: it holds a value of type 11, which is not converted"});
}

// --- 1.1.0.20176 ----------------------------------------------------------------------

TEST(QfxOptions, SettingsAreFlattenedIntoReadableOptions)
{
    // The settings are built from the inside out: image and mask records, the layer that holds
    // them, the layer stack and finally the exporter settings. Several levels have a version
    // entry, and only the one inside the image record is expected in the result.
    QImage preview(2, 1, QImage::Format_ARGB32);
    preview.fill(Qt::blue);
    const QVariantMap image {{QStringLiteral("preview"), preview},
                             {QStringLiteral("dataUrl"), QUrl(QStringLiteral("file:///C:/work/img/albedo.png"))},
                             {QStringLiteral("version"), 3}};
    // The mask has both a full url and a relative one. The relative one wins and the full url is
    // dropped; the image above has only the full url, of which the file name albedo.png remains.
    const QVariantMap mask {{QStringLiteral("dataUrl"), QUrl(QStringLiteral("file:///C:/m.png"))},
                            {QStringLiteral("graphRelativeDataUrl"), QStringLiteral("relative/m.png")},
                            {QStringLiteral("empty"), QString()}};
    const QVariantMap layer {{QStringLiteral("data"),
                              QVariantMap {{QStringLiteral("imgData"), image},
                                           {QStringLiteral("maskData"), mask},
                                           {QStringLiteral("version"), 1}}},
                             {QStringLiteral("x"), 7}};
    // Layer numbers start at 1 in the new options, so layer_0 becomes layers/1. The suffix of
    // layer_one is no number and counts as 0, so its y lands under layers/1 too, next to the x of
    // the first layer.
    const QVariantMap stack {{QStringLiteral("layer_0"), layer},
                             {QStringLiteral("layer_one"), QVariantMap {{QStringLiteral("y"), 8}}},
                             {QStringLiteral("layerCount"), 2},
                             {QStringLiteral("version"), 2},
                             {QStringLiteral("compositePreview"), QVariantMap {{QStringLiteral("preview"), QImage()}}}};
    const QVariantMap settings {{QStringLiteral("version"), 1},
                                {QStringLiteral("fileName"), QUrl(QStringLiteral("file:///C:/out/a.qfx"))},
                                {QStringLiteral("layerStack"), stack},
                                {QStringLiteral("bytes"), QByteArray()}};

    const MVXFormatUpdater20176 updater(DataVersion(1, 1, 0, 20176), 0);
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage(
            "<graph><options>" + optionElement("before", "b")
            + optionElement("qfxExporter", legacyBase64([&](QDataStream& out) { out << QVariant(settings); }))
            + optionElement("after", "a") + "</options></graph>"));
    ASSERT_TRUE(result.ok);
    // Previews are stored as a bare image stream in Base64, without the type id that a QVariant
    // would add. The null image of the composite preview is encoded in the same way and keeps its
    // option.
    auto previewBase64 = [](const QImage& value) {
        return QString::fromLatin1(legacyBase64([&value](QDataStream& out) { out << value; }));
    };
    // The names imgData and maskData lose their ending, layerCount turns into layers/size, and the
    // options come out in key order between before and after. Both the sorting and the position in
    // the document are checked here.
    EXPECT_EQ(optionPairs(result.text),
              (QStringList {"before=b", "qfx/bytes=", "qfx/fileName=file:///C:/out/a.qfx",
                            "qfx/layerStack/compositePreview/preview=" + previewBase64(QImage()),
                            "qfx/layerStack/layers/1/data/img/graphRelativeDataUrl=albedo.png",
                            "qfx/layerStack/layers/1/data/img/preview=" + previewBase64(preview),
                            "qfx/layerStack/layers/1/data/img/version=3",
                            "qfx/layerStack/layers/1/data/mask/graphRelativeDataUrl=relative/m.png",
                            "qfx/layerStack/layers/1/x=7", "qfx/layerStack/layers/1/y=8",
                            "qfx/layerStack/layers/size=2", "after=a"}));
    // The ten are the qfx options in the list above; before and after are not part of the count.
    EXPECT_EQ(reportLines(result.report), QStringList {"1 10 'qfx' options have been generated"});
}

// The third value is intact and can be read, but it is the number 5 and not a map of settings, so
// it is treated like unreadable data.
TEST(QfxOptions, AnOptionWithoutValueOrWithAnUnreadableOneIsRemoved)
{
    const MVXFormatUpdater20176 updater(DataVersion(1, 1, 0, 20176), 0);
    for (const QByteArray& exporter :
         {QByteArray("<option><name v=\"qfxExporter\"/></option>"), optionElement("qfxExporter", "AAAA"),
          optionElement("qfxExporter", legacyBase64([](QDataStream& out) { out << QVariant(5); }))}) {
        const UpdateOutcome result
            = runUpdater(updater, oldContentPackage("<graph><options>" + exporter + "</options></graph>"));
        ASSERT_TRUE(result.ok);
        EXPECT_TRUE(valuesOf(result.text, "name").isEmpty());
        EXPECT_TRUE(result.report->children().isEmpty());
        // Since no message is written, this comparison together with the missing names confirms
        // that the document was really changed and written back.
        EXPECT_NE(result.text, oldContentPackage("<graph><options>" + exporter + "</options></graph>"));
    }
}

// --- 1.1.0.201803 ---------------------------------------------------------------------

namespace {

// The fields must be written in exactly this order, since the record has no names: version,
// destination, pattern, extension number, and from version 2 on a map with further settings. A
// version 2 record carries the map even if it is empty.
QByteArray dialogState(qint32 version, const QString& destination, qint32 extension, const QVariantMap& extra = {})
{
    return legacyBase64([&](QDataStream& out) {
        out << version << destination << QStringLiteral("$(graph)_$(identifier)") << extension;
        if (version >= 2)
            out << extra;
    });
}

} // namespace

// The second item of the outputs is a list instead of a map and is skipped without losing the
// items around it. An output without isEnabled counts as disabled, so normal becomes false.
TEST(ExportOptions, TheDialogStateBecomesReadableOptionsInItsPlace)
{
    const QVariantMap extra {
        {QStringLiteral("autoExport"), true},
        {QStringLiteral("outputs"),
         QVariantList {QVariantMap {{QStringLiteral("identifier"), QStringLiteral("basecolor")},
                                    {QStringLiteral("isEnabled"), true}},
                       QVariantList {1}, QVariantMap {{QStringLiteral("identifier"), QStringLiteral("normal")}}}}};
    const MVXFormatUpdater201803 updater(DataVersion(1, 1, 0, 201803), 0);
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage("<graph><options>" + optionElement("a", "1")
                          + optionElement("export/dialogState", dialogState(2, QStringLiteral("C:/out"), 8, extra))
                          + optionElement("z", "2") + "</options></graph>"));
    ASSERT_TRUE(result.ok);
    // The generated options replace the record between a and z, sorted by name. Extension number 8
    // is written as png, and the pattern is passed on with its placeholders unexpanded.
    EXPECT_EQ(optionPairs(result.text),
              (QStringList {"a=1", "export/fromGraph/autoExport=true", "export/fromGraph/destination=C:/out",
                            "export/fromGraph/extension=png", "export/fromGraph/outputs/basecolor=true",
                            "export/fromGraph/outputs/normal=false", "export/fromGraph/pattern=$(graph)_$(identifier)",
                            "z=2"}));
    EXPECT_EQ(reportLines(result.report), QStringList {"1 The export options have been changed successfully"});
}

// Version 1 records have no map, so autoExport falls back to false and no outputs are listed. The
// numbers 15 and -1 have no format name and leave the extension empty. The records lie below a
// node and inside a group, so the search must go deeper than the options directly under a graph.
TEST(ExportOptions, OldRecordsUnknownFormatsAndOptionsBelowNodes)
{
    const MVXFormatUpdater201803 updater(DataVersion(1, 1, 0, 201803), 0);
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage("<graph><compNodes><compNode><options>"
                                       + optionElement("export/dialogState", dialogState(1, QString(), 15))
                                       + "</options></compNode>"
                                         "</compNodes></graph><graph><options><group>"
                                       + optionElement("export/dialogState", dialogState(1, QStringLiteral("d"), -1))
                                       + "</group></options></graph>"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(optionPairs(result.text),
              (QStringList {"export/fromGraph/autoExport=false", "export/fromGraph/destination=",
                            "export/fromGraph/extension=", "export/fromGraph/pattern=$(graph)_$(identifier)",
                            "export/fromGraph/autoExport=false", "export/fromGraph/destination=d",
                            "export/fromGraph/extension=", "export/fromGraph/pattern=$(graph)_$(identifier)"}));
    // One line for the whole document.
    EXPECT_EQ(reportLines(result.report).size(), 1);
}

// Unlike the scene and qfxExporter options, a record that cannot be read is kept unchanged and no
// message is written.
TEST(ExportOptions, AnUnreadableRecordStays)
{
    const MVXFormatUpdater201803 updater(DataVersion(1, 1, 0, 201803), 0);
    // Twelve Base64 characters hold nine bytes: four for the version, four for the length of the
    // destination and only one of its text. The record therefore breaks off inside the first
    // string.
    const QByteArray shortRecord = dialogState(2, QStringLiteral("C:/out"), 8).left(12);
    for (const QByteArray& value : {QByteArray("AAAA"), shortRecord}) {
        const QByteArray text
            = oldContentPackage("<graph><options>" + optionElement("export/dialogState", value) + "</options></graph>");
        const UpdateOutcome result = runUpdater(updater, text);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.text, text);
        EXPECT_TRUE(result.report->children().isEmpty());
    }
}

// --- 1.1.0.201804 ---------------------------------------------------------------------

TEST(OptionsTrees, OptionsBecomeOneTreePerOwner)
{
    const MVXFormatUpdater201804 updater(DataVersion(1, 1, 0, 201804), 0);
    const UpdateOutcome result = runUpdater(
        updater,
        oldContentPackage("<resource><tree/><options>" + optionElement("a/b", "1") + optionElement("a/c", "2")
                          + optionElement("BakingDependencyUrl", "u") + optionElement("x/BakingDependencyUrl", "v")
                          + optionElement("a", "3") + optionElement("a//b", "4") + "</options></resource>"));
    ASSERT_TRUE(result.ok);
    // The slashes in a name become nested lists: a/b, a/c and a//b all go into one list a,
    // although other options stand between them. The plain option a=3 becomes a separate text
    // entry beside that list. An option named BakingDependencyUrl is written as treeurl only at
    // the top level; below x it is an ordinary text.
    const QByteArray expected = "<?xml version='1.0' encoding='UTF-8'?>\n"
                                "<package>\n"
                                " <identifier v=\"p\"/>\n"
                                " <formatVersion v=\"1.1.0.7049\"/>\n"
                                " <updaterVersion v=\"1.1.0.7049\"/>\n"
                                " <content>\n"
                                "  <resource>\n"
                                "   <tree/>\n"
                                "   <tree>\n"
                                "    <treelist>\n"
                                "     <name v=\"a\"/>\n"
                                "     <tree>\n"
                                "      <treestr>\n"
                                "       <name v=\"b\"/>\n"
                                "       <value v=\"1\"/>\n"
                                "      </treestr>\n"
                                "      <treestr>\n"
                                "       <name v=\"c\"/>\n"
                                "       <value v=\"2\"/>\n"
                                "      </treestr>\n"
                                "      <treelist>\n"
                                "       <name v=\"\"/>\n"
                                "       <tree>\n"
                                "        <treestr>\n"
                                "         <name v=\"b\"/>\n"
                                "         <value v=\"4\"/>\n"
                                "        </treestr>\n"
                                "       </tree>\n"
                                "      </treelist>\n"
                                "     </tree>\n"
                                "    </treelist>\n"
                                "    <treeurl>\n"
                                "     <name v=\"BakingDependencyUrl\"/>\n"
                                "     <value v=\"u\"/>\n"
                                "    </treeurl>\n"
                                "    <treelist>\n"
                                "     <name v=\"x\"/>\n"
                                "     <tree>\n"
                                "      <treestr>\n"
                                "       <name v=\"BakingDependencyUrl\"/>\n"
                                "       <value v=\"v\"/>\n"
                                "      </treestr>\n"
                                "     </tree>\n"
                                "    </treelist>\n"
                                "    <treestr>\n"
                                "     <name v=\"a\"/>\n"
                                "     <value v=\"3\"/>\n"
                                "    </treestr>\n"
                                "   </tree>\n"
                                "  </resource>\n"
                                " </content>\n"
                                "</package>\n";
    // The full text is compared, which also fixes the indentation, the order of the entries by
    // first appearance and the place of the new tree after the one that was already there.
    EXPECT_EQ(result.text, expected);
}

// The owners here are a scene resource, an MDL graph with a node that has options of its own, and
// a map entry whose options are empty. The last graph is not an owner, so its options stay in the
// old form.
TEST(OptionsTrees, EveryOwnerKindAndNestedOptionsAreConvertedOnce)
{
    const MVXFormatUpdater201804 updater(DataVersion(1, 1, 0, 201804), 0);
    const UpdateOutcome result
        = runUpdater(updater,
                     oldContentPackage("<resourceScene><options>" + optionElement("s", "1")
                                       + "</options></resourceScene>"
                                         "<mdlgraph><options>"
                                       + optionElement("m", "2") + "</options><node><options>" + optionElement("n", "3")
                                       + "</options></node></mdlgraph>"
                                         "<optionsByUrlMapEntry><options/></optionsByUrlMapEntry><graph><options>"
                                       + optionElement("g", "4") + "</options></graph>"));
    ASSERT_TRUE(result.ok);
    // No "options" element is left below an owner; the graph's stays.
    EXPECT_EQ(result.text.count("<options>"), 1);
    EXPECT_EQ(valuesOf(result.text, "name"), (QStringList {"s", "m", "n", "g"}));
    // The options of the node go into the tree of the MDL graph around it, so m and n share one
    // tree and s has the other. Converting the node separately would give a third tree.
    EXPECT_EQ(result.text.count("<tree>"), 2);
    // One line covers all owners of the document. Its wording is the same as that of the 201803
    // updater, so the text alone does not tell which of the two wrote it.
    EXPECT_EQ(reportLines(result.report), QStringList {"1 The export options have been changed successfully"});
    // Without owners with options nothing is written.
    const QByteArray plain = oldContentPackage("<graph><options>" + optionElement("g", "4") + "</options></graph>");
    EXPECT_EQ(runUpdater(updater, plain).text, plain);
}
