/*
 * Pins how option texts become typed QVariant values and back, and how TypedCommandLineOption
 * builds its value names and defaults on top of those conversions. The table tests cover text to
 * value, value to text and type id to documented name, one row per case. The option tests set
 * defaults and read them back both as texts and as typed values, so a change in either direction
 * of conversion shows up there as well. No state is shared between the tests.
 */
#include "program/OptionValues.h"
#include "program/TypedCommandLineOption.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Ptv::Program;

namespace {

// Passed where a QMetaType id is expected, so one table can hold flags and typed options side by
// side. It is negative and so cannot equal any of the QMetaType ids used here.
constexpr int Flag = TypedCommandLineOption::BooleanFlag;

// One row of the text-to-value table. A failing row leaves the expected value empty, because the
// loop then only demands an invalid result.
struct FromTextCase
{
    int type;
    QString text;
    bool ok;
    QVariant expected; // checked when ok
};

} // namespace

TEST(OptionValues, FlagMarkerIsTheDocumentedPattern)
{
    // The exact number is pinned, so changing the constant fails here even if all conversions
    // still agree with each other.
    EXPECT_EQ(Flag, -1555772944);
}

TEST(OptionValues, ValueFromTextTable)
{
    // Bool words match by exact case: "true" passes and "True" fails. Integers are decimal, so
    // "0x10" fails instead of giving 16. Pairs need exactly two complete parts, which rules out
    // "12", "12," and "12,34,56". A string list takes the whole text as one element, so "a b"
    // gives one entry. Empty text is a valid string but neither a valid bool nor a valid
    // character.
    const QList<FromTextCase> cases{
        {Flag, "yes", true, QVariant(true)},
        {QMetaType::Bool, "true", true, QVariant(true)},
        {QMetaType::Bool, "on", true, QVariant(true)},
        {QMetaType::Bool, "1", true, QVariant(true)},
        {QMetaType::Bool, "off", true, QVariant(false)},
        {QMetaType::Bool, "no", true, QVariant(false)},
        {QMetaType::Bool, "True", false, {}},
        {QMetaType::Bool, "", false, {}},
        {QMetaType::Int, "-42", true, QVariant(-42)},
        {QMetaType::Int, "0x10", false, {}},
        {QMetaType::Int, "abc", false, {}},
        {QMetaType::UInt, "7", true, QVariant(7u)},
        {QMetaType::UInt, "-7", false, {}},
        {QMetaType::LongLong, "-9000000000", true, QVariant(-9000000000LL)},
        {QMetaType::ULongLong, "18000000000000000000", true, QVariant(18000000000000000000ULL)},
        {QMetaType::Double, "2.5", true, QVariant(2.5)},
        {QMetaType::Double, "x", false, {}},
        {QMetaType::QString, "", true, QVariant(QString())},
        {QMetaType::QString, "any text", true, QVariant(QStringLiteral("any text"))},
        {QMetaType::QStringList, "a b", true, QVariant(QStringList{"a b"})},
        {QMetaType::QByteArray, QStringLiteral("\u00e9"), true, QVariant(QByteArray("\xc3\xa9"))},
        {QMetaType::QUrl, "file:///tmp/a.mvx", true, QVariant(QUrl("file:///tmp/a.mvx"))},
        {QMetaType::QUrl, "http://[::1", false, {}},
        {QMetaType::QSize, "12,34", true, QVariant(QSize(12, 34))},
        {QMetaType::QSize, "12,", false, {}},
        {QMetaType::QSize, "12,34,56", false, {}},
        {QMetaType::QSize, "12", false, {}},
        {QMetaType::QPoint, "-1,2", true, QVariant(QPoint(-1, 2))},
        {QMetaType::QPoint, "1x,2", false, {}},
        {QMetaType::QPointF, "1x,2", false, {}},
        {QMetaType::QSizeF, "1.5,2", true, QVariant(QSizeF(1.5, 2))},
        {QMetaType::Char, "x", true, QVariant(QChar('x'))},
        {QMetaType::Char, "", false, {}},
        {QMetaType::Char, "xy", false, {}},
        {QMetaType::UnknownType, "1", false, {}},
        {QMetaType::User, "1", false, {}},
        {QMetaType::QDate, "2020-01-01", false, {}},
    };
    for (const FromTextCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 text '%2'").arg(c.type).arg(c.text).toStdString());
        // Starts as the opposite of the expected result, so a conversion that never writes the
        // flag fails the check below.
        bool ok = !c.ok;
        const QVariant value = valueFromText(c.type, c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.expected);
            // QVariant can compare numbers of different types as equal, for example 7 and 7u, so
            // the type id has to be compared separately.
            EXPECT_EQ(value.typeId(), c.expected.typeId());
        } else {
            // A failed conversion must give an invalid variant, not a default such as 0 that could
            // pass for a real value.
            EXPECT_FALSE(value.isValid());
        }
    }
}

TEST(OptionValues, RealPairsUseSinglePrecision)
{
    bool ok = false;
    const QVariant value = valueFromText(QMetaType::QPointF, QStringLiteral("0.1,2"), &ok);
    ASSERT_TRUE(ok);
    // The parts go through float: 0.1 becomes about 0.10000000149, and widening it to double keeps
    // that error, so x differs from the double 0.1. The 2 is exact in both precisions and shows no
    // difference.
    EXPECT_EQ(value.toPointF().x(), static_cast<double>(0.1f));
    EXPECT_NE(value.toPointF().x(), 0.1);
    EXPECT_EQ(value.toPointF().y(), 2.0);
}

TEST(OptionValues, ValuesFromTextsKeepsFailuresInPlace)
{
    bool ok = true;
    // One bad text clears the flag for the whole list but does not shorten it. "x" leaves an
    // invalid entry at index 1, so "3" stays at index 2 and results still line up with the inputs.
    const QList<QVariant> values = valuesFromTexts(QMetaType::Int, {"1", "x", "3"}, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], QVariant(1));
    EXPECT_FALSE(values[1].isValid());
    EXPECT_EQ(values[2], QVariant(3));

    // The flag is still false from the call above, so this shows that success writes true and does
    // not just leave the flag alone.
    valuesFromTexts(QMetaType::Int, {"1", "2"}, &ok);
    EXPECT_TRUE(ok);
}

TEST(OptionValues, ValueToTextTable)
{
    // Reals get six significant digits, so 0.1234567 is written as 0.123457 and loses precision. A
    // list is joined with spaces, which reading does not split again. A plain char is written as
    // its character, while a QChar counts as an advanced type, even though reading a
    // QMetaType::Char gives a QChar.
    const QList<QPair<QVariant, QString>> cases{
        {QVariant(), "(N/A)"},
        {QVariant(true), "yes"},
        {QVariant(false), "no"},
        {QVariant(-3), "-3"},
        {QVariant(3u), "3"},
        {QVariant(-9000000000LL), "-9000000000"},
        {QVariant(9000000000ULL), "9000000000"},
        {QVariant(0.1234567), "0.123457"},
        {QVariant(1e20), "1e+20"},
        {QVariant(QStringLiteral("t")), "t"},
        {QVariant(QStringList{"a", "b"}), "a b"},
        {QVariant(QByteArray("\xc3\xa9")), QStringLiteral("\u00e9")},
        {QVariant(QUrl("file:///a b")), "file:///a b"},
        {QVariant(QSize(3, 4)), "3,4"},
        {QVariant(QPoint(-3, 4)), "-3,4"},
        {QVariant(QSizeF(1.5, 2)), "1.5,2"},
        {QVariant(QPointF(0.25, -1)), "0.25,-1"},
        {QVariant::fromValue('c'), "c"},
        {QVariant(QChar('c')), "(Advanced type)"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(valueToText(value), text);
    }
    // The list form converts entry by entry, and an invalid value keeps its place as "(N/A)".
    EXPECT_EQ(valuesToTexts({QVariant(1), QVariant()}), (QStringList{"1", "(N/A)"}));
}

TEST(OptionValues, BoolFromTextOutsideWordLists)
{
    bool ok = true;
    // The return value and the flag are separate answers. For an unknown word the result is true
    // and for empty text it is false, both with the flag cleared.
    EXPECT_TRUE(boolFromText(QStringLiteral("maybe"), &ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(boolFromText(QString(), &ok));
    EXPECT_FALSE(ok);
    // "0" returns false just like the empty text above, and only the flag tells a real false from
    // a text that was not understood.
    EXPECT_FALSE(boolFromText(QStringLiteral("0"), &ok));
    EXPECT_TRUE(ok);
}

TEST(OptionValues, DocumentedTypeNames)
{
    // Several types share a name, as Int and LongLong do, so a name cannot be mapped back to its
    // type. An id without a name of its own, here QDate, falls back to "unknown".
    const QList<QPair<int, QString>> cases{
        {Flag, "flag"},
        {QMetaType::Bool, "bool"},
        {QMetaType::Int, "integer"},
        {QMetaType::LongLong, "integer"},
        {QMetaType::UInt, "non-negative integer"},
        {QMetaType::ULongLong, "non-negative integer"},
        {QMetaType::Double, "real"},
        {QMetaType::QString, "string"},
        {QMetaType::QStringList, "string list"},
        {QMetaType::QByteArray, "bytes"},
        {QMetaType::QUrl, "url"},
        {QMetaType::QSize, "integer,integer"},
        {QMetaType::QPoint, "integer,integer"},
        {QMetaType::QSizeF, "real,real"},
        {QMetaType::QPointF, "real,real"},
        {QMetaType::Char, "character"},
        {QMetaType::UnknownType, "invalid"},
        {QMetaType::User, "user"},
        {QMetaType::QDate, "unknown"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(documentedTypeName(type), name) << type;
}

TEST(TypedCommandLineOption, ValueNamesFollowTheType)
{
    // The default value name is the Qt type name in lower case, so QSize gives "qsize". QString
    // and QStringList break the pattern and both give "string".
    const QList<QPair<int, QString>> cases{
        {QMetaType::Int, "int"},       {QMetaType::UInt, "uint"},          {QMetaType::Double, "double"},
        {QMetaType::QSize, "qsize"},   {QMetaType::QString, "string"},     {QMetaType::QStringList, "string"},
        {QMetaType::QPointF, "qpointf"}, {QMetaType::LongLong, "qlonglong"},
    };
    for (const auto& [type, valueName] : cases) {
        TypedCommandLineOption option(QStringLiteral("x"), type);
        EXPECT_EQ(option.valueName(), valueName) << type;
    }

    TypedCommandLineOption named(QStringList{"alias", "a"}, QMetaType::QString, QStringLiteral("Aliases."));
    named.setValueName(QStringLiteral("aliasname://path"));
    EXPECT_EQ(named.valueName(), QStringLiteral("aliasname://path"));
    EXPECT_EQ(named.description(), QStringLiteral("Aliases."));
    // A changed type keeps an existing value name; a flag shows none.
    named.setValueType(QMetaType::Int);
    EXPECT_EQ(named.valueName(), QStringLiteral("aliasname://path"));
    named.setValueType(TypedCommandLineOption::BooleanFlag);
    EXPECT_TRUE(named.valueName().isEmpty());
    EXPECT_EQ(named.typeName(), QStringLiteral("Boolean flag"));
}

TEST(TypedCommandLineOption, FlagHasNoValueNameNorTypedDefaults)
{
    TypedCommandLineOption flag(QStringList{"recursive", "r"});
    EXPECT_TRUE(flag.isFlag());
    EXPECT_TRUE(flag.valueName().isEmpty());
    // "yes" is a text that valueFromText accepts for a flag, yet the typed defaults stay empty: a
    // flag has none, whatever is set.
    flag.setDefaultValue(QStringLiteral("yes"));
    EXPECT_TRUE(flag.typedDefaultValues().isEmpty());
    EXPECT_TRUE(TypedCommandLineOption(QStringLiteral("f"), QStringLiteral("d")).isFlag());
}

TEST(TypedCommandLineOption, DefaultsAreConvertedToTheType)
{
    TypedCommandLineOption real(QStringLiteral("scale"), QMetaType::Double);
    // The default is stored as text and parsed again on reading, so the typed value is the
    // shortened 0.123457 and not the number passed in.
    real.setDefaultValue(QVariant(0.1234567));
    EXPECT_EQ(real.defaultValues(), QStringList{"0.123457"});
    ASSERT_EQ(real.typedDefaultValues().size(), 1);
    EXPECT_EQ(real.typedDefaultValues().first(), QVariant(0.123457));

    TypedCommandLineOption list(QStringLiteral("tags"), QMetaType::QStringList);
    // Setting one list value joins it into the single text "a b", which reads back as a list of
    // one element. Separate entries need setDefaultValues with one text for each.
    list.setDefaultValue(QVariant(QStringList{"a", "b"}));
    EXPECT_EQ(list.defaultValues(), QStringList{"a b"});
    EXPECT_EQ(list.typedDefaultValues(), QList<QVariant>{QVariant(QStringList{"a b"})});

    TypedCommandLineOption size(QStringLiteral("size"), QMetaType::QSize);
    // A default that cannot be converted is kept as an invalid entry, so typed values and texts
    // have matching indexes.
    size.setDefaultValues(QStringList{"1,2", "bad"});
    ASSERT_EQ(size.typedDefaultValues().size(), 2);
    EXPECT_EQ(size.typedDefaultValues()[0], QVariant(QSize(1, 2)));
    EXPECT_FALSE(size.typedDefaultValues()[1].isValid());

    TypedCommandLineOption count(QStringLiteral("count"), QMetaType::Int);
    // A value of the wrong type is not refused when set. True turns into the text "yes", and only
    // reading that as an Int fails.
    count.setDefaultValues(QList<QVariant>{QVariant(3), QVariant(true)});
    EXPECT_EQ(count.defaultValues(), (QStringList{"3", "yes"}));
    EXPECT_EQ(count.typedDefaultValues()[0], QVariant(3));
    EXPECT_FALSE(count.typedDefaultValues()[1].isValid());
}

TEST(TypedCommandLineOption, FromQtOptionAndCopies)
{
    QCommandLineOption withValue(QStringList{"out", "o"}, QStringLiteral("Output."), QStringLiteral("path"),
                                 QStringLiteral("here"));
    // In Qt an option takes a value only if it has a value name. "path" therefore makes this one a
    // string option, while the option below has none and becomes a flag.
    const TypedCommandLineOption typed(withValue);
    EXPECT_EQ(typed.valueType(), static_cast<int>(QMetaType::QString));
    EXPECT_EQ(typed.valueName(), QStringLiteral("path"));
    EXPECT_EQ(typed.typedDefaultValues(), QList<QVariant>{QVariant(QStringLiteral("here"))});

    const TypedCommandLineOption flag{QCommandLineOption(QStringLiteral("f"))};
    EXPECT_TRUE(flag.isFlag());

    TypedCommandLineOption copy = typed;
    EXPECT_EQ(copy.names(), typed.names());
    EXPECT_EQ(copy.valueType(), typed.valueType());
    EXPECT_EQ(copy.typedDefaultValues(), typed.typedDefaultValues());
}
