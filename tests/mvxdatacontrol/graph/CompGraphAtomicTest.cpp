/*
 * Checks the atomics that describe compnodes: their URLs, labels and colors, and the plugin
 * descriptions made from them. An atomic is either one of four interface kinds, told by the URL
 * path, or a filter, told by the uid in the query. The provider lists and creates both by URL, and
 * the registry passes requests on to the providers added to it. For a plugin description,
 * getModuleTypes turns type flags into the accepted types of the input and output properties. The
 * expected types are written as pairs of kind and modifier, and their order counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "module/PluginDesc.h"
#include "module/Type.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompGraphAtomic.h"
#include "mvxdatacontrol/graph/CompGraphAtomicProvider.h"
#include "mvxdatacontrol/graph/GraphAtomicRegistry.h"

using namespace Ptv::MVXDataControl;

TEST(CompGraphAtomicTest, InterfaceAtomics)
{
    const struct
    {
        int kind;
        const char* url;
        const char* label;
        QColor color;
    } cases[] = {
        {CompGraphAtomic::InputGrayscale, "graphatomic://compnode_inputgrayscale", "Input Grayscale", {163, 161, 178}},
        {CompGraphAtomic::InputColor, "graphatomic://compnode_inputcolor", "Input Color", {163, 161, 178}},
        {CompGraphAtomic::InputNumeric, "graphatomic://compnode_inputnumeric", "Input Value", {163, 161, 178}},
        {CompGraphAtomic::Output, "graphatomic://compnode_output", "Output", {132, 130, 153}},
    };
    for (const auto& c : cases) {
        const CompGraphAtomic atomic(c.kind);
        EXPECT_EQ(atomic.getUrl(), QString::fromLatin1(c.url));
        EXPECT_EQ(atomic.getLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(atomic.getColor(), c.color) << c.url;
        EXPECT_EQ(atomic.getColor().alpha(), 255);
        // The member and the static function must give the same text for a kind.
        EXPECT_EQ(atomic.getDescription(), CompGraphAtomic::getDescription(c.kind));
        EXPECT_EQ(atomic.getCategory(), QStringLiteral("compnode"));
        EXPECT_FALSE(atomic.isPassthrough());
        EXPECT_EQ(CompGraphAtomic::kindFromPath(QString::fromLatin1(c.url).mid(14)), c.kind);
    }
    EXPECT_EQ(CompGraphAtomic::getDescription(2),
              QStringLiteral("Provides an entry point for an external color image into a graph."));
    EXPECT_EQ(CompGraphAtomic::getDescription(4),
              QStringLiteral("Provides an exit point for an image or raw value out of a graph. Images can be exported "
                             "as bitmaps."));
    // The numbers just outside the four interface kinds have no description and give an empty
    // text.
    EXPECT_TRUE(CompGraphAtomic::getDescription(0).isEmpty());
    EXPECT_TRUE(CompGraphAtomic::getDescription(5).isEmpty());
    // Paths are compared with case, and 0 is the answer for a path that names no kind.
    EXPECT_EQ(CompGraphAtomic::kindFromPath(QStringLiteral("Compnode_output")), 0);

    // A kind outside the known ones can still be constructed; its URL is the bare scheme, and
    // label, color and icon are empty or invalid.
    const CompGraphAtomic unknown(7);
    EXPECT_EQ(unknown.getUrl(), QStringLiteral("graphatomic://"));
    EXPECT_TRUE(unknown.getLabel().isEmpty());
    EXPECT_FALSE(unknown.getColor().isValid());
    EXPECT_TRUE(unknown.getIcon().isNull());
}

TEST(CompGraphAtomicTest, FilterAtomics)
{
    const std::shared_ptr<GraphAtomic> conversion = CompGraphAtomic::createFilterAtomic(3);
    ASSERT_NE(conversion, nullptr);
    EXPECT_EQ(conversion->getUrl(), QStringLiteral("graphatomic://compnode?uid=3"));
    EXPECT_EQ(conversion->getLabel(), QStringLiteral("Grayscale Conversion"));
    EXPECT_FALSE(conversion->getDescription().isEmpty());
    EXPECT_EQ(conversion->getColor().alpha(), 255);
    // An unknown filter uid gives null here, whereas constructing the atomic directly with such a
    // uid succeeds, as FilterPluginDescriptions shows.
    EXPECT_EQ(CompGraphAtomic::createFilterAtomic(9999), nullptr);

    const QList<std::shared_ptr<GraphAtomic>> filters = CompGraphAtomic::getFilterAtomics();
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(filters.isEmpty());
    for (const auto& atomic : filters) {
        const auto* comp = dynamic_cast<const CompGraphAtomic*>(atomic.get());
        ASSERT_NE(comp, nullptr);
        const auto filter = CompGraphAtomic::getFilterDescription(comp->getFilterKind());
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->flags & 0x80000, 0) << filter->identifier; // hidden ones stay out
    }
}

TEST(CompGraphAtomicTest, ProviderListsAndCreatesByUrl)
{
    CompGraphAtomicProvider provider;
    const QList<std::shared_ptr<GraphAtomic>> atomics = provider.getAtomics();
    // The indices below count back from the end, so fewer than four atomics would read out of
    // range.
    ASSERT_GE(atomics.size(), 4);
    // The interface atomics come last, after the filters. Counting from the end keeps the test
    // independent of how many filters there are.
    const QStringList lastUrls{atomics[atomics.size() - 4]->getUrl(), atomics[atomics.size() - 3]->getUrl(),
                               atomics[atomics.size() - 2]->getUrl(), atomics[atomics.size() - 1]->getUrl()};
    EXPECT_EQ(lastUrls, (QStringList{QStringLiteral("graphatomic://compnode_inputcolor"),
                                     QStringLiteral("graphatomic://compnode_inputgrayscale"),
                                     QStringLiteral("graphatomic://compnode_inputnumeric"),
                                     QStringLiteral("graphatomic://compnode_output")}));

    // The uid in the query means something only for the path "compnode"; an interface atomic
    // ignores it and keeps filter kind 0.
    const auto output = std::dynamic_pointer_cast<CompGraphAtomic>(
        provider.createAtomic(QStringLiteral("graphatomic://compnode_output?uid=7")));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getKind(), CompGraphAtomic::Output);
    EXPECT_EQ(output->getFilterKind(), 0u);

    const auto dot = std::dynamic_pointer_cast<CompGraphAtomic>(
        provider.createAtomic(QStringLiteral("graphatomic://compnode?uid=26")));
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isPassthrough());
    EXPECT_EQ(dot->getFilterKind(), 26u);
    // A uid that is no number does not prevent creation: the result is an atomic with filter kind
    // 0, not null.
    const auto noUid =
        std::dynamic_pointer_cast<CompGraphAtomic>(provider.createAtomic(QStringLiteral("graphatomic://compnode?uid=x")));
    ASSERT_NE(noUid, nullptr);
    EXPECT_EQ(noUid->getFilterKind(), 0u);

    // A foreign scheme and an unknown path both give null.
    EXPECT_EQ(provider.createAtomic(QStringLiteral("file://compnode")), nullptr);
    EXPECT_EQ(provider.createAtomic(QStringLiteral("graphatomic://compnode_other")), nullptr);

    // The registry is shared by the whole process, so the next expectation holds only while no
    // earlier test has added a provider for these URLs. The provider added here stays registered
    // for the tests that run later.
    GraphAtomicRegistry& registry = GraphAtomicRegistry::instance();
    EXPECT_EQ(registry.createAtomic(QStringLiteral("graphatomic://compnode_output")), nullptr);
    registry.addProvider(std::make_unique<CompGraphAtomicProvider>());
    EXPECT_NE(registry.createAtomic(QStringLiteral("graphatomic://compnode_output")), nullptr);
    // Equal sizes mean that the registry lists this provider's atomics and nothing else.
    EXPECT_EQ(registry.getAtomics().size(), atomics.size());
}

namespace {

using Ptv::Module::Type;

// Builds types from pairs of kind and modifier, keeping their order, since the results are
// compared as ordered vectors.
std::vector<Type> typesOf(std::initializer_list<std::pair<int, int>> kindsAndModifiers)
{
    std::vector<Type> types;
    for (const auto& entry : kindsAndModifiers)
        types.emplace_back(entry.first, entry.second);
    return types;
}

// Reads the table through getOrdered, so comparing the names also checks the order in which the
// properties were added.
std::vector<std::string> namesOf(const Ptv::Module::PropertyDescMapT<Ptv::Module::PropertyDesc>& table)
{
    std::vector<std::string> names;
    for (const auto& desc : table.getOrdered())
        names.push_back(desc->getName());
    return names;
}

} // namespace

TEST(CompGraphAtomicTest, ModuleTypesOfValueTypeFlags)
{
    const std::vector<Type> valueTypes =
        typesOf({{2, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}});
    // Flags are read from the lowest bit up. 0x18801 is 0x1 + 0x800 + 0x8000 + 0x10000 and gives
    // {23, 2}, {17, 0}, {29, 0} and {1, 0} in that order. 4084 is 0xFF4, nine set bits for the
    // nine value types. 0x4000 and 0x8000 share one type, which is listed once even when both are
    // set, while 0x2000, 0x20000 and 0x40000 add no type.
    const struct
    {
        int flags;
        std::vector<Type> types;
    } cases[] = {
        {0, {}},
        {0x1, typesOf({{23, 2}})},
        {0x2, typesOf({{14, 2}})},
        {3, typesOf({{23, 2}, {14, 2}})},
        {0x102, typesOf({{14, 2}, {14, 0}})},
        {4084, valueTypes},
        {0x1000, typesOf({{28, 0}})},
        {0x4000, typesOf({{29, 0}})},
        {0x8000, typesOf({{29, 0}})},
        {0x4000 | 0x8000, typesOf({{29, 0}})},
        {0x10000, typesOf({{1, 0}})},
        {0x2000, {}},
        {0x20000 | 0x40000, {}},
        {0x18801, typesOf({{23, 2}, {17, 0}, {29, 0}, {1, 0}})},
    };
    for (const auto& c : cases) {
        const std::vector<Type> types = getModuleTypes(c.flags);
        EXPECT_EQ(types, c.types) << c.flags;
        for (const Type& type : types)
            EXPECT_EQ(type.getMeta(), nullptr);
    }
}

TEST(CompGraphAtomicTest, InterfacePluginDescriptions)
{
    const std::vector<Type> valueTypes =
        typesOf({{2, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}});
    // The output node takes images as well as values. The image types have to come first, because
    // the first accepted type is also the property's own type.
    std::vector<Type> outputTypes = typesOf({{23, 2}, {14, 2}});
    outputTypes.insert(outputTypes.end(), valueTypes.begin(), valueTypes.end());
    const struct
    {
        int kind;
        const char* identifier;
        const char* input;
        const char* output;
        std::vector<Type> types;
    } cases[] = {
        {CompGraphAtomic::InputGrayscale, "graphatomic://compnode_inputgrayscale", nullptr, "unique_filter_output",
         typesOf({{14, 2}})},
        {CompGraphAtomic::InputColor, "graphatomic://compnode_inputcolor", nullptr, "unique_filter_output",
         typesOf({{23, 2}})},
        {CompGraphAtomic::InputNumeric, "graphatomic://compnode_inputnumeric", nullptr, "unique_filter_output",
         valueTypes},
        {CompGraphAtomic::Output, "graphatomic://compnode_output", "inputNodeOutput", nullptr, outputTypes},
        {7, "graphatomic://", nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        const CompGraphAtomic atomic(c.kind);
        const auto desc = atomic.createPluginDesc();
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->getIdentifier(), c.identifier);
        EXPECT_EQ(desc->getPluginKind(), "compnode");
        EXPECT_EQ(desc->getMetadata().getDisplayName(), atomic.getLabel().toStdString());
        EXPECT_EQ(desc->getMetadata().getDescription(), atomic.getDescription().toStdString());
        // Input atomics have only an output property, the output atomic has only an input, and
        // kind 7 has neither.
        EXPECT_EQ(desc->getInputs().size(), c.input ? 1u : 0u) << c.identifier;
        EXPECT_EQ(desc->getOutputs().size(), c.output ? 1u : 0u) << c.identifier;
        const auto property = c.input ? desc->getInputs().get(c.input)
                              : c.output ? desc->getOutputs().get(c.output)
                                         : nullptr;
        // The row of kind 7 ends here. Its type list is empty, so calling front() on it below
        // would be undefined.
        if (!property)
            continue;
        EXPECT_EQ(property->getAcceptedTypes().getTypes(), c.types) << c.identifier;
        EXPECT_EQ(property->getType(), c.types.front());
    }
    // A new description each time.
    const CompGraphAtomic output(CompGraphAtomic::Output);
    // Compares pointers. Both descriptions are alive during the comparison, so equal addresses
    // could only mean a shared object.
    EXPECT_NE(output.createPluginDesc(), output.createPluginDesc());
    EXPECT_EQ(output.createPluginDesc()->getMetadata().getDisplayName(), "Output");
    // The base answers nothing.
    EXPECT_EQ(GraphAtomic(QStringLiteral("graphatomic://x")).createPluginDesc(), nullptr);
}

TEST(CompGraphAtomicTest, FilterPluginDescriptions)
{
    // "svg": its only connector takes an image or a value (2307) and is
    // described by the image types.
    const auto svg = CompGraphAtomic::createFilterAtomic(6)->createPluginDesc();
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->getIdentifier(), "graphatomic://compnode?uid=6");
    EXPECT_EQ(svg->getMetadata().getDisplayName(), "SVG");
    EXPECT_EQ(namesOf(svg->getInputs()), std::vector<std::string>{"background"});
    // 2307 is 0x1 + 0x2 + 0x100 + 0x800, for which getModuleTypes would also list {14, 0} and {17,
    // 0}. The connector's description keeps just the two image types.
    EXPECT_EQ(svg->getInputs().get("background")->getAcceptedTypes().getTypes(), typesOf({{23, 2}, {14, 2}}));
    EXPECT_EQ(namesOf(svg->getOutputs()), std::vector<std::string>{"unique_filter_output"});
    EXPECT_EQ(svg->getOutputs().get("unique_filter_output")->getAcceptedTypes().getTypes(),
              typesOf({{23, 2}, {14, 2}}));

    // Every listed filter: one input per connector name, in parameter order
    // (a name repeated in a later set, as in the FX-map's node sets, is
    // described once), and the single output with the filter's output types.
    for (const auto& atomic : CompGraphAtomic::getFilterAtomics()) {
        const auto* comp = dynamic_cast<const CompGraphAtomic*>(atomic.get());
        const auto filter = CompGraphAtomic::getFilterDescription(comp->getFilterKind());
        std::vector<std::string> connectors;
        for (const auto& set : filter->parametersSets) {
            for (const auto* parameter : set->parameters) {
                // Builds the expected names with the first occurrence winning, which matches
                // addInputProperty refusing a name that is already there.
                if (parameter->isConnectable &&
                    std::find(connectors.begin(), connectors.end(), parameter->identifier) == connectors.end())
                    connectors.push_back(parameter->identifier);
            }
        }
        const auto desc = atomic->createPluginDesc();
        EXPECT_EQ(namesOf(desc->getInputs()), connectors) << filter->identifier;
        // Has to be fatal, since the next check reads the output property by name.
        ASSERT_EQ(desc->getOutputs().size(), 1u);
        EXPECT_EQ(desc->getOutputs().get("unique_filter_output")->getAcceptedTypes().getTypes(),
                  getModuleTypes(filter->outputTypes))
            << filter->identifier;
    }

    // A filter kind the node library does not know: no properties.
    const CompGraphAtomic unknown(QStringLiteral("graphatomic://compnode?uid=9999"), CompGraphAtomic::Filter);
    const auto none = unknown.createPluginDesc();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->getInputs().empty());
    EXPECT_TRUE(none->getOutputs().empty());
    // Starts as true so that a get which never wrote the flag would fail the check below.
    bool found = true;
    none->getMetadata().get("displayName", &found);
    EXPECT_FALSE(found);
}

TEST(CompGraphAtomicTest, AddPropertyAnnouncesAddedProperties)
{
    auto desc = std::make_shared<Ptv::Module::PluginDesc>("id", "compnode");
    int inputsChanged = 0;
    int outputsChanged = 0;
    // Both connections are kept in locals so that they last until the counters are checked.
    auto inputs = desc->inputsChanged.connect([&inputsChanged] { ++inputsChanged; });
    auto outputs = desc->outputsChanged.connect([&outputsChanged] { ++outputsChanged; });

    EXPECT_TRUE(addInputProperty(desc, "a", 0x2));
    EXPECT_TRUE(addInputProperty(desc, "b", 0x100));
    // The name is taken, so the call returns false, announces nothing and leaves the first
    // property as it was. Three calls therefore raise the counter only to 2, and the type of "a"
    // checked below is still the one from 0x2.
    EXPECT_FALSE(addInputProperty(desc, "a", 0x1));
    EXPECT_EQ(inputsChanged, 2);
    EXPECT_EQ(outputsChanged, 0);
    EXPECT_EQ(namesOf(desc->getInputs()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(desc->getInputs().get("a")->getType(), Type(Type::KindFloat, Type::ModifierVarying));

    // Inputs and outputs are separate tables, so "a" is free here. Flags of 0 still add a
    // property, one with an empty type.
    EXPECT_TRUE(addOutputProperty(desc, "a", 0));
    EXPECT_FALSE(addOutputProperty(desc, "a", 0x1));
    EXPECT_EQ(outputsChanged, 1);
    EXPECT_TRUE(desc->getOutputs().get("a")->getType().isEmpty());
    // A null description is refused with false.
    EXPECT_FALSE(addInputProperty(nullptr, "x", 0x1));
}
