// The module layer's shared objects read on four threads at once as the
// first thing done with them once made: every thread must find what one
// thread finds alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "module/IOType.h"
#include "module/Metadata.h"
#include "module/MetaProviderRegistry.h"
#include "module/PluginConnectionRules.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/Type.h"
#include "module/TypeMeta.h"
#include "module/Value.h"
#include "module/ValueConverterBaseTypes.h"
#include "module/ValueWriter.h"
#include "module/WidgetDesc.h"
#include "module/WidgetDescMgr.h"
#include "module/ColorRGBA.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

namespace {

using namespace Ptv::Module;

/// A registry of three descriptions, made afresh for each round.
std::shared_ptr<PluginDescMgr> freshRegistry()
{
    // Each call builds a registry of its own, so nothing read or left behind in one round reaches
    // the next. The readers below count on these contents: the size row gives "3", the walk gives
    // three names and the lookup has "::m::b" to find.
    auto registry = std::make_shared<PluginDescMgr>();
    for (const char* identifier : {"::m::a", "::m::b", "::m::c"})
        registry->addPluginDesc(std::make_shared<PluginDesc>(identifier, "compnode"));
    return registry;
}


// Readers hand back text for comparison, so a yes or no becomes "1" or "0". Flags can be joined
// into one answer: the equality row gives "10" when the list type equals its twin and differs from
// an empty type, and the inequality row then gives "01".
std::string flag(bool value)
{
    return value ? "1" : "0";
}

// Emptiness is tested before valueToString is asked, so an unset default or range end still gives
// a text that can be compared. The rows further down write the same "-" for an object that was not
// found.
std::string text(const Value& value)
{
    return value.isEmpty() ? std::string("-") : valueToString(value);
}

/// A description of a node with two inputs and an output, a default, a
/// range and a widget: what the module layer shares once built.
std::shared_ptr<PluginDesc> freshPluginDesc()
{
    // All writing to the description happens in this function, before the pointer is handed out.
    // The readers take the object by const reference, so the threads meet only in const calls.
    auto desc = std::make_shared<PluginDesc>("::m::node", "compnode");
    // The default is made for the same type as the property itself, which gives the isCompatible
    // row a matching value to ask about.
    auto amount = std::make_shared<PropertyDesc>("amount", Type(Type::KindFloat), Value::createDefault(Type(Type::KindFloat)));
    amount->getMetadata().setDisplayName("Amount");
    amount->getMetadata().setUsage("amount");
    amount->getMetadata().setHardRange(Value::makeZero(Type(Type::KindFloat)), Value::makeDefaultRangeMax(Type(Type::KindFloat)));
    desc->addInput(amount);
    // This input is made from a list of types instead of a single one, so the description holds
    // both forms. The property rows read "amount", not this one.
    desc->addInput(std::make_shared<PropertyDesc>("any", std::vector<Type>{Type(Type::KindInt), Type(Type::KindFloat)}));
    // The getOutputs row takes the front of the ordered outputs and the connection rules row names
    // "out", so this output must stay. With two inputs and one output the getProperties row gives
    // 2 + 10 * 1 = 12, and a property counted on the wrong side would change that number.
    desc->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindColorRGBA)));
    desc->getMetadata().setDescription("a node");
    return desc;
}

// The plug-in description is a temporary that ends with the return statement, while the returned
// shared pointer keeps the property alive on its own. The key must stay the name given to the
// first input above, or the property rows would have no object to read.
std::shared_ptr<PropertyDesc> freshPropertyDesc()
{
    return freshPluginDesc()->getInputs().get("amount");
}

// The texts differ from one another, so a read that mixed up two entries on one thread would give
// another string than the lone read does.
std::shared_ptr<Metadata> freshMetadata()
{
    auto metadata = std::make_shared<Metadata>();
    metadata->setDescription("described");
    metadata->setDisplayName("Shown");
    // Both this and the plain group are set, so getDisplayGroupOrGroup has to choose. The display
    // group comes first when it is there, which gives "Group" in that row and "inner" in the
    // getGroup row.
    metadata->setDisplayGroup("Group");
    metadata->setGroup("inner");
    metadata->setUsage("amount");
    // Without an entry getColorSpace answers 1, so a 2 shows that the stored entry was really
    // found and read.
    metadata->setColorSpace(2);
    // Both flags are set against what they are without an entry, visible and not read-only. Pin
    // visibility is left alone, so its row reads an entry that is absent.
    metadata->setVisible(false);
    metadata->setReadOnly(true);
    metadata->setHardRange(Value::makeZero(Type(Type::KindInt)), Value::makeHighest(Type(Type::KindInt)));
    metadata->setSoftRange(Value::makeZero(Type(Type::KindInt)), Value::makeDefaultRangeMax(Type(Type::KindInt)));
    return metadata;
}

/// A type of a list of four float3 values, and a plain float.
std::shared_ptr<Type> freshListType()
{
    // The list gives the size, the element type and the modifier rows something to read, while the
    // enum, struct and matrix rows put their question to a type that is a list. Each call makes a
    // new Type object, so anything a type works out at its first use is not there yet when the
    // threads start.
    return std::make_shared<Type>(Type::makeList(Type(Type::KindFloat3), 4));
}

// Each row names an operation, gives a maker for a fresh object and a reader that turns the answer
// into text. The maker is separate from the reader so that the reader's call is the first use of
// the object. A reader must give the same text whenever it is asked about equal objects: a count,
// a flag or a name, but not an address. Names must stay distinct, because the test case names are
// made from them.
std::vector<TestSupport::FirstUseRead> descriptionRows()
{
    using TestSupport::onFresh;
    using T = Type;
    using P = PluginDesc;
    using D = PropertyDesc;
    using M = Metadata;
    // Readers that get a pointer answer only whether it is null or go on to a name behind it. Rows
    // that pass nullptr to valueToString or valueFromString want the answer given without a value,
    // which must merely be the same on each thread. The isCompatibleWith row passes the object to
    // itself, so both sides of the comparison are the shared one. Rows on a service that needs no
    // object hand over a dummy int.
    return {
        onFresh("PluginDescMgr::size", freshRegistry, [](const PluginDescMgr& r) { return std::to_string(r.size()); }),
        onFresh("Type::getKind", freshListType, [](const T& t) { return std::to_string(t.getKind()); }),
        onFresh("Type::getModifier", freshListType, [](const T& t) { return std::to_string(t.getModifier()); }),
        onFresh("Type::getMeta", freshListType, [](const T& t) { return flag(t.getMeta() != nullptr); }),
        onFresh("Type::isEmpty", freshListType, [](const T& t) { return flag(t.isEmpty()); }),
        onFresh("Type::operator==", freshListType,
                [](const T& t) { return flag(t == Type::makeList(Type(Type::KindFloat3), 4)) + flag(t == Type()); }),
        onFresh("Type::operator!=", freshListType,
                [](const T& t) { return flag(t != Type::makeList(Type(Type::KindFloat3), 4)) + flag(t != Type()); }),
        onFresh("ColorRGBA::rgb", [] { return std::make_shared<ColorRGBA>(ColorRGB(0.25f, 0.5f, 0.75f), 0.5f); },
                [](const ColorRGBA& c) { return std::to_string(c.rgb().g); }),
        onFresh("Type::isCompatibleWith", freshListType, [](const T& t) { return flag(t.isCompatibleWith(t)); }),
        onFresh("Type::getListSize", freshListType, [](const T& t) { return std::to_string(t.getListSize()); }),
        onFresh("Type::getListElementType", freshListType, [](const T& t) { return t.getListElementType().toString(); }),
        onFresh("Type::getEnumDesc", freshListType, [](const T& t) { return flag(t.getEnumDesc() != nullptr); }),
        onFresh("Type::getStructDesc", freshListType, [](const T& t) { return flag(t.getStructDesc() != nullptr); }),
        onFresh("Type::getMatrixDesc", freshListType, [](const T& t) { return flag(t.getMatrixDesc() != nullptr); }),
        onFresh("Type::getPluginDesc", [] { return std::make_shared<Type>(Type::makePlugin(freshPluginDesc())); },
                [](const T& t) { return t.getPluginDesc() ? t.getPluginDesc()->getIdentifier() : "-"; }),
        onFresh("Type::toString", freshListType, [](const T& t) { return t.toString(); }),
        onFresh("Type::fromString", freshListType, [](const T& t) { return flag(Type::fromString(t.toString()) == t); }),
        onFresh("Type::createDefault", freshListType, [](const T& t) { return text(t.createDefault()); }),
        onFresh("Type::createDefaultList", freshListType, [](const T& t) { return text(t.createDefaultList(t)); }),
        onFresh("Type::valueToString", freshListType, [](const T& t) { return t.valueToString(nullptr); }),
        onFresh("Type::valueFromString", freshListType, [](const T& t) { return flag(t.valueFromString(nullptr, "x")); }),
        onFresh("Type::Meta::getName", freshListType, [](const T& t) { return t.getMeta()->getName(); }),
        onFresh("Type::Meta::equals", freshListType, [](const T& t) { return flag(t.getMeta()->equals(*t.getMeta())); }),
        onFresh("Type::Meta::getElementTypeName", freshListType, [](const T& t) { return t.getMeta()->getElementTypeName(); }),
        onFresh("Type::Meta::getDimensionCount", freshListType,
                [](const T& t) { return std::to_string(t.getMeta()->getDimensionCount()); }),
        onFresh("Type::Meta::getDimension", freshListType, [](const T& t) { return std::to_string(t.getMeta()->getDimension(0)); }),
        onFresh("Type::Meta::createDefault", freshListType, [](const T& t) { return flag(t.getMeta()->createDefault(t) != nullptr); }),
        onFresh("Type::Meta::createDefaultList", freshListType,
                [](const T& t) { return flag(t.getMeta()->createDefaultList(t) != nullptr); }),
        onFresh("Type::Meta::valueToString", freshListType, [](const T& t) { return t.getMeta()->valueToString(nullptr); }),
        onFresh("Type::Meta::valueFromString", freshListType,
                [](const T& t) { return flag(t.getMeta()->valueFromString(nullptr, "x")); }),
        onFresh("PluginDesc::getIdentifier", freshPluginDesc, [](const P& d) { return d.getIdentifier(); }),
        onFresh("PluginDesc::getPluginKind", freshPluginDesc, [](const P& d) { return d.getPluginKind(); }),
        onFresh("PluginDesc::getInputs", freshPluginDesc, [](const P& d) { return std::to_string(d.getInputs().size()); }),
        onFresh("PluginDesc::getOutputs", freshPluginDesc, [](const P& d) { return d.getOutputs().getOrdered().front()->getName(); }),
        onFresh("PluginDesc::getProperties", freshPluginDesc,
                [](const P& d) { return std::to_string(d.getProperties(IOTypeInput).size() + 10 * d.getProperties(IOTypeOutput).size()); }),
        onFresh("PluginDesc::getMetadata", freshPluginDesc, [](const P& d) { return d.getMetadata().getDescription(); }),
        onFresh("PluginDesc::getConnectionRules", freshPluginDesc,
                [](const P& d) { return flag(d.getConnectionRules().acceptsConnection("amount", d, "out")); }),
        onFresh("PropertyDesc::getName", freshPropertyDesc, [](const D& d) { return d.getName(); }),
        onFresh("PropertyDesc::getType", freshPropertyDesc, [](const D& d) { return d.getType().toString(); }),
        onFresh("PropertyDesc::getDefaultValue", freshPropertyDesc, [](const D& d) { return text(d.getDefaultValue()); }),
        onFresh("PropertyDesc::getElementDefault", freshPropertyDesc, [](const D& d) { return text(d.getElementDefault()); }),
        onFresh("PropertyDesc::getMetadata", freshPropertyDesc, [](const D& d) { return d.getMetadata().getDisplayName(); }),
        onFresh("PropertyDesc::getAcceptedTypes", freshPropertyDesc,
                [](const D& d) { return std::to_string(d.getAcceptedTypes().getTypes().size()); }),
        onFresh("PropertyDesc::getWidgetDesc", freshPropertyDesc, [](const D& d) { return flag(d.getWidgetDesc() != nullptr); }),
        onFresh("PropertyDesc::isCompatible", freshPropertyDesc, [](const D& d) { return flag(d.isCompatible(d.getDefaultValue())); }),
        onFresh("PropertyDesc::getUsageOrName", freshPropertyDesc, [](const D& d) { return d.getUsageOrName(); }),
        onFresh("Metadata::get", freshMetadata, [](const M& m) { return m.get("no such key"); }),
        onFresh("Metadata::getValues", freshMetadata, [](const M& m) { return std::to_string(m.getValues().size()); }),
        onFresh("Metadata::getDescription", freshMetadata, [](const M& m) { return m.getDescription(); }),
        onFresh("Metadata::getDisplayName", freshMetadata, [](const M& m) { return m.getDisplayName(); }),
        onFresh("Metadata::getDisplayGroup", freshMetadata, [](const M& m) { return m.getDisplayGroup(); }),
        onFresh("Metadata::getDisplayGroupOrGroup", freshMetadata, [](const M& m) { return m.getDisplayGroupOrGroup(); }),
        onFresh("Metadata::getGroup", freshMetadata, [](const M& m) { return m.getGroup(); }),
        onFresh("Metadata::getUsage", freshMetadata, [](const M& m) { return m.getUsage(); }),
        onFresh("Metadata::getColorSpace", freshMetadata, [](const M& m) { return std::to_string(m.getColorSpace()); }),
        onFresh("Metadata::isVisible", freshMetadata, [](const M& m) { return flag(m.isVisible()); }),
        onFresh("Metadata::isPinVisible", freshMetadata, [](const M& m) { return flag(m.isPinVisible()); }),
        onFresh("Metadata::isReadOnly", freshMetadata, [](const M& m) { return flag(m.isReadOnly()); }),
        onFresh("Metadata::getHardRangeMin", freshMetadata, [](const M& m) { return text(m.getHardRangeMin()); }),
        onFresh("Metadata::getHardRangeMax", freshMetadata, [](const M& m) { return text(m.getHardRangeMax()); }),
        onFresh("Metadata::getSoftRangeMin", freshMetadata, [](const M& m) { return text(m.getSoftRangeMin()); }),
        onFresh("Metadata::getSoftRangeMax", freshMetadata, [](const M& m) { return text(m.getSoftRangeMax()); }),
        // The process-wide services, read as they stand.
        onFresh("WidgetDescMgr::getDefaultWidgetDesc", [] { return std::make_shared<Type>(Type::KindFloat); },
                [](const T& t) {
                    // Only the type is fresh here, while the manager is one instance for the whole
                    // process and may have been used by an earlier row. A type without a default
                    // widget gives "-".
                    const auto found = WidgetDescMgr::instance().getDefaultWidgetDesc(t);
                    return found ? found->getKey() : "-";
                }),
        onFresh("WidgetDescMgr::getWidgetDesc", [] { return std::make_shared<Type>(Type::KindFloat); },
                [](const T& t) {
                    // The key is taken from the default widget instead of being written out, so
                    // the row holds whatever widgets are registered. Without a default the second
                    // lookup is skipped and the row gives "-".
                    const auto first = WidgetDescMgr::instance().getDefaultWidgetDesc(t);
                    const auto found = first ? WidgetDescMgr::instance().getWidgetDesc(first->getKey(), t) : nullptr;
                    return found ? found->getDisplayName() : "-";
                }),
        onFresh("WidgetDescMgr::getWidgetDescList", [] { return std::make_shared<Type>(Type::KindFloat); },
                [](const T& t) { return std::to_string(WidgetDescMgr::instance().getWidgetDescList(t).size()); }),
        onFresh("WidgetDescMgr::forAllWidgetDescs", [] { return std::make_shared<Type>(Type::KindFloat); },
                [](const T& t) {
                    // The counter belongs to this one call of the reader, so threads walking at
                    // the same time do not write to a common number.
                    int count = 0;
                    // The count is raised before it is compared, so the first widget already gives
                    // 1 > 0 and the function returns true throughout. With count++ the first
                    // answer would be 0 > 0, which is false.
                    WidgetDescMgr::instance().forAllWidgetDescs(t, [&count](const auto&) { return ++count > 0; });
                    return std::to_string(count);
                }),
        onFresh("WidgetDesc::getKey", [] { return WidgetDescMgr::instance().getDefaultWidgetDesc(Type(Type::KindFloat)); },
                [](const WidgetDesc& d) { return d.getKey(); }),
        onFresh("WidgetDesc::getAcceptedTypes",
                [] { return WidgetDescMgr::instance().getDefaultWidgetDesc(Type(Type::KindFloat)); },
                [](const WidgetDesc& d) { return std::to_string(d.getAcceptedTypes().size()); }),
        onFresh("WidgetDesc::getDisplayName",
                [] { return WidgetDescMgr::instance().getDefaultWidgetDesc(Type(Type::KindFloat)); },
                [](const WidgetDesc& d) { return d.getDisplayName(); }),
        onFresh("WidgetDesc::createForType",
                [] { return WidgetDescMgr::instance().getDefaultWidgetDesc(Type(Type::KindFloat)); },
                [](const WidgetDesc& d) {
                    // The result can be null and is then written as "-". Otherwise its key is
                    // compared, since the address of a made description says nothing about whether
                    // two threads got the same answer.
                    const auto made = d.createForType(Type(Type::KindFloat));
                    return made ? made->getKey() : "-";
                }),
        onFresh("ValueConverterBaseTypes::convert", std::make_shared<ValueConverterBaseTypes>,
                [](const ValueConverterBaseTypes& c) {
                    // The value and the target type are made inside the reader, so the converter
                    // is the one object it is handed. A conversion that gives an empty value shows
                    // up as "-" through text().
                    return text(c.convert(Value::makeDefaultRangeMax(Type(Type::KindInt)), Type(Type::KindFloat)));
                }),
        onFresh("ValueConverterBaseTypes::getConversion", std::make_shared<ValueConverterBaseTypes>,
                [](const ValueConverterBaseTypes& c) { return flag(c.getConversion(Type::KindInt, Type::KindFloat) != nullptr); }),
        onFresh("ValueConverterBaseTypes::Table::getConversion", std::make_shared<ValueConverterBaseTypes::Table>,
                [](const ValueConverterBaseTypes::Table& t) { return flag(t.getConversion(Type::KindInt, Type::KindFloat) != nullptr); }),
        onFresh("ValueConverterBaseTypes::Table::countEntries", std::make_shared<ValueConverterBaseTypes::Table>,
                [](const ValueConverterBaseTypes::Table& t) { return std::to_string(t.countEntries()); }),
        onFresh("MetaProviderRegistry::hasProvider", [] { return std::make_shared<int>(0); },
                [](int) { return flag(MetaProviderRegistry::instance().hasProvider("no such provider")); }),
        onFresh("MetaProviderRegistry::createMeta", [] { return std::make_shared<int>(0); },
                [](int) { return flag(MetaProviderRegistry::instance().createMeta("no such provider") != nullptr); }),
    };
}

// These rows are in the long form: a name and a function that makes a registry and returns the
// reading function. The returned function captures the shared pointer by value, which keeps the
// registry alive after the maker's local is gone and gives the same registry to each thread
// calling it.
std::vector<TestSupport::FirstUseRead> registryRows()
{
    return {
        // A walk counts itself in the registry, so that a listener's change
        // during it is refused.
        {"PluginDescMgr::forAllPluginDescs",
         [] {
             // The registry is made outside the returned function on purpose of sharing: made
             // inside, each call would have its own, and no two threads would meet in it.
             const auto registry = freshRegistry();
             return std::function<std::string()>([registry] {
                 // The names are collected in a vector local to the call, so the registry is all
                 // that the threads share.
                 std::vector<std::string> found;
                 // One walk over three descriptions can be over before the next thread has begun.
                 // Twenty in a row make it likelier that walks of different threads overlap.
                 for (int walk = 0; walk < 20; ++walk) {
                     // Without this the names of all twenty walks would pile up, 60 entries
                     // instead of three. Only the last walk's names are returned.
                     found.clear();
                     registry->forAllPluginDescs([&found](const std::shared_ptr<PluginDesc>& desc) {
                         found.push_back(desc->getIdentifier());
                         // True carries the walk on to the next description; false would end it at
                         // the first one.
                         return true;
                     });
                 }
                 // Sorting takes the order of the walk out of the comparison. A complete walk
                 // gives "::m::a;::m::b;::m::c;" whichever description came first.
                 std::sort(found.begin(), found.end());
                 std::string text;
                 for (const std::string& identifier : found)
                     text += identifier + ";";
                 return text;
             });
         }},
        {"PluginDescMgr::getPluginDesc",
         [] {
             const auto registry = freshRegistry();
             return std::function<std::string()>([registry] {
                 // The lookup and the size go into one answer, "::m::b of 3" for the registry made
                 // above. A failed lookup gives "- of 3" instead of a null pointer being followed.
                 const auto found = registry->getPluginDesc("::m::b");
                 return (found ? found->getIdentifier() : std::string("-")) + " of "
                        + std::to_string(registry->size());
             });
         }},
    };
}

std::vector<TestSupport::FirstUseRead> rows()
{
    std::vector<TestSupport::FirstUseRead> all = registryRows();
    // The loop keeps the returned vector alive until it ends, so its rows can be moved out one by
    // one instead of being copied with their functions.
    for (auto& row : descriptionRows())
        all.push_back(std::move(row));
    return all;
}

// The fixture holds nothing; it ties the row type to the parameterized test below, which gets one
// row for each case.
class ModuleFirstUseReads : public ::testing::TestWithParam<TestSupport::FirstUseRead>
{
};

} // namespace

// No expected text is written down here: what one thread finds alone is the measure for the four.
// A changed default or widget name therefore needs no edit in this test, only an answer that is
// the same on each thread.
TEST_P(ModuleFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

TEST(ModuleFirstUseReadsAfterwards, AWalkOnSeveralThreadsLeavesTheRegistryOpenToChanges)
{
    // The count of walks under way is back at zero once they end, whichever
    // threads ran them: a description can be added again.
    for (int round = 0; round < 8; ++round) {
        // The registry is new in each round, so "::m::d" is not in it yet. An addition refused at
        // the end then points to a walk still counted, not to a name already taken.
        const auto registry = freshRegistry();
        TestSupport::readAtOnce([&registry] {
            // The visiting function does nothing but carry on, so most of the time goes into
            // entering and leaving walks, where the count is raised and lowered.
            for (int walk = 0; walk < 200; ++walk)
                registry->forAllPluginDescs([](const std::shared_ptr<PluginDesc>&) { return true; });
            // The answer is the same on each thread, because this test looks at the registry
            // afterwards and not at what the walks found.
            return std::string();
        });
        // This has to come after readAtOnce, as an addition during a walk is refused. The
        // assertion ends the test at the first round that fails and names it.
        ASSERT_TRUE(registry->addPluginDesc(std::make_shared<PluginDesc>("::m::d", "compnode"))) << "round " << round;
    }
}

// The table is built when the tests are registered, before the first of them runs. Building it
// only puts functions together; most objects are made later, when a case runs its row's maker.
INSTANTIATE_TEST_SUITE_P(ModuleLayer, ModuleFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<TestSupport::FirstUseRead>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique within the suite. Operations such as "Type::operator=="
                             // hold other characters, so they go through the helper first.
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
