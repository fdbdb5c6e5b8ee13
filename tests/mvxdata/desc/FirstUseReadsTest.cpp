// The node library read on four threads at once as the first thing done with
// it once built: its descriptions are read only after construction and from
// any thread, so every thread must find what one thread finds alone.
// scripts/check-first-use-reads.sh holds the table to the headers.
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FilterTable.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/OutputUsage.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ptv::MVXData::Desc;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

// One digit per truth value lets a reading join several of them, as in "11".
std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// The first filter of a fresh registry, its identifier and kind.
std::string describe(const std::shared_ptr<Filter>& filter)
{
    // A missing filter reads "-", so a failed lookup shows up as a different text and not as a
    // null dereference.
    return filter ? filter->identifier + ":" + std::to_string(int(filter->kind)) : std::string("-");
}

/// The usages are process-wide: the first row to read them builds them.
std::shared_ptr<int> usages()
{
    // onFresh needs something to build for each row; the usage rows ignore this int and go to
    // OutputUsage itself.
    return std::make_shared<int>(0);
}

// Each row joins an operation's name, a factory for the object to read and a reading that turns
// the result into text for comparison. The registry rows build a new Filters or Functions, so
// nothing read by an earlier row is left in the object. The readings take it by const reference,
// as they must not change what other threads read.
std::vector<FirstUseRead> rows()
{
    return {
        onFresh("Filters::getFilter", std::make_shared<Filters>,
                [](const Filters& f) {
                    const auto blend = f.getFilter("blend");
                    // Looks the filter up a second time by its own kind; the cast to int selects
                    // the lookup by kind. Both halves should name the same filter, and without
                    // "blend" the text is "-|-".
                    return describe(blend) + "|" + describe(blend ? f.getFilter(int(blend->kind)) : nullptr);
                }),
        onFresh("Filters::getTable", std::make_shared<Filters>,
                [](const Filters& f) { return std::to_string(f.getTable().byIdentifier().size()); }),
        onFresh("FilterTable::find", std::make_shared<Filters>,
                [](const Filters& f) { return describe(f.getTable().find("blend")); }),
        onFresh("FilterTable::find (by kind)", std::make_shared<Filters>,
                [](const Filters& f) {
                    const FilterTable& table = f.getTable();
                    std::string text;
                    // Each kind ends in ";", so one without a filter leaves "-;" and the others
                    // keep their place in the text.
                    for (int kind = 0; kind < 4; ++kind)
                        text += describe(table.find(kind)) + ";";
                    return text;
                }),
        onFresh("FilterTable::byIdentifier", std::make_shared<Filters>,
                [](const Filters& f) { return flag(f.getTable().byIdentifier().count("blend") == 1); }),
        onFresh("FilterTable::byKind", std::make_shared<Filters>,
                [](const Filters& f) { return std::to_string(f.getTable().byKind().size()); }),
        onFresh("Functions::getFunction", std::make_shared<Functions>,
                [](const Functions& f) {
                    // front() on an empty list is undefined, so an empty catalogue gives a null
                    // pointer here and skips both lookups below.
                    const auto first = f.functions().empty() ? nullptr : f.functions().front();
                    const auto found = first ? f.getFunction(first->identifier) : nullptr;
                    // The first digit says that the lookup by identifier returned the very same
                    // object, the second that its kind is found too. A filled catalogue should
                    // read "11"; an empty one reads "10", because null equals null.
                    return flag(found == first) + flag(first && f.getFunction(int(first->kind)) != nullptr);
                }),
        onFresh("Functions::functions", std::make_shared<Functions>,
                [](const Functions& f) { return std::to_string(f.functions().size()); }),
        onFresh("OutputUsage::getDefaultUsage", usages, [](int) { return OutputUsage::instance()->getDefaultUsage(); }),
        onFresh("OutputUsage::getUsageNames", usages,
                [](int) { return std::to_string(OutputUsage::instance()->getUsageNames().size()); }),
        onFresh("OutputUsage::getUsageName", usages, [](int) { return OutputUsage::instance()->getUsageName(1); }),
        onFresh("OutputUsage::hasUsage", usages,
                [](int) { return flag(OutputUsage::instance()->hasUsage(OutputUsage::instance()->getDefaultUsage())); }),
        onFresh("OutputUsage::findUsage", usages,
                [](int) {
                    int index = -1;
                    return flag(OutputUsage::instance()->findUsage(OutputUsage::instance()->getUsageName(1), index)) +
                           std::to_string(index);
                }),
        onFresh("OutputUsage::colorSpaceNames", usages,
                [](int) { return std::to_string(OutputUsage::colorSpaceNames().size()); }),
    };
}

// Adds nothing to the googletest base but the row type, which lets the test body fetch its row
// with GetParam().
class NodeLibraryFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(NodeLibraryFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

// googletest takes only letters, digits and underscores in a case name and wants each name once.
// An operation such as "FilterTable::find (by kind)" has colons, spaces and brackets, so it goes
// through firstUseCaseName, and two rows must not share an operation.
INSTANTIATE_TEST_SUITE_P(NodeLibrary, NodeLibraryFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
