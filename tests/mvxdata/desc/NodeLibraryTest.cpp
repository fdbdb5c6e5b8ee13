// The node library's registries, each dumped once and compared with the
// golden tables of NodeLibrary.golden, plus the behaviours that a table
// cannot show.

#include <memory>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "NodeLibraryDump.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/OutputUsage.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/StaticVariables.h"
#include "mvxdata/desc/Type.h"

using namespace Ptv::MVXData::Desc;

namespace {

// The file is read at the first call and kept for the whole run. The macro must be a string
// literal, as it is joined with the rest of the path at compile time.
const std::map<std::string, std::string>& golden()
{
    static const auto sections =
        DescDump::readGolden(KESTRUNE_TEST_CORPUS_DIR "/../mvxdata/desc/NodeLibrary.golden");
    return sections;
}

// A final line feed adds no extra line: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Compares line by line and names the first difference.
void expectSection(const std::string& section, const std::string& dump)
{
    const auto it = golden().find(section);
    // A failed ASSERT leaves only this function, so a test that checks several sections goes on to
    // the next one.
    ASSERT_NE(it, golden().end()) << "no golden section [" << section << "]";
    const auto expected = lines(it->second);
    // Without this check an empty section would match an empty dump and the test would pass
    // without comparing anything.
    ASSERT_FALSE(expected.empty()) << "empty golden section [" << section << "]";
    const auto actual = lines(dump);
    // Stops at the shorter of the two texts so that neither is read past its end; surplus lines
    // are left to the count check below.
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        if (expected[i] != actual[i]) {
            // The number counts the lines kept by readGolden within the section, not lines of the
            // golden file, where comments and blank lines also stand.
            ADD_FAILURE() << "[" << section << "] line " << i + 1 << "\n  golden: " << expected[i]
                          << "\n  actual: " << actual[i];
            // One added or lost line shifts all that follow, so further differences would say
            // nothing new.
            return;
        }
    }
    // Reached when the common part agrees: a golden section of three lines against a dump of four
    // fails here.
    EXPECT_EQ(expected.size(), actual.size()) << "[" << section << "] line count";
}

TEST(NodeLibraryGolden, CommonAndInputParameterSets)
{
    // The set returned by the call lives until the end of the full expression, so dereferencing it
    // within the argument is valid.
    expectSection("common-parameters", DescDump::parametersSet(*Filters::makeCommonParameters()));
    expectSection("input-parameters", DescDump::parametersSet(*Filters::makeInputParameters()));
}

TEST(NodeLibraryGolden, FunctionCatalogue)
{
    // A registry built here has only its own functions, untouched by the test that adds one.
    const Functions registry;
    expectSection("functions", DescDump::functions(registry));
}

TEST(NodeLibraryGolden, SystemVariablesNodeColoursUsagesAndMarkup)
{
    // These five dumps take no registry; they read process-wide instances and static functions, so
    // a change made to those in this process would show up here.
    expectSection("system-variables", DescDump::systemVariables());
    expectSection("node-colours", DescDump::nodeColors());
    expectSection("output-usages", DescDump::outputUsages());
    expectSection("usage-colour-space-codes", DescDump::usageColorSpaceCodes());
    expectSection("markup-names", DescDump::markupNames());
}

// One row per registered filter: all 26 kinds but 20, "motionblur" unlisted.
TEST(NodeLibraryGolden, FilterRegistry)
{
    const Filters filters;
    expectSection("filter-registry", DescDump::filterRegistry(filters));
}

// Registration keeps the first filter of a key, so a clash of identifiers or of kinds would make
// one of the two counts smaller. Equal counts of 25, and of 26 with the unlisted filter, show that
// neither occurs.
TEST(FilterRegistry, AllBuildersRegisteredOnceEach)
{
    const Filters filters;
    EXPECT_EQ(filters.getTable().byIdentifier().size(), 25u);
    EXPECT_EQ(filters.getTable().byKind().size(), 25u);
    // Not const, because setIncludeUnlisted changes what getTable() returns.
    Filters withUnlisted;
    withUnlisted.setIncludeUnlisted(true);
    EXPECT_EQ(withUnlisted.getTable().byIdentifier().size(), 26u);
    EXPECT_EQ(withUnlisted.getTable().byKind().size(), 26u);

    // "motionblur" is found by identifier and kind, but not listed.
    const auto motionBlur = filters.getFilter("motionblur");
    ASSERT_NE(motionBlur, nullptr);
    EXPECT_EQ(filters.getFilter(FILTER_MOTIONBLUR), motionBlur);
    EXPECT_EQ(filters.getTable().find("motionblur"), nullptr);
    // Two lookups must give the same object, not two equal ones.
    EXPECT_EQ(filters.getFilter("blend"), filters.getFilter("blend"));
}

TEST(FilterRegistry, MissingKeysGiveEmptyPointers)
{
    const Filters filters;
    // FILTER_COMPINSTANCE is a kind of the enumeration that has no filter, while 27 and -1 lie
    // outside the registered kinds. "Blend" shows that identifiers are compared with case.
    EXPECT_EQ(filters.getFilter(FILTER_COMPINSTANCE), nullptr);
    EXPECT_EQ(filters.getFilter(27), nullptr);
    EXPECT_EQ(filters.getFilter(-1), nullptr);
    EXPECT_EQ(filters.getFilter("Blend"), nullptr);
    EXPECT_EQ(filters.getFilter(""), nullptr);
}

TEST(FilterRegistry, RegistrationKeepsTheFirstFilterOfAKeyAndSkipsUnlisted)
{
    FilterTable complete;
    FilterTable listed;
    // The first two filters share the identifier "x" but have kinds 3 and 4, which separates the
    // two ways of looking a filter up.
    auto first = std::make_shared<Filter>("x", 3, 2, "X", "X", "");
    auto sameIdentifier = std::make_shared<Filter>("x", 4, 2, "X2", "X", "");
    // The second flag bit makes sure that UNLISTED is tested as a bit and not by comparing the
    // whole flags value.
    auto unlisted = std::make_shared<Filter>("u", 5, 3, UNLISTED | 0x2000, "U", "U", "");
    Filters::registerFilter(complete, listed, first);
    Filters::registerFilter(complete, listed, sameIdentifier);
    Filters::registerFilter(complete, listed, unlisted);
    // A null filter must be passed over and leave both tables as they are.
    Filters::registerFilter(complete, listed, nullptr);
    EXPECT_EQ(complete.find("x"), first);
    // The lookups by identifier and by kind are filled independently: "x" still gives the first
    // filter, but kind 4 was free and gives the second.
    EXPECT_EQ(complete.find(4), sameIdentifier);
    EXPECT_EQ(complete.find("u"), unlisted);
    EXPECT_EQ(listed.find("u"), nullptr);
    EXPECT_EQ(listed.find(5), nullptr);
    // Only "x" is left: its second filter adds no new identifier and "u" is unlisted.
    EXPECT_EQ(listed.byIdentifier().size(), 1u);
}

// Every filter starts with its own common set, equal to a freshly built one,
// and every stored default sits in the holder that the readers of its type
// take (a different holder makes them throw).
TEST(FilterRegistry, CommonSetsAndDefaultHolders)
{
    const Filters filters;
    const std::string common = DescDump::parametersSet(*Filters::makeCommonParameters());
    // Holds addresses to find sets shared between filters. The registry keeps the sets alive for
    // the whole loop, so an address cannot be used again by another set.
    std::set<ParametersSet*> commonSets;
    for (const auto& [identifier, filter] : filters.getTable().byIdentifier()) {
        SCOPED_TRACE(identifier);
        ASSERT_FALSE(filter->parametersSets.empty());
        EXPECT_EQ(DescDump::parametersSet(*filter->parametersSets.front()), common);
        // insert() reports false if the address is already there, that is if two filters share one
        // common set. Equal contents alone would not show this.
        EXPECT_TRUE(commonSets.insert(filter->parametersSets.front().get()).second);
        for (const auto& set : filter->parametersSets) {
            for (const Parameter* p : set->parameters) {
                if (p->defaultValue.empty())
                    continue;
                const std::string holder = DescDump::defaultValue(p->defaultValue);
                // Cuts the dump at its first bracket: "Vec<float,2>(1,1)" gives "Vec<float,2>".
                // For a colour the cut falls inside the outer type and leaves
                // "Color<Vec<float,4>", which is why the accepted names below lack the closing
                // ">". A new format in defaultValue has to keep this prefix.
                const std::string kind = holder.substr(0, holder.find('('));
                std::set<std::string> accepted;
                // The type is a bit mask but is matched here as a whole value, so each combination
                // in use needs its own case; one that is not listed falls to the default and is
                // accepted as it is.
                switch (p->type) {
                case Type::BOOLEAN: accepted = {"bool"}; break;
                case Type::INTEGER1: accepted = {"unsigned", "Vec<int,1>"}; break;
                case Type::INTEGER2: accepted = {"Vec<int,2>"}; break;
                case Type::INTEGER3: accepted = {"Vec<int,3>"}; break;
                case Type::INTEGER4: accepted = {"Vec<int,4>"}; break;
                case Type::FLOAT1:
                case Type::GRAYSCALE:
                case Type::FLOAT1 | Type::GRAYSCALE:
                case Type::VALUE_TYPES: accepted = {"Vec<float,1>"}; break;
                case Type::FLOAT2: accepted = {"Vec<float,2>"}; break;
                case Type::FLOAT3: accepted = {"Vec<float,3>", "Color<Vec<float,3>"}; break;
                case Type::FLOAT4:
                case Type::COLOR:
                case Type::FLOAT4 | Type::COLOR:
                case Type::COLOR_OR_GRAYSCALE_VALUE:
                case Type::COLOR_OR_GRAYSCALE_VALUE | Type::IMAGE_TYPES:
                    accepted = {"Vec<float,4>", "Color<Vec<float,4>"};
                    break;
                case Type::STRING:
                case Type::PATH: accepted = {"string"}; break;
                // Accepting the kind just found makes the check below pass for such a type.
                default: accepted = {kind}; break; // types the readers do not dispatch on
                }
                EXPECT_TRUE(accepted.count(kind))
                    << p->identifier << " type " << p->type << " holds " << holder;
            }
        }
    }
}

TEST(CommonParameters, IdentifiersOrderAndDropdownDefaults)
{
    const auto set = Filters::makeCommonParameters();
    // An ASSERT, because the loop below indexes six parameters.
    ASSERT_EQ(set->parameters.size(), 6u);
    const char* order[] = {"outputsize", "format", "pixelsize", "pixelratio", "tiling",
                           "randomseed"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(set->parameters[i]->identifier, order[i]);
        // The lookup must return the same pointer as the list, not an equal copy.
        EXPECT_EQ(set->getParameter(order[i]), set->parameters[i]);
    }
    struct Case
    {
        const char* identifier;
        int value;
        const char* item;
    };
    // These dropdowns store no default value; the preselected entry is the item that carries
    // DEFAULT_ITEM. For "tiling" that is the item with value 3.
    for (const Case& c : {Case{"format", 0, "8_bits_per_channel"}, Case{"pixelratio", 1, "square"},
                          Case{"tiling", 3, "h_and_v_tiling"}}) {
        const Parameter* p = set->getParameter(c.identifier);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->defaultValue.empty());
        const auto item = findEnumItemByFlags(p->enumItems, DEFAULT_ITEM);
        // The iterator is dereferenced next, so a list without a marked item has to stop the test
        // here.
        ASSERT_NE(item, p->enumItems.end());
        EXPECT_EQ(item->value, c.value);
        EXPECT_EQ(item->identifier, c.item);
    }
    // Each call builds a new set, so a filter that changes its own set does not affect another's.
    // The first set is still alive, so the two addresses cannot coincide.
    EXPECT_NE(Filters::makeCommonParameters(), set);
    EXPECT_EQ(Filters::makeInputParameters()->getParameter("bitmapresourcepath")->type,
              Type::PATH);
}

TEST(FunctionCatalogue, LookupsByIdentifierAndKind)
{
    const Functions registry;
    // The checks after the loop repeat this number, so a new function means changing 87 and the
    // highest kind 86 together.
    ASSERT_EQ(registry.functions().size(), 87u);
    std::set<int> kinds;
    std::set<std::string> identifiers;
    for (const auto& f : registry.functions()) {
        kinds.insert(f->kind);
        identifiers.insert(f->identifier);
        // Both lookups must lead back to the object in the list. A function whose identifier or
        // kind was already taken would fail here, since the first one keeps the key.
        EXPECT_EQ(registry.getFunction(f->identifier), f);
        EXPECT_EQ(registry.getFunction(f->kind), f);
        // A kind that uses its template type has exactly one template mask.
        bool usesTemplate = f->outputType == Type::TEMPLATE1;
        for (const auto& input : f->inputs)
            usesTemplate = usesTemplate || (input.types & Type::TEMPLATE1);
        // The rule holds both ways: a function with no TEMPLATE1 in its output or inputs must have
        // no mask at all.
        EXPECT_EQ(f->templateTypes.size(), usesTemplate ? 1u : 0u) << f->identifier;
    }
    // 87 different kinds with 0 as the lowest and 86 as the highest leave no gap in the numbering.
    EXPECT_EQ(kinds.size(), 87u);
    EXPECT_EQ(*kinds.begin(), 0);
    EXPECT_EQ(*kinds.rbegin(), 86);
    EXPECT_EQ(identifiers.size(), 87u);

    const auto constFloat = registry.getFunction("const_float1");
    ASSERT_NE(constFloat, nullptr);
    EXPECT_EQ(constFloat->kind, FUNCTION_CONST_FLOAT1);
    EXPECT_EQ(registry.getFunction(21), constFloat);
    EXPECT_EQ(registry.getFunction(86)->identifier, "passthrough");
    // 87 and -1 lie just outside the range; the empty identifier and the capital in "Add" must
    // miss as well.
    EXPECT_EQ(registry.getFunction(87), nullptr);
    EXPECT_EQ(registry.getFunction(-1), nullptr);
    EXPECT_EQ(registry.getFunction(""), nullptr);
    EXPECT_EQ(registry.getFunction("Add"), nullptr);
    EXPECT_TRUE(registry.getFunction("add")->properties.empty());
}

TEST(FunctionCatalogue, DuplicateKeysKeepTheFirstDescription)
{
    Functions registry;
    // The new function needs a kind that is still free, so that only its identifier "add" clashes.
    const auto newKind = static_cast<FunctionsEnum>(FUNCTIONS_COUNT);
    auto second = std::make_shared<Function>("add", newKind, Type::FLOAT1,
                                             Function::Inputs{}, "late", "");
    registry.add(second);
    registry.add(nullptr);
    // The taken identifier keeps its old function while the free kind leads to the new one. The
    // list takes the new function in any case and grows from 87 to 88; the null pointer adds
    // nothing.
    EXPECT_NE(registry.getFunction("add"), second);
    EXPECT_EQ(registry.getFunction(newKind), second);
    EXPECT_EQ(registry.functions().size(), 88u);
    EXPECT_EQ(registry.functions().back(), second);
}

TEST(FunctionRecord, TemplateTypeZeroIsNotStoredAndInputsAppendByValue)
{
    const Function::Inputs none;
    // appendInput returns a longer list and leaves its argument alone, so none stays empty and one
    // keeps a single input after two has been built.
    const auto one = Function::appendInput(none, Function::Input("a", Type::FLOAT1, "A"));
    const auto two = Function::appendInput(one, Function::Input("b", Type::FLOAT1, 0, "B", "b"));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].description, "b");

    // A copy is moved into the constructor, because two is used again for the runtime function
    // below.
    Function::Inputs moved = two;
    const Function generic("g", FUNCTION_ADD, 0, Type::TEMPLATE1, std::move(moved), "Operator",
                           "G", "");
    // The 0 given as template mask means that there is none, so it must not be stored as an entry,
    // even though the output type is TEMPLATE1.
    EXPECT_TRUE(generic.templateTypes.empty());
    const Function runtime("instance", FUNCTION_INSTANCE, Type::FLOAT1, two, "Label", "Help");
    EXPECT_EQ(runtime.inputs.size(), 2u);
    EXPECT_TRUE(runtime.category.empty());
    // The short constructor takes neither a category nor a value type, so these stay empty and 0.
    EXPECT_EQ(runtime.valueType, 0);
}

TEST(SystemVariables, ContextQueries)
{
    const StaticVariables* variables = StaticVariables::instance();
    EXPECT_EQ(StaticVariables::instance(), variables);
    // Joins the names in the order returned, each followed by a space, so the expected texts check
    // order as well as membership.
    auto names = [&](int mask, int type) {
        std::string text;
        for (const auto* v : variables->variablesFor(mask, type))
            text += v->name + " ";
        return text;
    };
    // Type 0 sets no limit on the type, so this lists each variable that fits the contexts in mask
    // 3.
    EXPECT_EQ(names(3, 0), "$time $size $sizelog2 $normalformat $uvtile $tiling $pixelratio "
                           "$physicalsize $depth $depthpow2 $number $pos ");
    EXPECT_EQ(names(1, Type::FLOAT2), "$size $sizelog2 ");
    // "$pos" is absent for mask 1 but present for mask 5, so sharing one context bit with the mask
    // is enough.
    EXPECT_EQ(names(5, Type::FLOAT2), "$size $sizelog2 $pos ");
    // The type is compared as a whole: no variable has FLOAT1 | FLOAT2 as its type, although some
    // have FLOAT2 alone.
    EXPECT_EQ(names(7, Type::FLOAT1 | Type::FLOAT2), "");
}

TEST(OutputUsages, LookupsAndAddedEntries)
{
    OutputUsage* usages = OutputUsage::instance();
    // A value that no lookup returns, so that the check after the failed lookups can tell that
    // index was left alone.
    int index = -7;
    EXPECT_TRUE(usages->findUsage("sheenRoughness", index));
    EXPECT_EQ(index, 52);
    index = -7;
    EXPECT_FALSE(usages->findUsage("IOR", index));
    EXPECT_FALSE(usages->findUsage("Diffuse", index));
    EXPECT_EQ(index, -7);
    EXPECT_TRUE(usages->hasUsage("baseColor"));
    EXPECT_FALSE(usages->hasUsage("basecolor"));

    ASSERT_EQ(usages->getUsageNames().size(), 53u);
    // With 53 names, 52 is the last valid index and 53 the first one past the end.
    EXPECT_EQ(usages->getUsageName(52), "sheenRoughness");
    // Past the end: an empty name instead of a read outside the list.
    EXPECT_EQ(usages->getUsageName(53), "");
    // The largest unsigned value would become -1 if the range check were made on a signed int.
    EXPECT_EQ(usages->getUsageName(0xFFFFFFFFu), "");
}

// Adding an entry changes the process-wide list, so it runs in a child
// process: a duplicate is appended and announced once.
TEST(OutputUsages, AddEntryAppendsAndAnnounces)
{
    // In this style the child starts the test program afresh and runs only this test, so its list
    // does not depend on tests that ran before, nor on threads already started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child would not reach the parent, so the checks are folded into
    // one bool and passed on as the exit code. The second "diffuse" lands at index 53 and makes 54
    // names, while findUsage still returns the first one at index 0.
    EXPECT_EXIT(
        {
            OutputUsage* usages = OutputUsage::instance();
            std::vector<std::string> announced;
            QObject::connect(usages, &OutputUsage::entryAdded,
                             [&](std::string value) { announced.push_back(value); });
            usages->addEntry("diffuse");
            int first = -1;
            const bool ok = announced == std::vector<std::string>{"diffuse"}
                && usages->getUsageNames().size() == 54 && usages->getUsageName(53) == "diffuse"
                && usages->findUsage("diffuse", first) && first == 0;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
