// The resource each filter node uses is found through its parameter
// identifier, whatever that parameter's value type.
#include <string>

#include <gtest/gtest.h>

#include "FilterCases.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/Type.h"
#include "mvxdata/desc/filters/ResourceParameters.h"

using namespace Ptv::MVXData::Desc;

namespace {

// Checks both overloads, by kind and by identifier, and then that the parameter they name really
// exists in the filter's main set with the expected type, no connector and no default.
TEST(ResourceParameters, NamedByKindAndByFilterIdentifier)
{
    struct Expected
    {
        const char* filter;
        int kind;
        const char* parameter;
        int type;
    };
    const Expected cases[] = {
        {"blend", 1, "maskvectorresourcepath", Type::PATH},
        {"svg", 6, "vectorresourcepath", Type::PATH},
        {"bitmap", 17, "bitmapresourcepath", Type::PATH},
        {"text", 18, "fontdata", Type::STRING}, // a path held as a string
    };
    Filters registry;
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.filter);
        // Compares characters, not addresses, and reports a null name as a failure instead of
        // reading through it.
        ASSERT_STREQ(resourcePathParameter(e.kind), e.parameter);
        ASSERT_STREQ(resourcePathParameter(std::string(e.filter)), e.parameter);
        const auto filter = registry.getFilter(e.kind);
        ASSERT_TRUE(filter);
        const Parameter* parameter = filter->getMainParametersSet()->getParameter(e.parameter);
        ASSERT_TRUE(parameter);
        EXPECT_EQ(parameter->type, e.type);
        EXPECT_FALSE(parameter->isConnectable);
        EXPECT_TRUE(parameter->defaultValue.empty());
    }
    // No match gives a null pointer, not an empty string; "Text" fails because identifiers are
    // case-sensitive.
    EXPECT_EQ(resourcePathParameter(20), nullptr);
    EXPECT_EQ(resourcePathParameter(std::string("Text")), nullptr);
}

// Checks both directions: each PATH parameter must be the named one, so a filter has at most one
// such identifier, and a named parameter must exist. The text filter is covered only by the second
// half, as its "fontdata" is a STRING.
TEST(ResourceParameters, EveryPathParameterOfAFilterIsTheNamedOne)
{
    for (const FilterCases::Case& c : FilterCases::all()) {
        SCOPED_TRACE(c.identifier);
        const auto filter = c.build();
        const char* named = resourcePathParameter(c.kind);
        for (const Parameter* parameter : filter->getMainParametersSet()->parameters) {
            if (parameter->type == Type::PATH) {
                // Must come before the comparison below, which needs a name that is not null.
                ASSERT_NE(named, nullptr) << parameter->identifier;
                EXPECT_EQ(parameter->identifier, named);
            }
        }
        if (named) {
            EXPECT_TRUE(filter->getMainParametersSet()->getParameter(named));
        }
    }
}

} // namespace
