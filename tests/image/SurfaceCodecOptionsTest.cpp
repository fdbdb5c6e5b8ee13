
/*
 * Pins down the option sets of the codecs and the option tables a factory keeps. A set holds
 * values and descriptions under string names; a factory stores a table for an integer and a format
 * text together, seeds its current values from the defaults in the descriptions, and gives out
 * current values and the registered set through separate calls. The longest test runs on one
 * factory from start to end, so its later expectations build on the values that earlier calls left
 * behind.
 */
#include <gtest/gtest.h>

#include "image/codec/SurfaceCodecFactory.h"
#include "image/codec/SurfaceCodecOptions.h"

using namespace Ptv::Image::Codec;

namespace {

/// A factory with no formats, to reach the option tables of the base.
class TableFactory : public SurfaceCodecFactory
{
public:
    int capabilities(QIODevice*, const QByteArray&) override { return 0; }
    SurfaceCodec::SPtr create(QIODevice*, const QByteArray&) override { return {}; }
    FormatList readableFormats() override { return {}; }
    FormatList writableFormats() override { return {}; }
};

} // namespace

TEST(SurfaceCodecOptionsTest, ValuesDescriptionsAndMetadata)
{
    SurfaceCodecOptions options;
    EXPECT_FALSE(options.value("missing").isValid());
    EXPECT_EQ(options.optionDesc("missing"), nullptr);
    EXPECT_TRUE(options.optionNames().isEmpty());
    EXPECT_FALSE(options.hasICCProfile());
    EXPECT_FALSE(options.hasPixelsPerMeter());
    EXPECT_TRUE(options.iccProfile().isEmpty());
    EXPECT_FALSE(options.pixelsPerMeter().isValid());

    options.setPixelsPerMeter(QSizeF(2834, 3937));
    EXPECT_TRUE(options.hasPixelsPerMeter());
    EXPECT_EQ(options.pixelsPerMeter(), QSizeF(2834, 3937));
    // The named accessor and value() share one entry, kept under this name as a QSizeF.
    EXPECT_EQ(options.value("PixelsPerMeter").metaType(), QMetaType::fromType<QSizeF>());

    // Presence goes by the name and not by the content: an empty profile still counts as set.
    options.setValue("ICCProfile", QByteArray());
    EXPECT_TRUE(options.hasICCProfile());
    EXPECT_TRUE(options.iccProfile().isEmpty());

    // A copy is independent, so a value set in it does not show up in the source.
    SurfaceCodecOptions copy = options;
    copy.setValue("Description", QStringLiteral("changed"));
    EXPECT_FALSE(options.contains("Description"));

    options.setOptionDesc("b", SurfaceCodecOptions::makeBoolOption("B", true, "help"));
    options.setOptionDesc("a", SurfaceCodecOptions::makeBoolOption("A", false, "help"));
    // Names come back sorted, not in the order they were set (b before a).
    EXPECT_EQ(options.optionNames(), QStringList({"a", "b"}));
}

TEST(SurfaceCodecOptionsTest, Builders)
{
    const auto integer = SurfaceCodecOptions::makeIntOption("Quality", 75, 0, 100, "q");
    EXPECT_EQ(integer->type, 2);
    EXPECT_EQ(integer->defaultValue, QVariant(75));
    EXPECT_EQ(integer->minValue, QVariant(0));
    EXPECT_EQ(integer->maxValue, QVariant(100));
    // Checked apart from the value because QVariant's comparison converts between numeric types,
    // so a 75 held as another integer type would pass the equality above.
    EXPECT_EQ(integer->defaultValue.metaType(), QMetaType::fromType<int>());

    const QList<QPair<QString, QVariant>> choices{{"default", QString("Default")}, {"rle", QString("RLE")}};
    const auto choice = SurfaceCodecOptions::makeChoiceOption("Compression", "default", choices, "c");
    EXPECT_EQ(choice->type, 9);
    EXPECT_EQ(choice->defaultValue, QVariant(QString("default")));
    EXPECT_FALSE(choice->minValue.isValid());
    EXPECT_FALSE(choice->maxValue.isValid());
    EXPECT_EQ(choice->choices, choices);
    // The default is kept as given, even when it is not among the choices.
    EXPECT_EQ(SurfaceCodecOptions::makeChoiceOption("C", "absent", choices, "")->defaultValue.toString(), "absent");

    const auto flag = SurfaceCodecOptions::makeBoolOption("Flag", false, "f");
    EXPECT_EQ(flag->type, 1);
    EXPECT_EQ(flag->defaultValue, QVariant(false));
    EXPECT_FALSE(flag->minValue.isValid());
}

TEST(SurfaceCodecFactoryTest, OptionTables)
{
    TableFactory factory;
    EXPECT_TRUE(factory.formatForSuffix("png").isEmpty());
    EXPECT_TRUE(factory.suffixesForFormat("png").isEmpty());

    SurfaceCodecOptions set;
    set.setOptionDesc("first", SurfaceCodecOptions::makeIntOption("First", 1, 0, 10, ""));
    set.setOptionDesc("second", SurfaceCodecOptions::makeBoolOption("Second", false, ""));
    // A value without a description: it stays in the registered set but does not become a current
    // value, as the two lookups below show.
    set.setValue("undescribed", 42);
    EXPECT_TRUE(factory.registerOptions(1, "fmt", set));

    SurfaceCodecOptions values;
    ASSERT_TRUE(factory.getOptionValues(values, 1, "fmt"));
    // Seeded from the defaults, 1 and false; the 42 is left out because nothing describes it.
    EXPECT_EQ(values.values(), (QVariantMap{{"first", 1}, {"second", false}}));
    EXPECT_TRUE(values.descriptions().isEmpty());

    SurfaceCodecOptions registered;
    ASSERT_TRUE(factory.getOptionDescriptions(registered, 1, "fmt"));
    EXPECT_EQ(registered.value("undescribed"), QVariant(42));
    EXPECT_EQ(registered.optionNames(), QStringList({"first", "second"}));

    // A second registration keeps current values and seeds only new names.
    SurfaceCodecOptions again;
    // The new default 5 does not replace the current 1, nor does true replace the false of
    // "second"; only "third" is new and takes its default.
    again.setOptionDesc("first", SurfaceCodecOptions::makeIntOption("First", 5, 0, 10, ""));
    again.setOptionDesc("second", SurfaceCodecOptions::makeBoolOption("Second", true, ""));
    again.setOptionDesc("third", SurfaceCodecOptions::makeBoolOption("Third", true, ""));
    factory.registerOptions(1, "fmt", again);
    ASSERT_TRUE(factory.getOptionValues(values, 1, "fmt"));
    EXPECT_EQ(values.values(), (QVariantMap{{"first", 1}, {"second", false}, {"third", true}}));

    SurfaceCodecOptions untouched;
    untouched.setValue("marker", 1);
    // The format text is matched with its case and the integer must match too; a failed lookup
    // leaves the target as it was.
    EXPECT_FALSE(factory.getOptionValues(untouched, 1, "FMT"));
    EXPECT_FALSE(factory.getOptionValues(untouched, 0, "fmt"));
    EXPECT_EQ(untouched.values(), (QVariantMap{{"marker", 1}}));

    SurfaceCodecOptions change;
    change.setValue("first", 7);
    // An invalid value is skipped, so "second" stays false, while "first" goes from 1 to 7 and
    // "extra" is stored although no description names it.
    change.setValue("second", QVariant());
    change.setValue("extra", "x");
    EXPECT_TRUE(factory.setOptionValues(1, "fmt", change));
    factory.getOptionValues(values, 1, "fmt");
    EXPECT_EQ(values.values(),
              (QVariantMap{{"extra", "x"}, {"first", 7}, {"second", false}, {"third", true}}));

    // An entry without descriptions takes no values.
    SurfaceCodecOptions bare;
    bare.setValue("v", 1);
    factory.registerOptions(1, "bare", bare);
    EXPECT_FALSE(factory.setOptionValues(1, "bare", change));
    EXPECT_FALSE(factory.setOptionValues(1, "unknown", change));
    // The target still holds the four "fmt" values here, so the empty result shows that a
    // successful lookup replaces the target's values instead of merging into them, and that the
    // refused change stored nothing.
    factory.getOptionValues(values, 1, "bare");
    EXPECT_TRUE(values.values().isEmpty());
}

TEST(SurfaceCodecFactoryTest, ChoiceDefaultBecomesCurrentValue)
{
    TableFactory factory;
    SurfaceCodecOptions set;
    set.setOptionDesc("c", SurfaceCodecOptions::makeChoiceOption(
                               "C", "default", {{"default", QString("Default")}, {"rle", QString("RLE")}}, ""));
    factory.registerOptions(1, "bmp", set);
    SurfaceCodecOptions values;
    ASSERT_TRUE(factory.getOptionValues(values, 1, "bmp"));
    // The current value is the key of the choice, "default", and not its display text "Default".
    EXPECT_EQ(values.value("c"), QVariant(QString("default")));
}
