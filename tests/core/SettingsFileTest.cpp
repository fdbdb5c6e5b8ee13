#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPoint>
#include <QStringList>
#include <QVariant>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include "CoreTestSupport.h"
#include "core/DefaultSettings.h"
#include "core/IniSettingsFile.h"
#include "core/ScopedSettingsGroup.h"
#include "core/ScopedSettingsReadArray.h"
#include "core/ScopedSettingsWriteArray.h"
#include "core/XmlSettingsFile.h"
#include "support/RunOnStack.h"
#include "support/TestSupport.h"

using namespace Ptv::Core;

namespace {

QByteArray writeMap(const QSettings::SettingsMap& map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(XmlSettingsFile::writeXml(buffer, map));
    return buffer.data();
}

bool readMap(const QByteArray& bytes, QSettings::SettingsMap& map)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return XmlSettingsFile::readXml(buffer, map);
}

class SettingsFileTest : public ::testing::Test
{
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

/// Writes a few kinds of values, then reads them back through a new object.
void roundTrip(const std::function<QSharedPointer<ISettings>()>& open)
{
    {
        QSharedPointer<ISettings> settings = open();
        settings->setValue("plain", "text");
        settings->setValue("group/int", 42);
        settings->setValue("group/sub/bytes", QByteArray("\x00\xff", 2));
        {
            ScopedSettingsGroup group(settings, "list");
            ScopedSettingsWriteArray array(settings, "items");
            for (int i = 0; i < 2; ++i) {
                settings->setArrayIndex(i);
                settings->setValue("name", QString("item%1").arg(i));
            }
        }
        writeSettingsVersion(settings, 7);
        settings->sync();
    }
    QSharedPointer<ISettings> settings = open();
    EXPECT_EQ(settings->value("plain").toString(), "text");
    EXPECT_EQ(settings->value("group/int").toString(), "42");
    EXPECT_EQ(settings->value("group/sub/bytes").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(settings->value("missing", "fallback").toString(), "fallback");
    {
        ScopedSettingsGroup group(settings, "list");
        ScopedSettingsReadArray array(settings, "items");
        ASSERT_EQ(array.size(), 2);
        settings->setArrayIndex(1);
        EXPECT_EQ(settings->value("name").toString(), "item1");
    }
    EXPECT_EQ(settings->group(), "");
    quint32 version = 0;
    EXPECT_TRUE(readSettingsVersion(settings, version));
    EXPECT_EQ(version, 7u);
}

} // namespace

TEST_F(SettingsFileTest, IniFileRoundTrip)
{
    roundTrip([this] { return QSharedPointer<ISettings>(new IniSettingsFile(file("a.ini"))); });
}

TEST_F(SettingsFileTest, XmlFileRoundTrip)
{
    roundTrip([this] { return QSharedPointer<ISettings>(new XmlSettingsFile(file("a.xml"))); });
    const QByteArray xml = TestSupport::readFile(file("a.xml"));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>"));
    EXPECT_TRUE(xml.contains("<_1 prefix=\"_\">")) << xml.constData();
    EXPECT_TRUE(xml.contains("<size>2</size>"));
    EXPECT_TRUE(xml.contains("<bytes type=\"ba\">AP8=</bytes>"));
}

TEST_F(SettingsFileTest, NativeStoreRoundTrip)
{
    CoreTest::PrivateHome home;
    roundTrip([] { return QSharedPointer<ISettings>(new DefaultSettings("KestruneTestOrg", "NativeRoundTrip")); });
    DefaultSettings native("KestruneTestOrg", "NativeRoundTrip");
    EXPECT_TRUE(native.fileName().startsWith(home.path()));
    EXPECT_EQ(native.format(), DefaultSettings::Native);
    EXPECT_TRUE(native.isCaseSensitive());
}

TEST_F(SettingsFileTest, FormatsNamesAndCaseSensitivity)
{
    XmlSettingsFile xml(file("x.xml"));
    IniSettingsFile ini(file("x.ini"));
    EXPECT_FALSE(xml.isCaseSensitive());
    EXPECT_TRUE(ini.isCaseSensitive());
    EXPECT_EQ(xml.format(), DefaultSettings::Xml);
    EXPECT_EQ(ini.format(), DefaultSettings::Ini);
    EXPECT_EQ(xml.fileName(), file("x.xml"));
    EXPECT_EQ(DefaultSettings::formatExtension(DefaultSettings::Ini), "ini");
    EXPECT_EQ(DefaultSettings::formatExtension(DefaultSettings::Xml), "xml");
    EXPECT_EQ(DefaultSettings::formatExtension(DefaultSettings::Native), "");
    EXPECT_EQ(XmlSettingsFile::xmlFormat(), XmlSettingsFile::xmlFormat());

    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(DefaultSettings::normalizeFileName("rel.ini"), file("rel.ini"));
    QDir::setCurrent(previous);
    EXPECT_EQ(DefaultSettings::normalizeFileName(QUrl::fromLocalFile(file("u.ini")).toString()), file("u.ini"));
    EXPECT_EQ(DefaultSettings::normalizeFileName(""), "");
}

TEST(XmlSettingsForm, CaseFoldedGroupsAndWritingOrder)
{
    const QByteArray xml = writeMap({{"A/x", "1"}, {"a/y", "2"}, {"b", "B"}, {"a0", "0"}, {"c", "C"}});
    QSettings::SettingsMap map;
    ASSERT_TRUE(readMap(xml, map));
    EXPECT_EQ(map.keys(), QStringList({"A/x", "A/y", "a0", "b", "c"}));
    EXPECT_EQ(xml.count("<A>"), 1);
    const qsizetype c = xml.indexOf("<c>");
    const qsizetype b = xml.indexOf("<b>");
    const qsizetype a = xml.indexOf("<A>");
    EXPECT_TRUE(c < b && b < a) << xml.constData();
    EXPECT_TRUE(xml.contains("\n\t<c>C</c>\n")) << xml.constData();
}

TEST(XmlSettingsForm, ReadingRules)
{
    QSettings::SettingsMap map;
    EXPECT_TRUE(readMap("<root>top<g><_2 prefix=\"_\">two</_2><v type=\"other\">AP8=</v></g></root>", map));
    EXPECT_EQ(map.value("root").toString(), "top");
    EXPECT_EQ(map.value("g/2").toString(), "two");
    EXPECT_EQ(map.value("g/v").toString(), "AP8=");

    map.clear();
    map.insert("stale", 1);
    CoreTest::LogCapture capture;
    EXPECT_FALSE(readMap("<settings><a>1</a></settings>", map));
    EXPECT_TRUE(capture.lines().isEmpty());
    EXPECT_EQ(map.value("stale").toInt(), 1);

    map.clear();
    EXPECT_FALSE(readMap("<root><a>1</a>", map));
    EXPECT_TRUE(map.isEmpty());
    EXPECT_EQ(capture.lines().size(), 1);
}

// Groups nested as deep as a file or a key makes them are read and written
// on a small stack, also when the file ends before they close.
TEST(XmlSettingsForm, DeeplyNestedGroupsTakeNoStackPerLevel)
{
    constexpr int depth = 5'000;
    QByteArray open = "<root>";
    QString key;
    for (int i = 0; i < depth; ++i) {
        open += "<g>";
        key += QStringLiteral("g/");
    }
    QByteArray closed = open + "v";
    for (int i = 0; i < depth; ++i)
        closed += "</g>";
    closed += "</root>";
    QSettings::SettingsMap read;
    QSettings::SettingsMap truncated;
    QByteArray written;
    bool closedRead = false;
    bool truncatedRead = true;
    CoreTest::LogCapture capture;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        closedRead = readMap(closed, read);
        truncatedRead = readMap(open, truncated);
        written = writeMap({{key + QStringLiteral("v"), QStringLiteral("deep")}});
    }));
    EXPECT_TRUE(closedRead);
    EXPECT_EQ(read.value(key.chopped(1)).toString(), "v");
    EXPECT_FALSE(truncatedRead);
    EXPECT_EQ(written.count("<g>"), depth);
}

TEST_F(SettingsFileTest, TruncatedFileLogsItsNameAndPosition)
{
    TestSupport::writeFile(file("broken.xml"), "<?xml version=\"1.0\"?>\n<root>\n\t<a>1</a>\n\t<b>");
    CoreTest::LogCapture capture;
    XmlSettingsFile settings(file("broken.xml"));
    EXPECT_FALSE(settings.contains("a"));
    EXPECT_EQ(settings.status(), QSettings::FormatError);
    const QList<CoreTest::LogLine> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].category, "DefaultSettings");
    EXPECT_TRUE(lines[0].text.startsWith("XML parsing error in '" + file("broken.xml") + "' : ")) << lines[0].text.toStdString();
    EXPECT_TRUE(lines[0].text.contains(" at line 4, column ")) << lines[0].text.toStdString();
    EXPECT_TRUE(lines[0].text.contains("(offset: ")) << lines[0].text.toStdString();
}

namespace {

/// Whether the bytes are a well-formed XML document for a plain reader.
bool wellFormedSettingsXml(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

/// Keys that XML names cannot carry as they are: Qt's letter and number
/// tests accept several of them.
const QString loneSurrogateKey = QString(QChar(0xD800)) + QStringLiteral("x");
const QSettings::SettingsMap awkwardKeys = {
    {"my key", "1"},      {"-dash/x", "2"},     {".dot", "3"},        {"a:b", "4"},
    {"9 lives", "5"},     {"ok/with space/x", "6"}, {"1two", "7"},    {"<tag>&", "8"},
    {"\xc3\xa9t\xc3\xa9", "9"}, {"units/\xc2\xb5m", "10"}, {"\xc2\xbd", "11"}, {"\xe2\x91\xa0", "12"},
    {"x\xc2\xb2", "13"},  {"tab\tkey", "14"},   {"ctrl\x01key", "15"}, {loneSurrogateKey, "16"},
    {QString(QChar(0xDC00)), "17"}, {"\xe5\x90\x8d\xe5\x89\x8d", "18"}, {"\xf0\x9d\x90\x80", "19"}};

} // namespace

TEST(XmlSettingsForm, KeysThatAreNoXmlNamesSurvive)
{
    const QByteArray xml = writeMap(awkwardKeys);
    EXPECT_TRUE(wellFormedSettingsXml(xml)) << xml.constData();
    QSettings::SettingsMap read;
    ASSERT_TRUE(readMap(xml, read));
    EXPECT_EQ(read, awkwardKeys);
    // Names the XML rules allow stay element names.
    EXPECT_TRUE(xml.contains("<\xc3\xa9t\xc3\xa9>9<")) << xml.constData();
    EXPECT_TRUE(xml.contains("<\xe5\x90\x8d\xe5\x89\x8d>18<")) << xml.constData();
    // The others take the escaped form.
    EXPECT_TRUE(xml.contains("<_ name=\"\xc2\xb5m\">10<")) << xml.constData();
    EXPECT_TRUE(xml.contains("<_ name=\"\xc2\xbd\">11<")) << xml.constData();
}

TEST_F(SettingsFileTest, BadKeyDoesNotLoseTheOtherSettings)
{
    {
        XmlSettingsFile settings(file("keys.xml"));
        for (auto it = awkwardKeys.cbegin(); it != awkwardKeys.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.setValue("window/width", 800);
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
    }
    // Read back by a parser of its own, not through QSettings' cache.
    const QByteArray bytes = TestSupport::readFile(file("keys.xml"));
    EXPECT_TRUE(wellFormedSettingsXml(bytes)) << bytes.constData();
    QSettings::SettingsMap read;
    ASSERT_TRUE(readMap(bytes, read));
    EXPECT_EQ(read.value("window/width").toString(), "800");
    for (auto it = awkwardKeys.cbegin(); it != awkwardKeys.cend(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << it.value().toString().toStdString();
}

TEST(XmlSettingsForm, ValuesThatXmlCannotCarrySurvive)
{
    const QSettings::SettingsMap written = {{"ctrl", QString("a\x01" "b")}, {"cr", "line\r\nnext"},
                                            {"markup", "<a href=\"x\">&amp;</a>"}, {"tab", "a\tb"},
                                            {"lone", QStringLiteral("a") + loneSurrogateKey}, {"pair", "\xf0\x9d\x90\x80"}};
    const QByteArray xml = writeMap(written);
    EXPECT_TRUE(wellFormedSettingsXml(xml)) << xml.constData();
    QSettings::SettingsMap read;
    ASSERT_TRUE(readMap(xml, read));
    EXPECT_EQ(read, written);
    // Texts written before as the Base64 form of their UTF-8 bytes still read.
    ASSERT_TRUE(readMap("<root><old type=\"b64\">YQFi</old></root>", read));
    EXPECT_EQ(read.value("old").toString(), QString("a\x01" "b"));
}

// A value without a text of its own (a list of other than one text, a
// map, a point) would be written as an empty text and read back as one: the
// save fails instead, and the file on disk stays as it was.
TEST_F(SettingsFileTest, ValuesWithoutATextFailTheSaveAndKeepTheOldFile)
{
    const QList<QPair<const char*, QVariant>> refused = {
        {"two texts", QStringList{"a", "b"}},
        {"no text", QStringList{}},
        {"variant list", QVariantList{1, 2}},
        {"map", QVariantMap{{"a", 1}}},
        {"point", QPoint(1, 2)},
    };
    for (const auto& [label, value] : refused) {
        SCOPED_TRACE(label);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(XmlSettingsFile::writeXml(buffer, {{"kept", "1"}, {"value", value}}));

        // A file of its own per case: QSettings keeps the values of a path
        // that could not be saved for its later objects.
        const QString path = file(QStringLiteral("refused-%1.xml").arg(QString::fromLatin1(label).replace(' ', '-')));
        {
            XmlSettingsFile settings(path);
            settings.setValue("kept", "before");
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        const QByteArray before = TestSupport::readFile(path);
        {
            XmlSettingsFile settings(path);
            settings.setValue("kept", "after");
            settings.setValue("value", value);
            settings.sync();
            EXPECT_NE(settings.status(), QSettings::NoError);
        }
        EXPECT_EQ(TestSupport::readFile(path), before);
        QSettings::SettingsMap read;
        ASSERT_TRUE(readMap(TestSupport::readFile(path), read));
        EXPECT_EQ(read.value("kept").toString(), "before");
    }

    // Values with a text of their own are written as that text.
    const QSettings::SettingsMap written = {{"one", QStringList{"only"}}, {"number", 0.5}, {"flag", true},
                                            {"none", QVariant()}};
    QSettings::SettingsMap read;
    ASSERT_TRUE(readMap(writeMap(written), read));
    EXPECT_EQ(read.value("one").toString(), "only");
    EXPECT_EQ(read.value("number").toString(), "0.5");
    EXPECT_EQ(read.value("flag").toString(), "true");
}

TEST(XmlSettingsForm, KeyWithValueAndSubKeysKeepsBoth)
{
    const QSettings::SettingsMap written = {{"a", "own"}, {"a/b", "child"}};
    QSettings::SettingsMap read;
    ASSERT_TRUE(readMap(writeMap(written), read));
    EXPECT_EQ(read, written);
}

TEST_F(SettingsFileTest, MoveCopyClearAndValues)
{
    QSharedPointer<ISettings> source(new IniSettingsFile(file("s.ini")));
    QSharedPointer<ISettings> target(new XmlSettingsFile(file("t.xml")));
    source->clear();
    EXPECT_TRUE(source->allKeys().isEmpty());
    source->setValues({{"k1", "v1"}, {"g/k2", "v2"}});
    EXPECT_EQ(source->values(), QVariantMap({{"g/k2", "v2"}, {"k1", "v1"}}));

    source->copyTo(*target);
    EXPECT_EQ(target->value("g/k2").toString(), "v2");
    EXPECT_EQ(source->allKeys().size(), 2);

    source->beginGroup("g");
    source->setValue("k3", "v3");
    QSharedPointer<ISettings> other(new IniSettingsFile(file("o.ini")));
    source->moveTo(*other);
    EXPECT_TRUE(source->allKeys().isEmpty());
    source->endGroup();
    EXPECT_EQ(source->allKeys(), QStringList({"k1"}));
    EXPECT_EQ(other->values(), QVariantMap({{"k2", "v2"}, {"k3", "v3"}}));
}

TEST_F(SettingsFileTest, SettingsVersion)
{
    QSharedPointer<ISettings> settings(new IniSettingsFile(file("v.ini")));
    quint32 version = 99;
    EXPECT_TRUE(readSettingsVersion(settings, version));
    EXPECT_EQ(version, 0u);
    settings->setValue("settingsInfo/version", "not a number");
    EXPECT_FALSE(readSettingsVersion(settings, version));
    EXPECT_EQ(version, 0u);
    writeSettingsVersion(settings, 3);
    EXPECT_TRUE(readSettingsVersion(settings, version));
    EXPECT_EQ(version, 3u);
    EXPECT_EQ(settings->group(), "");
}

TEST_F(SettingsFileTest, GuardsOverQSettings)
{
    QSettings plain(file("plain.ini"), QSettings::IniFormat);
    {
        ScopedSettingsGroup group(&plain, "g");
        ScopedSettingsWriteArray array(&plain, "arr");
        plain.setArrayIndex(2);
        plain.setValue("x", 1);
    }
    EXPECT_EQ(plain.group(), "");
    ScopedSettingsGroup group(&plain, "g");
    ScopedSettingsReadArray array(&plain, "arr");
    EXPECT_EQ(array.size(), 3);
}
