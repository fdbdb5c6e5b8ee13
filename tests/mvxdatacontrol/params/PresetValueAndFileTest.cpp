// Preset values and presets files: text forms, conversions, the file format
// and safe writing.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <sys/resource.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include "mvxdatacontrol/params/PresetInfo.h"
#include "mvxdatacontrol/params/PresetInputInfo.h"
#include "mvxdatacontrol/params/PresetValue.h"
#include "mvxdatacontrol/params/PresetsFile.h"
#include "support/RunOnStack.h"

using namespace Ptv::MVXDataControl;
using Ptv::Data::Color;
using Ptv::Data::Vec;
using Float1 = Vec<float, 1>;
using Float3 = Vec<float, 3>;
using Int1 = Vec<int, 1>;
using Color3 = Color<Float3>;

namespace {

// Type flags as PresetValue takes them. typeFlagsOfValue() below gives the same 256 for a Float1
// and 2048 for a vector of four floats.
constexpr int Float1Flag = 256;
constexpr int Float3Flag = 1024;

// A file that cannot be opened gives an empty array, just as an empty file does. The callers
// therefore assert a successful write before they take bytes to compare with.
QByteArray readPresetBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a preset whose inputs have type index 0 and uids counted from 1 in list order. Inputs go
// through addInput(), which replaces an earlier input of the same identifier, so a test that needs
// an identifier twice fills the inputs list directly.
std::shared_ptr<PresetInfo> presetWith(const QString& url, const QString& label,
                                       std::initializer_list<std::pair<const char*, const char*>> inputs)
{
    auto preset = std::make_shared<PresetInfo>(url, label, QString());
    std::uint32_t uid = 1;
    for (const auto& [identifier, value] : inputs)
        preset->addInput(std::make_shared<PresetInputInfo>(QString::fromLatin1(identifier), 0,
                                                           QString::fromLatin1(value), uid++));
    return preset;
}

/// Writes the file in this process with files limited to 1 KiB (the
/// signal of an overlong write ignored, so that the write itself fails);
/// exits with 0 when the write reported success, else 3.
[[noreturn]] void writeWithSmallFileLimit(const PresetsFile& file, const QString& path)
{
    // By default this signal ends the process, and the death test would then see a signal instead
    // of exit code 3. Ignored, it lets the system call return an error that writeToFile() can
    // report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _Exit() skips the exit handlers and static destructors, which belong to the test process
    // this child was started from. The exit code is the one thing the parent learns of the result.
    std::_Exit(file.writeToFile(path) ? 0 : 3);
}

} // namespace

// ---- Preset values ----------------------------------------------------------------------

TEST(PresetValueTest, TextsParseForTheirFlags)
{
    // One text read under one type flag. The index is that of the alternative the value holds,
    // where 0 means that the text was refused, and the last member is what toString() gives back.
    struct Case
    {
        const char* text;
        int flag;
        std::size_t index;
        const char* written;
    };
    // With flag 16 the text 4294967295 wraps to the signed -1. With flag 4 the texts "FALSE" and
    // "0" are false, while "yes", "2" and even the empty text are true. A spot part needs a number
    // and a comma: "|3" and "|x,C12" refuse the whole text, "|3," is kept, and "|0," is read but
    // dropped on writing, since it has neither number nor name.
    const Case cases[] = {
        {"0.5", 512, 0, ""},           // wrong part count
        {"1,2", 16, 0, ""},            {"1,,2", 64, 0, ""},
        {"x", 0, 0, ""},               {"4294967295", 16, 3, "-1"},
        {"FALSE", 4, 1, "0"},          {"0", 4, 1, "0"},
        {"2", 4, 1, "1"},              {"yes", 4, 1, "1"},
        {"", 4, 1, "1"},               {"0.1,0.2,0.3|0,", Float3Flag, 11, "0.1,0.2,0.3"},
        {"1,0,0|3,C12", Float3Flag, 11, "1,0,0|3,C12"},
        {"1,0,0|x,C12", Float3Flag, 0, ""},
        {"1,0,0|3", Float3Flag, 0, ""}, {"1,0,0|3,", Float3Flag, 11, "1,0,0|3,"},
        {"1,2,3,4", 1, 10, "1,2,3,4"}, {"0.25", 2, 7, "0.25"},
        {"-1,2", 32, 4, "-1,2"},       {"text, with comma", 0x4000, 13, "text, with comma"},
        {"p", 0x8000, 13, "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.flag));
        const PresetValue value = PresetValue::parse(QString::fromUtf8(c.text), c.flag);
        EXPECT_EQ(value.index(), c.index);
        EXPECT_EQ(value.toString(), QString::fromUtf8(c.written));
    }
    // A number without a name is kept in the text but does not count as a spot colour; the name
    // decides.
    EXPECT_FALSE(PresetValue::parse(QStringLiteral("1,0,0|3,"), Float3Flag).hasSpotColor());
    EXPECT_TRUE(PresetValue::parse(QStringLiteral("1,0,0|3,C12"), Float3Flag).hasSpotColor());
}

// Guards the choice of digits: the shortest usual form where it is exact, more digits where it is
// not. With six digits 1234567 would be written as 1.23457e+06 and come back as 1234570.
TEST(PresetValueTest, FloatsAreWrittenInShortFormAndReadBackUnchanged)
{
    EXPECT_EQ(PresetValue(Float1(1e-7f)).toString(), QStringLiteral("1e-07"));
    EXPECT_EQ(PresetValue(Float1(0.5f)).toString(), QStringLiteral("0.5"));
    // Seven significant digits do not fit the 6-digit form: more digits, so
    // that the value survives writing and reading.
    // The largest floats: their nine-digit texts round past the largest
    // float, which the reader refuses.
    const float largest = std::numeric_limits<float>::max();
    // The largest float is about 3.402823466e38, so its nine-digit text 3.40282347e+38 lies above
    // it. The neighbours just below it and the smallest subnormal check that the handling of this
    // limit does not disturb other values at the ends of the range.
    for (const float value : {1234567.0f, 0.1234567f, 3.14159274f, 16777215.0f, -2.5e-38f, largest, -largest,
                              std::nextafter(largest, 0.0f), 3.4028233e38f, std::numeric_limits<float>::denorm_min()}) {
        const PresetValue written{Float1(value)};
        const PresetValue read = PresetValue::parse(written.toString(), Float1Flag);
        EXPECT_EQ(read, written) << written.toString().toStdString();
    }
}

// Preset floats go through the one number writer: a negative zero keeps its
// sign in a scalar, a vector and a colour alike.
TEST(PresetValueTest, NegativeZeroKeepsItsSign)
{
    // The texts are compared and not the values, because -0.0f == 0.0f holds and a comparison of
    // floats would not notice a lost sign.
    EXPECT_EQ(PresetValue(Float1(-0.0f)).toString(), QStringLiteral("-0"));
    EXPECT_EQ(PresetValue(Float3(-0.0f, 0.0f, -0.0f)).toString(), QStringLiteral("-0,0,-0"));
    EXPECT_EQ(PresetValue(Color3(Float3(-0.0f, 1.0f, 0.0f))).toString(), QStringLiteral("-0,1,0"));
}

// The name is written without escaping, so the reader has to split at the first bar and at the
// first comma after the number, and take all the rest as the name. For "A|B" the text is
// 1,0.5,0|4,A|B; a split at the last bar would cut the name. The empty name survives because the
// number 4 is still written.
TEST(PresetValueTest, SpotColourIdsWithSeparatorsSurvive)
{
    for (const char* id : {"A|B", "a,b", "|,|", ""}) {
        const PresetValue colour{Color3(Float3(1, 0.5f, 0), 4, id)};
        const PresetValue read = PresetValue::parse(colour.toString(), Float3Flag);
        EXPECT_EQ(read, colour) << id;
    }
}

TEST(PresetValueTest, ConversionsBetweenAnyFlagsAndIndexes)
{
    const PresetValue empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.toString().isEmpty());
    EXPECT_TRUE(empty.toAny().empty());
    EXPECT_EQ(empty.componentCount(), 0);
    EXPECT_EQ(empty, PresetValue());

    // A round trip through boost::any has to return the same alternative, not just an equal
    // number: an unsigned 7, an Int1 and a Float1 stay distinct types on the way.
    for (const PresetValue& value :
         {PresetValue(true), PresetValue(7u), PresetValue(Int1(4)), PresetValue(Vec<int, 3>(1, 2, 3)),
          PresetValue(Float1(0.5f)), PresetValue(Vec<float, 4>(1, 2, 3, 4)), PresetValue(Color3(Float3(1, 0, 0), 2, "x")),
          PresetValue(Color<Vec<float, 4>>(Vec<float, 4>(1, 0, 0, 1))), PresetValue("text")}) {
        EXPECT_EQ(PresetValue::fromAny(value.toAny()), value) << value.index();
    }
    // Five components fit no alternative, so the result is empty rather than cut to four. Vectors
    // of a supported length and a plain int are taken up: two ints give index 4, as the text
    // "-1,2" does under flag 32, and a single int gives index 3.
    EXPECT_TRUE(PresetValue::fromAny(std::vector<float>(5, 1.0f)).isEmpty());
    EXPECT_EQ(PresetValue::fromAny(std::vector<int>{1, 2}).index(), 4u);
    EXPECT_EQ(PresetValue::fromAny(3).index(), 3u);
    // Going from four components to three drops the last one but keeps the spot number and name.
    EXPECT_EQ(PresetValue(Color<Vec<float, 4>>(Vec<float, 4>(1, 2, 3, 4), 5, "s")).toColor3(),
              Color3(Float3(1, 2, 3), 5, "s"));
    EXPECT_EQ(PresetValue(Color3(Float3(1, 2, 3))).componentCount(), 3);

    // The type indexes used here are a different numbering from PresetValue::index(): flag 0x8000
    // has type index 6, while a text parsed under it has value index 13. Never pass one where the
    // other is expected. The mapping also has gaps, so index 5 has no flag and flag 1 has no
    // index.
    EXPECT_EQ(PresetValue::typeFlagsFromIndex(5), 0);
    EXPECT_EQ(PresetValue::typeFlagsFromIndex(9), 64);
    EXPECT_EQ(PresetValue::indexFromTypeFlags(1), PresetValue::NoTypeIndex);
    EXPECT_EQ(PresetValue::indexFromTypeFlags(4), 4u);
    EXPECT_EQ(PresetValue::indexFromTypeFlags(0x8000), 6u);
    // The declared flag counts only while there is no value. As soon as the any holds something,
    // its type decides: a string turns 256 into 0x4000, and a vector of four floats turns 1 into
    // 2048.
    EXPECT_EQ(PresetValue::typeFlagsOfValue(1, boost::any()), 1);
    EXPECT_EQ(PresetValue::typeFlagsOfValue(256, boost::any(std::string("s"))), 0x4000);
    EXPECT_EQ(PresetValue::typeFlagsOfValue(1, boost::any(Vec<float, 4>())), 2048);
    EXPECT_EQ(PresetValue::typeFlagsOfValue(2, boost::any(Float1())), 256);

    // An INTEGER1 text read from a file comes as an unsigned int.
    const PresetInputInfo seven(QStringLiteral("count"), 4, QStringLiteral("7"), 1);
    // The flag passed to fromString() decides the type, not the input's own type index, so one
    // input gives an unsigned int here and an Int1 from getValue(). The results are dereferenced
    // within the same expression, while the temporary values still live.
    EXPECT_EQ(*PresetValue::fromString(seven, 16).get<unsigned int>(), 7u);
    EXPECT_EQ(*seven.getValue().get<Int1>(), Int1(7));
}

// ---- Presets files ----------------------------------------------------------------------

TEST(PresetsFileTest, ReadingSkipsInvalidEntriesAndKeepsTheLaterDuplicate)
{
    PresetsFile file;
    // A wrong root element and an unclosed one make the read fail, whereas a root without presets
    // is a valid, empty file.
    EXPECT_FALSE(file.readFromText(QStringLiteral("<presets/>")));
    EXPECT_FALSE(file.readFromText(QStringLiteral("<mvxpresets>")));
    EXPECT_TRUE(file.readFromText(QStringLiteral("<mvxpresets/>")));
    EXPECT_TRUE(file.presets.empty());

    // The first preset has no URL and is skipped although its input is valid. Each input of "bad"
    // breaks one rule: empty identifier, negative uid, no type, a uid one past the 32-bit range,
    // empty value. Left without inputs, that preset goes too. In P the unknown type 99 is
    // accepted, and the unknown element <other/> is passed over.
    const QString text = QStringLiteral(R"(<mvxpresets formatversion="1">
 <mvxpreset label="nourl"><presetinput identifier="a" uid="1" type="0" value="1"/></mvxpreset>
 <mvxpreset pkgurl="pkg:///g" label="bad">
  <presetinput identifier="" uid="1" type="0" value="1"/>
  <presetinput identifier="a" uid="-1" type="0" value="1"/>
  <presetinput identifier="a" uid="1" value="1"/>
  <presetinput identifier="a" uid="4294967296" type="0" value="1"/>
  <presetinput identifier="a" uid="1" type="0" value=""/>
 </mvxpreset>
 <mvxpreset pkgurl="pkg:///g" label="P">
  <presetinput identifier="a" uid="1" type="99" value="1"/>
  <presetinput identifier="c" uid="3" type="2" value="1,0,0" spotcolorinfo="3,C12"/>
  <presetinput identifier="a" uid="2" type="0" value="0.5"/>
 </mvxpreset>
 <other/>
 <mvxpreset pkgurl="pkg:///g" label="Q" usertags="t"><presetinput identifier="x" uid="5" type="4" value="7"/></mvxpreset>
 <mvxpreset pkgurl="pkg:///g" label="P"><presetinput identifier="z" uid="9" type="0" value="2"/></mvxpreset>
</mvxpresets>)");
    ASSERT_TRUE(file.readFromText(text));
    ASSERT_EQ(file.presets.size(), 2u);
    // The second P replaces the first and takes its place at the end, so Q now comes before it.
    // The inputs are not merged: z alone is left.
    EXPECT_EQ(file.presets[0]->label, QStringLiteral("Q"));
    EXPECT_EQ(file.presets[0]->userTags, QStringLiteral("t"));
    EXPECT_EQ(file.presets[1]->label, QStringLiteral("P"));
    ASSERT_EQ(file.presets[1]->inputs.size(), 1u);
    EXPECT_EQ(file.presets[1]->inputs[0]->identifier, QStringLiteral("z"));

    // Within one preset the later input of an identifier replaces the
    // earlier one; type indexes are kept as read; a spot colour joins the
    // value.
    PresetsFile single;
    // Cuts the text before <other/>, which leaves the first P as the one valid preset, and closes
    // the root again to keep the XML well formed.
    ASSERT_TRUE(single.readFromText(text.section(QStringLiteral(" <other/>"), 0, 0) + QStringLiteral("</mvxpresets>")));
    const auto preset = single.findPreset(QStringLiteral("pkg:///g"), QStringLiteral("P"));
    ASSERT_NE(preset, nullptr);
    ASSERT_EQ(preset->inputs.size(), 2u);
    // The order read is a, c, a. The later a drops the first and is appended, which puts it after
    // c with its own uid 2.
    EXPECT_EQ(preset->inputs[1]->identifier, QStringLiteral("a"));
    EXPECT_EQ(preset->inputs[1]->uid, 2u);
    const auto colour = preset->findInput(QStringLiteral("c"));
    // The separate attribute is appended to the value behind a bar, giving the form that
    // PresetValue parses as a colour with a spot part.
    EXPECT_EQ(colour->value, QStringLiteral("1,0,0|3,C12"));
    EXPECT_EQ(*PresetValue::fromString(*colour, Float3Flag).get<Color3>(), Color3(Float3(1, 0, 0), 3, "C12"));
    EXPECT_EQ(single.findPresetByLabel(QStringLiteral("nourl")), nullptr);

    // Reading the same text again leaves one copy of each preset.
    ASSERT_TRUE(single.readFromText(text.section(QStringLiteral(" <other/>"), 0, 0) + QStringLiteral("</mvxpresets>")));
    EXPECT_EQ(single.presets.size(), 1u);
}

TEST(PresetsFileTest, WrittenFilesHaveTheExactFormatAndReadBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.mvxprs"));
    PresetsFile file;
    file.addPreset(presetWith(QStringLiteral("pkg:///g"), QStringLiteral("P"), {{"a", "0.5"}}));
    // A preset without inputs is held in memory but not written, which is why the count attribute
    // and the number of elements below are 1 and not 2.
    file.addPreset(std::make_shared<PresetInfo>(QStringLiteral("pkg:///g"), QStringLiteral("Empty"), QString()));
    // This input carries its spot colour apart from the value, so it has to come out as an
    // attribute of its own. The other input has none, and its attribute must be missing rather
    // than empty.
    auto coloured = std::make_shared<PresetInputInfo>(QStringLiteral("c"), 2, QStringLiteral("1,0,0"), 3);
    coloured->spotColorInfo = QStringLiteral("3,C12");
    file.presets.front()->addInput(coloured);
    ASSERT_TRUE(file.writeToFile(path));

    const QByteArray bytes = readPresetBytes(path);
    EXPECT_FALSE(bytes.startsWith("<?xml"));
    EXPECT_TRUE(bytes.startsWith("<mvxpresets "));
    // The indent is one space per level: one before a preset, two before an input.
    EXPECT_TRUE(bytes.contains("\n <mvxpreset "));
    EXPECT_TRUE(bytes.contains("\n  <presetinput "));
    EXPECT_TRUE(bytes.contains("/>\n"));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(bytes));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.attribute(QStringLiteral("formatversion")), QStringLiteral("1"));
    EXPECT_EQ(root.attribute(QStringLiteral("count")), QStringLiteral("1"));
    EXPECT_EQ(root.elementsByTagName(QStringLiteral("mvxpreset")).size(), 1);
    const QDomElement input = root.firstChildElement().lastChildElement();
    EXPECT_EQ(input.attribute(QStringLiteral("spotcolorinfo")), QStringLiteral("3,C12"));
    EXPECT_EQ(root.firstChildElement().firstChildElement().hasAttribute(QStringLiteral("spotcolorinfo")), false);

    PresetsFile read;
    ASSERT_TRUE(read.readFromFile(path));
    ASSERT_EQ(read.presets.size(), 1u);
    // Reading joins value and attribute, so an input read from a file differs in its fields from
    // the one that was written, though it means the same colour.
    EXPECT_EQ(read.presets[0]->inputs[1]->value, QStringLiteral("1,0,0|3,C12"));
    // Written again, the spot colour stays inside the value and reads back
    // the same.
    ASSERT_TRUE(read.writeToFile(path));
    PresetsFile again;
    ASSERT_TRUE(again.readFromFile(path));
    EXPECT_EQ(again.presets[0]->inputs[1]->value, QStringLiteral("1,0,0|3,C12"));

    PresetsFile nothing;
    EXPECT_FALSE(nothing.readFromFile(folder.filePath(QStringLiteral("missing.mvxprs"))));
}

TEST(PresetsFileTest, AFailedOrPartialWriteLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keep.mvxprs"));
    PresetsFile small;
    small.addPreset(presetWith(QStringLiteral("pkg:///g"), QStringLiteral("old"), {{"a", "1"}}));
    ASSERT_TRUE(small.writeToFile(path));
    const QByteArray before = readPresetBytes(path);

    // Two hundred presets take far more than 1 KiB, so the write is certain to hit the limit set
    // in the child.
    PresetsFile large;
    for (int i = 0; i < 200; ++i)
        large.addPreset(presetWith(QStringLiteral("pkg:///g"), QStringLiteral("P%1").arg(i), {{"a", "1"}, {"b", "2"}}));
    // The writer runs in a child process whose files may not grow past 1 KiB:
    // the write must be reported as failed there.
    EXPECT_EXIT(writeWithSmallFileLimit(large, path), testing::ExitedWithCode(3), "");
    // The child wrote to this very path. Unchanged bytes show that new content must not go
    // straight into the existing file but may replace it only once it is complete.
    EXPECT_EQ(readPresetBytes(path), before);
    PresetsFile read;
    ASSERT_TRUE(read.readFromFile(path));
    ASSERT_EQ(read.presets.size(), 1u);
    EXPECT_EQ(read.presets[0]->label, QStringLiteral("old"));

    // A folder that does not exist: false.
    EXPECT_FALSE(small.writeToFile(folder.filePath(QStringLiteral("no/such/folder/a.mvxprs"))));
}

// A text that XML cannot hold would be written as something else, or make
// the whole file unreadable: the write fails and the old file stays.
TEST(PresetsFileTest, TextsThatXmlCannotHoldFailTheWrite)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keep.mvxprs"));
    PresetsFile old;
    old.addPreset(presetWith(QStringLiteral("pkg:///g"), QStringLiteral("old"), {{"a", "1"}}));
    ASSERT_TRUE(old.writeToFile(path));
    const QByteArray before = readPresetBytes(path);

    // XML 1.0 allows none of these: a control character, a null, half of a surrogate pair and the
    // noncharacter U+FFFE. A QString stores its length, so the null stays part of the text instead
    // of ending it.
    const QString bad[] = {QStringLiteral("a") + QChar(0x01), QStringLiteral("nul") + QChar(0),
                           QStringLiteral("lone ") + QChar(0xD800), QString(QChar(0xFFFE))};
    for (const QString& text : bad) {
        // Puts the bad text into one field at a time: 0 the label, 1 the input's identifier, 2 its
        // value, 3 the user tags. A check left out for one field thus cannot hide behind another.
        for (int field = 0; field < 4; ++field) {
            SCOPED_TRACE(field);
            PresetsFile file;
            auto preset = presetWith(QStringLiteral("pkg:///g"), field == 0 ? text : QStringLiteral("new"), {{"a", "2"}});
            if (field == 1)
                preset->inputs.front()->identifier = text;
            else if (field == 2)
                preset->inputs.front()->value = text;
            else if (field == 3)
                preset->userTags = text;
            file.addPreset(preset);
            QDomDocument document;
            // The refusal already comes while the document is built, so writeToFile() can fail
            // before it replaces anything.
            EXPECT_FALSE(file.write(document));
            EXPECT_FALSE(file.writeToFile(path));
            EXPECT_EQ(readPresetBytes(path), before);
        }
    }
    PresetsFile read;
    ASSERT_TRUE(read.readFromFile(path));
    ASSERT_EQ(read.presets.size(), 1u);
    EXPECT_EQ(read.presets[0]->label, QStringLiteral("old"));
}

TEST(PresetsFileTest, SubtractingRemovesEqualInputsAndEmptiedPresets)
{
    PresetsFile file;
    file.addPreset(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "1"}, {"b", "2"}}));
    file.addPreset(presetWith(QStringLiteral("u"), QStringLiteral("Q"), {{"a", "1"}}));
    PresetsFile other;
    other.addPreset(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "1"}, {"b", "3"}}));
    other.addPreset(presetWith(QStringLiteral("u"), QStringLiteral("Q"), {{"a", "1"}}));
    // In P the input a is equal and goes, while b stays because 2 differs from 3. Q loses its one
    // input and is removed with it.
    file.subtract(other);
    ASSERT_EQ(file.presets.size(), 1u);
    ASSERT_EQ(file.presets[0]->inputs.size(), 1u);
    EXPECT_EQ(file.presets[0]->inputs[0]->identifier, QStringLiteral("b"));
}

namespace {

/// The label and first input value of each preset, in order.
QStringList presetSummary(const PresetsFile& file)
{
    // Gives one line per preset, such as "u P: a=1 b=2", with all its inputs in the order held.
    // Comparing summaries checks order, URL, label, identifiers and values, but not uids, types or
    // user tags.
    QStringList summary;
    for (const auto& preset : file.presets) {
        QString line = preset->pkgUrl + QLatin1Char(' ') + preset->label + QLatin1Char(':');
        for (const auto& input : preset->inputs)
            line += QLatin1Char(' ') + input->identifier + QLatin1Char('=') + input->value;
        summary.append(line);
    }
    return summary;
}

// The arguments go into the XML unescaped, so they must not contain quotes, ampersands or angle
// brackets. Both are filled in by one arg() call, so a percent sign in the first is not taken for
// a place of the second.
QString presetElement(const QString& url, const QString& label, const QList<std::pair<QString, QString>>& inputs)
{
    QString xml = QStringLiteral("<mvxpreset pkgurl=\"%1\" label=\"%2\">").arg(url, label);
    for (const auto& [identifier, value] : inputs)
        xml += QStringLiteral("<presetinput identifier=\"%1\" uid=\"1\" type=\"0\" value=\"%2\"/>").arg(identifier, value);
    return xml + QStringLiteral("</mvxpreset>");
}

} // namespace

TEST(PresetsFileTest, ALaterDuplicateWinsInTheLastPlaceAmongManyEntries)
{
    // Keys repeat at varied distances, in presets and in the inputs of one
    // preset; the expected lists come from replacing one entry at a time,
    // as the file format defines it.
    struct Entry
    {
        QString url;
        QString label;
        QString value;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({QStringLiteral("pkg:///g%1").arg(i % 2), QStringLiteral("L%1").arg((i * 7) % 23),
                           QString::number(i)});
    QString text = QStringLiteral("<mvxpresets formatversion=\"1\">");
    QList<std::pair<QString, QString>> inputs;
    // Here an identifier comes back after 17 inputs, so 283 to 299 survive, the last as in16=299.
    for (int i = 0; i < 300; ++i)
        inputs.append({QStringLiteral("in%1").arg((i * 5) % 17), QString::number(i)});
    for (const Entry& entry : entries)
        text += presetElement(entry.url, entry.label, {{QStringLiteral("v"), entry.value}});
    text += presetElement(QStringLiteral("pkg:///g0"), QStringLiteral("many"), inputs);
    text += QStringLiteral("</mvxpresets>");

    QStringList expected;
    QStringList keys;
    // The plain model of the rule: drop the earlier entry of the key, then append the new one.
    // Both lists must change at the same position, or a later key would remove the wrong line.
    const auto replace = [&](const QString& key, const QString& line) {
        const qsizetype at = keys.indexOf(key);
        if (at >= 0) {
            keys.removeAt(at);
            expected.removeAt(at);
        }
        keys.append(key);
        expected.append(line);
    };
    for (const Entry& entry : entries)
        replace(entry.url + QLatin1Char('\n') + entry.label,
                entry.url + QLatin1Char(' ') + entry.label + QStringLiteral(": v=") + entry.value);
    QStringList inputKeys;
    QStringList inputValues;
    // The same rule within one preset. It needs lists of its own, because identifiers compete only
    // with others in the same preset.
    for (const auto& [identifier, value] : inputs) {
        const qsizetype at = inputKeys.indexOf(identifier);
        if (at >= 0) {
            inputKeys.removeAt(at);
            inputValues.removeAt(at);
        }
        inputKeys.append(identifier);
        inputValues.append(identifier + QLatin1Char('=') + value);
    }
    // This key matches none of the entries above, so it adds a 47th line at the end.
    replace(QStringLiteral("pkg:///g0\nmany"), QStringLiteral("pkg:///g0 many: ") + inputValues.join(QLatin1Char(' ')));

    PresetsFile file;
    ASSERT_TRUE(file.readFromText(text));
    EXPECT_EQ(presetSummary(file), expected);
    // Read again into the same file, every preset replaces its own copy.
    ASSERT_TRUE(file.readFromText(text));
    EXPECT_EQ(presetSummary(file), expected);
}

TEST(PresetsFileTest, AReadReplacesHeldDuplicatesEarliestFirst)
{
    // Captured presets may hold one key twice; each preset read replaces
    // the earliest of them still held.
    PresetsFile file;
    // Pushed straight into the list, so that the same key is certain to be held twice.
    file.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "first"}}));
    file.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("Q"), {{"a", "q"}}));
    file.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "second"}}));
    struct Case
    {
        QStringList read;
        QStringList expected;
    };
    // Held at the start are P=first, Q, P=second. Reading "new" removes first, "newer" then
    // removes second, and "newest" removes "new", which by then is the earliest P. The number of
    // presets stays at three throughout.
    const Case cases[] = {
        {{QStringLiteral("new")}, {QStringLiteral("u Q: a=q"), QStringLiteral("u P: a=second"), QStringLiteral("u P: a=new")}},
        {{QStringLiteral("new"), QStringLiteral("newer")},
         {QStringLiteral("u Q: a=q"), QStringLiteral("u P: a=new"), QStringLiteral("u P: a=newer")}},
        {{QStringLiteral("new"), QStringLiteral("newer"), QStringLiteral("newest")},
         {QStringLiteral("u Q: a=q"), QStringLiteral("u P: a=newer"), QStringLiteral("u P: a=newest")}},
    };
    for (const Case& c : cases) {
        PresetsFile copy;
        // The lists share the preset objects, so each case starts from the same state only as long
        // as a read replaces entries and does not edit a held preset.
        copy.presets = file.presets;
        QString text = QStringLiteral("<mvxpresets>");
        for (const QString& value : c.read)
            text += presetElement(QStringLiteral("u"), QStringLiteral("P"), {{QStringLiteral("a"), value}});
        ASSERT_TRUE(copy.readFromText(text + QStringLiteral("</mvxpresets>")));
        EXPECT_EQ(presetSummary(copy), c.expected) << c.read.join(QLatin1Char(',')).toStdString();
    }

    // The same for one input added to a preset that holds an identifier
    // twice.
    PresetInfo preset(QStringLiteral("u"), QStringLiteral("P"), QString());
    for (const auto& [identifier, value] : {std::pair{"a", "1"}, std::pair{"b", "2"}, std::pair{"a", "3"}})
        preset.inputs.push_back(std::make_shared<PresetInputInfo>(QString::fromLatin1(identifier), 0,
                                                                  QString::fromLatin1(value), 1));
    // From a1, b2, a3 only the earliest a is taken out before the new one is appended, so a3
    // stays.
    preset.addInput(std::make_shared<PresetInputInfo>(QStringLiteral("a"), 0, QStringLiteral("4"), 1));
    QStringList values;
    for (const auto& input : preset.inputs)
        values.append(input->identifier + input->value);
    EXPECT_EQ(values, (QStringList{QStringLiteral("b2"), QStringLiteral("a3"), QStringLiteral("a4")}));
}

TEST(PresetsFileTest, SubtractingDuplicatesTakesTheEarliestHeldFirst)
{
    // The held file has P twice; subtracting P's inputs twice empties the
    // first, then works on the second. A subtraction that leaves inputs
    // keeps working on the same preset.
    PresetsFile file;
    file.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "1"}}));
    file.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "1"}, {"b", "2"}}));
    PresetsFile other;
    other.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "1"}}));
    other.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "1"}}));
    other.presets.push_back(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"c", "1"}}));
    // The first P to subtract empties the first held P, which is removed. The second then meets
    // the remaining P and takes its a, leaving b. The third names an input that is not held and
    // changes nothing.
    file.subtract(other);
    EXPECT_EQ(presetSummary(file), QStringList{QStringLiteral("u P: b=2")});

    // Within a preset the same: the earliest input of an identifier is
    // compared, and only an equal one goes.
    PresetInfo held(QStringLiteral("u"), QStringLiteral("P"), QString());
    for (const char* value : {"1", "2", "1"})
        held.inputs.push_back(std::make_shared<PresetInputInfo>(QStringLiteral("a"), 0, QString::fromLatin1(value), 1));
    PresetInfo removed(QStringLiteral("u"), QStringLiteral("P"), QString());
    for (const char* value : {"1", "1", "1"})
        removed.inputs.push_back(std::make_shared<PresetInputInfo>(QStringLiteral("a"), 0, QString::fromLatin1(value), 1));
    // Held are 1, 2, 1. The first subtraction removes the leading 1. The other two then meet 2 as
    // the earliest a, which is not equal, and do not look past it, so the last 1 stays.
    held.subtract(removed);
    ASSERT_EQ(held.inputs.size(), 2u);
    EXPECT_EQ(held.inputs[0]->value, QStringLiteral("2"));
    EXPECT_EQ(held.inputs[1]->value, QStringLiteral("1"));

    // A file subtracted from itself is emptied.
    PresetsFile self;
    self.addPreset(presetWith(QStringLiteral("u"), QStringLiteral("P"), {{"a", "1"}, {"b", "2"}}));
    self.addPreset(presetWith(QStringLiteral("u"), QStringLiteral("Q"), {{"a", "1"}}));
    // The argument is the object being changed, so subtract() must not lose its place in the list
    // while it removes from it.
    self.subtract(self);
    EXPECT_TRUE(self.presets.empty());
}

// A presets document nested deeper than a DOM takes is refused before it
// is parsed, from a text and from a file (the DOM builds and destroys its
// nodes one stack frame per level); one within the bound reads.
TEST(PresetsFileTest, DocumentsNestedTooDeeplyAreRefused)
{
    // Puts the given number of unknown elements inside each other below a valid root, so depth is
    // the one reason to refuse the text.
    const auto nested = [](int levels) {
        QString text = QStringLiteral("<mvxpresets>");
        for (int i = 0; i < levels; ++i)
            text += QStringLiteral("<x>");
        for (int i = 0; i < levels; ++i)
            text += QStringLiteral("</x>");
        return text + QStringLiteral("</mvxpresets>");
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deep.mvxprs"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The byte count is checked because a file cut short would be refused as malformed, and the
    // test would pass without reaching the depth check.
    ASSERT_EQ(out.write(nested(20'000).toUtf8()), qint64(nested(20'000).toUtf8().size()));
    // Closing flushes what QFile still buffers; the read below opens the path anew.
    out.close();
    // Each flag starts at the opposite of the expected result, so a read that never ran fails the
    // test.
    bool fromText = true;
    bool fromFile = true;
    bool within = false;
    // On a small stack, work that recurses once per level would overflow at 20,000 levels, so the
    // refusal has to come before any such work. The results are carried out by reference and
    // checked after the call returns.
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        Ptv::MVXDataControl::PresetsFile text;
        fromText = text.readFromText(nested(20'000));
        Ptv::MVXDataControl::PresetsFile file;
        fromFile = file.readFromFile(path);
        Ptv::MVXDataControl::PresetsFile shallow;
        // The 100 nested elements are unknown and get ignored, so the read succeeds; this shows
        // that the bound leaves room for moderate nesting.
        within = shallow.readFromText(nested(100));
    }));
    EXPECT_FALSE(fromText);
    EXPECT_FALSE(fromFile);
    EXPECT_TRUE(within);
}
