// Each filter description against its golden table, and the rules every
// description keeps (own common set first, index and main input, default
// holders, effective choice defaults).
#include <set>
#include <string>

#include <QString>

#include <gtest/gtest.h>

#include "FilterCases.h"
#include "FilterDump.h"
#include "data/Vec.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/Type.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXData::Desc;

namespace {

// The golden tables are found relative to the corpus directory, so the two must keep their places
// to each other. For "blur" the path ends in golden/blur.txt.
QString goldenPath(const char* identifier)
{
    return TestSupport::corpusDir() + QStringLiteral("/../mvxdata/desc/filters/golden/")
        + QString::fromLatin1(identifier) + QStringLiteral(".txt");
}

// The fixture has no state of its own; it only passes one row of the case table to each test.
class FilterGolden : public ::testing::TestWithParam<FilterCases::Case>
{
};

TEST_P(FilterGolden, DumpMatchesGoldenTable)
{
    const FilterCases::Case& c = GetParam();
    const QByteArray golden = TestSupport::readFile(goldenPath(c.identifier));
    // Stops with the path in the message when there is no golden text, before the comparison below
    // would report the whole dump as a difference.
    ASSERT_FALSE(golden.isEmpty()) << goldenPath(c.identifier).toStdString();

    const std::shared_ptr<Filter> filter = c.build();
    // An assertion and not an expectation, because the lines below dereference the filter.
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->identifier, c.identifier);
    EXPECT_EQ(filter->kind, c.kind);
    // The whole dump is compared as one text, so any change in a description that shows in the
    // dump needs the same change in its golden table.
    EXPECT_EQ(FilterDump::dumpFilter(*filter), golden.toStdString());
}

INSTANTIATE_TEST_SUITE_P(AllFilters, FilterGolden, ::testing::ValuesIn(FilterCases::all()),
                         [](const ::testing::TestParamInfo<FilterCases::Case>& info) {
                             // Names each test after its filter instead of a running number.
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // no name twice.
                             return std::string(info.param.identifier);
                         });

TEST(FilterDescriptions, EachStartsWithItsOwnCommonSetThenMain)
{
    // One dump of the common set serves as the yardstick for the first set of every filter.
    const std::string common = FilterDump::dumpSet(*Filters::makeCommonParameters());
    for (const FilterCases::Case& c : FilterCases::all()) {
        SCOPED_TRACE(c.identifier);
        const auto first = c.build();
        // Both filters stay alive until the end of the round. If the first were released early,
        // the second could reuse its memory and the address comparisons below would mean nothing.
        const auto second = c.build();
        // Has to stop the test on failure, since indexes 0 and 1 are read right after it.
        ASSERT_GE(first->parametersSets.size(), 2u);
        EXPECT_EQ(first->parametersSets[0]->identifier, "__common__");
        EXPECT_EQ(FilterDump::dumpSet(*first->parametersSets[0]), common);
        EXPECT_EQ(first->parametersSets[1]->identifier, "__main__");
        EXPECT_EQ(first->getMainParametersSet(), first->parametersSets[1]);
        EXPECT_FALSE(first->getParametersSet("Filters_parameters"));
        // Two builds share nothing: each filter owns its sets.
        EXPECT_NE(first->parametersSets[0], second->parametersSets[0]);
        EXPECT_NE(first->parametersSets[1], second->parametersSets[1]);
        // The sets are separate objects, but building must give the same content each time.
        EXPECT_EQ(FilterDump::dumpFilter(*first), FilterDump::dumpFilter(*second));
    }
}

TEST(FilterDescriptions, IndexAndMainInputFollowTheParameters)
{
    for (const FilterCases::Case& c : FilterCases::all()) {
        const auto filter = c.build();
        bool anyMainInput = false;
        for (const auto& set : filter->parametersSets) {
            SCOPED_TRACE(std::string(c.identifier) + " / " + set->identifier);
            std::set<std::string> identifiers;
            // The main input is worked out again from the parameters alone, so that the set's own
            // bookkeeping is checked against an independent result.
            const Parameter* expectedMainInput = nullptr;
            for (const Parameter* parameter : set->parameters) {
                // insert reports true only for the first parameter of an identifier. A later
                // duplicate is passed over, because the index must lead to the first.
                if (identifiers.insert(parameter->identifier).second) {
                    EXPECT_EQ(set->getParameter(parameter->identifier), parameter);
                }
                // Both conditions are needed: an image bit in the type and MAIN_INPUT in the
                // flags. The loop goes on after a match, so the last such parameter is the
                // expected one.
                if ((parameter->type & Type::IMAGE_TYPES) && (parameter->flags & MAIN_INPUT))
                    expectedMainInput = parameter;
            }
            // Catches stale or surplus entries, which the lookups above would not notice.
            EXPECT_EQ(set->byIdentifier.size(), identifiers.size());
            EXPECT_EQ(set->mainInput, expectedMainInput);
            anyMainInput = anyMainInput || set->mainInput;
        }
        // One set with a main input is enough for the filter to have one, whichever set it is.
        EXPECT_EQ(filter->hasMainInput(), anyMainInput) << c.identifier;
    }
}

// Readers take a default out of its holder by the parameter's type; every
// stored default must sit in a holder of one of the types the parameter
// accepts.
bool holderFits(int typeBit, const boost::any& value)
{
    using Ptv::Data::Vec;
    // Takes exactly one type bit; a combined value such as 0x900 would reach the default case.
    // any_cast on a pointer gives null for a holder of another type and does not throw.
    switch (typeBit) {
    case Type::COLOR:
    case Type::FLOAT4: return boost::any_cast<Vec<float, 4>>(&value) != nullptr;
    case Type::GRAYSCALE:
    case Type::FLOAT1: return boost::any_cast<Vec<float, 1>>(&value) != nullptr;
    case Type::BOOLEAN: return boost::any_cast<bool>(&value) != nullptr;
    case Type::INTEGER1:
        // The one numeric type with two holders: a Vec<int, 1>, or a bare unsigned int.
        return boost::any_cast<Vec<int, 1>>(&value) || boost::any_cast<unsigned int>(&value);
    case Type::INTEGER2: return boost::any_cast<Vec<int, 2>>(&value) != nullptr;
    case Type::INTEGER3: return boost::any_cast<Vec<int, 3>>(&value) != nullptr;
    case Type::INTEGER4: return boost::any_cast<Vec<int, 4>>(&value) != nullptr;
    case Type::FLOAT2: return boost::any_cast<Vec<float, 2>>(&value) != nullptr;
    case Type::FLOAT3: return boost::any_cast<Vec<float, 3>>(&value) != nullptr;
    case Type::STRING:
    case Type::PATH: return boost::any_cast<std::string>(&value) != nullptr;
    // Types without a holder of their own, such as FXMAP_PARAMETER, accept no default.
    default: return false;
    }
}

TEST(FilterDescriptions, DefaultsSitInHoldersOfTheirType)
{
    int defaults = 0;
    for (const FilterCases::Case& c : FilterCases::all()) {
        const auto filter = c.build();
        for (const auto& set : filter->parametersSets) {
            for (const Parameter* parameter : set->parameters) {
                // Having no default is allowed; only stored ones are checked.
                if (parameter->defaultValue.empty())
                    continue;
                ++defaults;
                bool fits = false;
                // Tries each single bit up to and including TEMPLATE1, and one fitting bit is
                // enough. For type 0x903 with a Vec<float, 4>, bits 0x1 and 0x800 fit while 0x2
                // and 0x100 do not.
                for (int bit = 1; bit <= Type::TEMPLATE1; bit <<= 1) {
                    if ((parameter->type & bit) && holderFits(bit, parameter->defaultValue))
                        fits = true;
                }
                EXPECT_TRUE(fits) << c.identifier << " / " << parameter->identifier << ": "
                                  << FilterDump::dumpDefault(parameter->defaultValue);
            }
        }
    }
    // Without this the test would also pass if no filter stored a default and nothing had been
    // checked.
    EXPECT_GT(defaults, 0);
}

// The default of a choice parameter as readers take it: the value of the
// first item flagged exactly DEFAULT_ITEM, 0 when none is.
int choiceDefault(const Parameter& parameter)
{
    const auto it = findEnumItemByFlags(parameter.enumItems, DEFAULT_ITEM);
    // The result is the item's value, not its position in the list; the two differ once items have
    // explicit values.
    return it == parameter.enumItems.end() ? 0 : it->value;
}

TEST(FilterDescriptions, ChoiceDefaultsAsReadersTakeThem)
{
    struct Expected
    {
        // Filter, set and parameter are given by identifier, and together they lead to one
        // parameter.
        const char* filter;
        const char* set;
        const char* parameter;
        int value;
    };
    // An expected 0 can come from a flagged item of value 0 or from no flagged item at all. The
    // rows with 1, 2 and 3 show that the flag is really followed.
    const Expected cases[] = {
        {"transformation", "__main__", "mipmapmode", 0},
        {"transformation", "__main__", "filtering", 0},
        {"shuffle", "__main__", "channelred", 0},
        {"shuffle", "__main__", "channelgreen", 1},
        {"shuffle", "__main__", "channelblue", 2},
        {"shuffle", "__main__", "channelalpha", 3},
        {"blend", "__main__", "blendingmode", 0},
        {"blend", "__main__", "colorblending", 0},
        {"bitmap", "__main__", "resizemethod", 0},
        {"dyngradient", "__main__", "uvselector", 0},
        {"text", "__main__", "alignment", 1},
        {"distance", "__main__", "distancemode", 0},
        {"fxmaps", "paramset", "imagefiltering", 0},
        // Marked 0x800 and 0x401, never exactly DEFAULT_ITEM.
        {"fxmaps", "paramset", "blendingmode", 0},
    };
    Filters registry;
    for (const Expected& e : cases) {
        SCOPED_TRACE(std::string(e.filter) + " / " + e.parameter);
        // The filter must be held while its set and parameter are in use, because the parameter
        // below is a plain pointer into the set.
        const auto filter = registry.getFilter(e.filter);
        ASSERT_TRUE(filter);
        const auto set = filter->getParametersSet(e.set);
        ASSERT_TRUE(set);
        const Parameter* parameter = set->getParameter(e.parameter);
        ASSERT_TRUE(parameter);
        EXPECT_EQ(choiceDefault(*parameter), e.value);
        // A dropdown states its default through its items, so a stored value beside them would be
        // a second source. The parameter distancemode is exempt from this check.
        if ((parameter->flags & DROPDOWN) && parameter->identifier != "distancemode") {
            EXPECT_TRUE(parameter->defaultValue.empty());
        }
    }
}

} // namespace
