/*
 * Runs a fixed set of options through the typed parser and checks error texts, typed results and
 * lookups by name. Some tests use a helper that returns a snapshot of one parse, while the others
 * keep the parser because they ask it for options and values afterwards. A parse can fail while
 * the arguments are read or when a text does not convert to the type of its option.
 */
#include "program/TypedCommandLineParser.h"

#include <QSize>

#include <gtest/gtest.h>

using namespace Ptv::Program;

namespace {

// The order matters, since one test compares the first five known names with it. Two options carry
// defaults that cannot give a single int, one unreadable and one with two texts, so that tests can
// check they are left out of the results.
QList<TypedCommandLineOption> testOptions()
{
    TypedCommandLineOption size(QStringList{"size", "s"}, QMetaType::Int, QStringLiteral("Size."));
    TypedCommandLineOption list(QStringList{"inputs", "input"}, QMetaType::QStringList);
    TypedCommandLineOption help(QStringList{"help", "h", "?"});
    TypedCommandLineOption verbose(QStringList{"verbose", "v"});
    TypedCommandLineOption scale(QStringLiteral("scale"), QMetaType::Double);
    scale.setDefaultValue(QStringLiteral("1.5"));
    TypedCommandLineOption broken(QStringLiteral("broken"), QMetaType::Int);
    broken.setDefaultValue(QStringLiteral("not a number"));
    TypedCommandLineOption tags(QStringLiteral("tags"), QMetaType::QStringList);
    tags.setDefaultValue(QStringLiteral("one"));
    TypedCommandLineOption pairs(QStringLiteral("pairs"), QMetaType::QStringList);
    pairs.setDefaultValues(QStringList{"a", "b"});
    TypedCommandLineOption area(QStringLiteral("area"), QMetaType::QSize);
    TypedCommandLineOption twoDefaults(QStringLiteral("two"), QMetaType::Int);
    twoDefaults.setDefaultValues(QStringList{"1", "2"});
    return {size, list, help, verbose, scale, broken, tags, pairs, area, twoDefaults};
}

struct Parsed
{
    bool ok;
    QString error;
    ParsedOptions results;
};

Parsed parse(const QStringList& arguments)
{
    TypedCommandLineParser parser;
    EXPECT_TRUE(parser.addOptions(testOptions()));
    Parsed parsed;
    // The first argument stands for the program name and is skipped by parsing; without it the
    // first real argument would be lost.
    parsed.ok = parser.parse(QStringList{"kestrune"} + arguments);
    parsed.error = parser.errorText();
    // Results are taken even after a failure, and before the parser goes out of scope.
    parsed.results = parser.results();
    return parsed;
}

} // namespace

TEST(TypedCommandLineParser, ErrorTexts)
{
    // Errors name the option as it was typed, so "-s" is reported as "Option s" and not as "Option
    // size". The last three rows have the wording of Qt's own parser.
    const QList<QPair<QStringList, QString>> cases{
        {{"--size", "12", "--size", "abc"},
         "Option size expected a value of type int, but received non-convertible \"abc\"."},
        {{"-s", "x"}, "Option s expected a value of type int, but received non-convertible \"x\"."},
        {{"--area", "1,2,3"}, "Option area expected a value of type QSize, but received non-convertible \"1,2,3\"."},
        {{"--nope"}, "Unknown option 'nope'."},
        {{"--size"}, "Missing value after '--size'."},
        {{"--help=yes"}, "Unexpected value after '--help'."},
    };
    for (const auto& [arguments, error] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Parsed parsed = parse(arguments);
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, error);
    }
}

TEST(TypedCommandLineParser, OnlyTheLastValueIsConverted)
{
    // With a repeated single-value option the earlier texts are ignored, so "abc" does no harm
    // here. The first row of ErrorTexts has the reverse order and fails.
    const Parsed parsed = parse({"--size", "abc", "--size", "12"});
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.results.value("size"), QVariant(12));
}

TEST(TypedCommandLineParser, ResultsHoldTypedValuesAndDefaults)
{
    // --input and --inputs name the same option, so their texts end up in one list, in
    // command-line order.
    const Parsed parsed = parse({"a.mvx", "-h", "--input", "x", "--inputs", "y", "--area", "3,4", "b.mvx"});
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    const ParsedOptions& r = parsed.results;
    EXPECT_EQ(r.positionalArguments, (QStringList{"a.mvx", "b.mvx"}));
    EXPECT_EQ(r.value("help"), QVariant(true));
    // A flag that was not given is still present as false, unlike a value option without a
    // default, which is absent.
    EXPECT_EQ(r.value("verbose"), QVariant(false));
    EXPECT_EQ(r.value("inputs"), QVariant(QStringList{"x", "y"}));
    EXPECT_EQ(r.value("area"), QVariant(QSize(3, 4)));
    EXPECT_EQ(r.value("scale"), QVariant(1.5));
    // The keys are the first names of the options, so "-h" is found under "help" and not under the
    // letter typed.
    EXPECT_FALSE(r.contains("h"));
    EXPECT_FALSE(r.contains("size"));   // neither given nor defaulted
    EXPECT_FALSE(r.contains("broken")); // unusable default
    EXPECT_FALSE(r.contains("two"));    // more than one default for a single value
    EXPECT_EQ(r.value("pairs"), QVariant(QStringList{"a", "b"}));
    // A single default text of a string list is kept.
    EXPECT_EQ(r.value("tags"), QVariant(QStringList{"one"}));
}

TEST(TypedCommandLineParser, CompactedShortOptions)
{
    TypedCommandLineParser parser;
    parser.addOptions(testOptions());
    // A single dash before several letters is read as a row of short options, so "-hv" sets both
    // help and verbose.
    ASSERT_TRUE(parser.parse({"kestrune", "-hv"}));
    EXPECT_EQ(parser.value("verbose"), QVariant(true));
    // Lookups on the parser accept an alias, which the keys of the results do not.
    EXPECT_EQ(parser.value("h"), QVariant(true));
}

TEST(TypedCommandLineParser, LookupsByName)
{
    TypedCommandLineParser parser;
    parser.addOptions(testOptions());
    ASSERT_TRUE(parser.parse({"kestrune", "--inputs", "a", "--input", "b", "-s", "3"}));
    ASSERT_NE(parser.findOption("input"), nullptr);
    EXPECT_EQ(parser.findOption("input")->names().first(), QStringLiteral("inputs"));
    EXPECT_EQ(parser.findOption("missing"), nullptr);
    EXPECT_FALSE(parser.value("missing").isValid());
    EXPECT_TRUE(parser.values("missing").isEmpty());
    // There is one entry for each occurrence, converted on its own: two uses give two lists of one
    // element, where the results would hold one merged list.
    EXPECT_EQ(parser.values("inputs"), (QList<QVariant>{QStringList{"a"}, QStringList{"b"}}));
    // A flag that is not given yields a single false, not an empty list.
    EXPECT_EQ(parser.values("help"), QList<QVariant>{QVariant(false)});
    EXPECT_EQ(parser.values(*parser.findOption("size")), QList<QVariant>{QVariant(3)});
    const QStringList known = parser.knownOptionNames();
    EXPECT_EQ(known.mid(0, 5), (QStringList{"size", "s", "inputs", "input", "help"}));
}

TEST(TypedCommandLineParser, DuplicateNamesAreRefused)
{
    TypedCommandLineParser parser;
    EXPECT_TRUE(parser.addOption(TypedCommandLineOption(QStringLiteral("output-path"), QMetaType::QString)));
    // Adding goes on after a refusal: the call returns false, yet "other" is registered. The
    // earlier declaration wins, so the type stays QString and does not become Int.
    EXPECT_FALSE(parser.addOptions({TypedCommandLineOption(QStringLiteral("output-path"), QMetaType::Int),
                                    TypedCommandLineOption(QStringLiteral("other"))}));
    EXPECT_EQ(parser.knownOptionNames(), (QStringList{"output-path", "other"}));
    EXPECT_EQ(parser.findOption("output-path")->valueType(), static_cast<int>(QMetaType::QString));
}

TEST(TypedCommandLineParser, ResultsAfterFailedParseHoldWhatQtCollected)
{
    TypedCommandLineParser parser;
    parser.addOptions(testOptions());
    // After a failed conversion the key exists but its value is invalid, so contains() alone does
    // not prove that a value is usable.
    EXPECT_FALSE(parser.parse({"kestrune", "pos", "--size", "x"}));
    const ParsedOptions r = parser.results();
    EXPECT_TRUE(r.contains("size"));
    EXPECT_FALSE(r.value("size").isValid());
    EXPECT_EQ(r.positionalArguments, QStringList{"pos"});
}
