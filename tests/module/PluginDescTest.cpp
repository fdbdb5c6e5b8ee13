/*
 * Checks a plugin description: its input and output tables, the signals that announce changes to
 * them, and its lifetime while it emits. The tables keep insertion order, take an optional
 * position and refuse a second property of the same name. Additions made through the description
 * itself change the table first and then call the listeners, one of which may release the
 * description while the addition is still running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/PluginDesc.h"
#include "module/Type.h"

using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;

namespace {

std::shared_ptr<PropertyDesc> floatProperty(const std::string& name)
{
    return std::make_shared<PropertyDesc>(name, Type(Type::KindFloat));
}

std::vector<std::string> propertyNames(const Ptv::Module::PropertyDescMapT<PropertyDesc>& table)
{
    std::vector<std::string> names;
    for (const auto& desc : table.getOrdered())
        names.push_back(desc->getName());
    return names;
}

} // namespace

TEST(ModulePluginDescTest, TablesKeepNamesUniqueAndOrder)
{
    PluginDesc desc("::m::blend", "compnode");
    EXPECT_EQ(desc.getIdentifier(), "::m::blend");
    EXPECT_EQ(desc.getPluginKind(), "compnode");
    auto& inputs = desc.getInputs();
    const auto first = floatProperty("a");
    EXPECT_TRUE(inputs.add(first));
    // A different object of the same name is refused, and the lookup still gives the first one.
    EXPECT_FALSE(inputs.add(floatProperty("a")));
    EXPECT_EQ(inputs.get("a"), first);
    EXPECT_FALSE(inputs.add(nullptr));

    EXPECT_TRUE(inputs.add(floatProperty("b")));
    EXPECT_TRUE(inputs.add(floatProperty("front"), 0));
    // The table holds front, a and b here, so 3 is the position just past the end. The 99 that
    // follows lies beyond it and appends too, while 2 then puts "middle" between a and b.
    EXPECT_TRUE(inputs.add(floatProperty("atCount"), 3));
    EXPECT_TRUE(inputs.add(floatProperty("beyond"), 99));
    EXPECT_TRUE(inputs.add(floatProperty("middle"), 2));
    EXPECT_EQ(propertyNames(inputs),
              (std::vector<std::string>{"front", "a", "middle", "b", "atCount", "beyond"}));

    EXPECT_TRUE(inputs.remove("middle"));
    EXPECT_FALSE(inputs.remove("middle"));
    EXPECT_EQ(inputs.get("middle"), nullptr);
    EXPECT_EQ(propertyNames(inputs), (std::vector<std::string>{"front", "a", "b", "atCount", "beyond"}));

    // An input and an output may share a name.
    EXPECT_TRUE(desc.getOutputs().add(floatProperty("a")));
    // Addresses are compared, as the lookup by direction must give the table itself and not a
    // copy: a change through either is seen by both.
    EXPECT_EQ(&desc.getProperties(Ptv::Module::IOTypeInput), &desc.getInputs());
    EXPECT_EQ(&desc.getProperties(Ptv::Module::IOTypeOutput), &desc.getOutputs());

    // A shader-like description names its kind by its identifier.
    const PluginDesc shader("UsdPreviewSurface", "UsdPreviewSurface");
    EXPECT_EQ(shader.getIdentifier(), shader.getPluginKind());
}

TEST(ModulePluginDescTest, AddInputAndOutputAnnounceChanges)
{
    PluginDesc desc("id", "compnode");
    int inputsChanged = 0;
    int outputsChanged = 0;
    auto inputHandle = desc.inputsChanged.connect([&inputsChanged] { ++inputsChanged; });
    auto outputHandle = desc.outputsChanged.connect([&outputsChanged] { ++outputsChanged; });
    // Listeners see the table already changed.
    std::size_t seenCount = 0;
    auto seen = desc.inputsChanged.connect([&desc, &seenCount] { seenCount = desc.getInputs().size(); });

    EXPECT_TRUE(desc.addInput(floatProperty("x")));
    // A refused addition is silent. Of the three attempts on inputs two succeed, which gives the
    // count of 2, and the output added later does not touch it.
    EXPECT_FALSE(desc.addInput(floatProperty("x")));
    EXPECT_TRUE(desc.addInput(floatProperty("first"), 0));
    EXPECT_EQ(inputsChanged, 2);
    EXPECT_EQ(seenCount, 2u);
    EXPECT_EQ(propertyNames(desc.getInputs()), (std::vector<std::string>{"first", "x"}));
    EXPECT_TRUE(desc.addOutput(floatProperty("out")));
    EXPECT_FALSE(desc.addOutput(floatProperty("out")));
    EXPECT_EQ(outputsChanged, 1);
    EXPECT_EQ(inputsChanged, 2);

    std::vector<std::string> renames;
    auto renameHandle = desc.inputRenamed.connect(
        [&renames](const std::string& from, const std::string& to) { renames.push_back(from + ">" + to); });
    // The test emits this itself, to fix the order of the arguments: the old name first, then the
    // new one.
    desc.inputRenamed.emit("x", "y");
    EXPECT_EQ(renames, std::vector<std::string>{"x>y"});
}

TEST(ModulePluginDescTest, AListenerMayReleaseTheLastOwnerOfTheDescription)
{
    // An editor closing the graph whose inputs changed drops the last owner
    // of the description from its listener: the addition still reports
    // success and the description's end is clean.
    struct Owner
    {
        std::shared_ptr<PluginDesc> desc;
    };
    for (const bool output : {false, true}) {
        Owner owner{std::make_shared<PluginDesc>("::m::closing", "compnode")};
        std::weak_ptr<PluginDesc> watched = owner.desc;
        int calls = 0;
        auto& changed = output ? owner.desc->outputsChanged : owner.desc->inputsChanged;
        // Captures the owner by reference. A copy of the shared pointer in the slot would keep the
        // description alive and the reset would not end it.
        auto closing = changed.connect([&owner, &calls] {
            ++calls;
            owner.desc.reset();
        });
        // Adds 100 so that a call would show: the count would be 101 instead of 1.
        auto later = changed.connect([&calls] { calls += 100; });
        // The call goes through a plain pointer because the listener empties the owner while it
        // runs. Once it returns, the pointer and the signal reference dangle, so only the weak
        // pointer and the counter are looked at.
        PluginDesc* desc = owner.desc.get();
        EXPECT_TRUE(output ? desc->addOutput(floatProperty("out")) : desc->addInput(floatProperty("in")));
        EXPECT_TRUE(watched.expired()) << output;
        EXPECT_EQ(calls, 1) << "no listener after the one that ended it is called";
    }
}
