// Unique names of exposed constants, identifiers of input bridgings,
// definitions found by name and edits run inside a running modification.
#include "MDLGraphFixture.h"

#include "data/CommandDataModification.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "iray/materials/MaterialDefinition.h"
#include "mdldata/content/InputBridging.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldatacontrol/MDLControllerFunctions.h"
#include "mvxdata/content/UidGenerator.h"

using namespace MDLGraphTesting;
using namespace Zel::MDLDataControl;

namespace {

// Adds nothing to MDLRendererTest but a suite name of its own. Here world is a pointer, while in
// MDLGraphTest it is an object, so a test body can't move between the two fixtures unchanged.
class ControllerFunctionsWithRenderer : public MDLRendererTest
{
};

/// Restores the system clock of the uid generator.
struct FixedUidClock
{
    // The lambda copies seconds because the generator calls it after this constructor has ended.
    // The clock is static state of UidGenerator, so of two such objects alive at once the first
    // one destroyed would clear the clock for both.
    explicit FixedUidClock(std::int64_t seconds)
    {
        Ptv::MVXData::UidGenerator::setClock([seconds] { return seconds; });
    }
    ~FixedUidClock() { Ptv::MVXData::UidGenerator::setClock({}); }
};

} // namespace

TEST_F(MDLGraphTest, UniqueIdentifiersCountOnFromTheirNumber)
{
    // A free proposal is kept. A taken one that ends in an underscore and a number counts up until
    // a name is free: tint_7 with tint_7 and tint_8 used gives tint_9. Without such a number _1 is
    // appended, so tint_ becomes tint__1. The space is replaced before the comparison, which is
    // why Base Color collides with Base_Color.
    const struct
    {
        const char* proposed;
        std::vector<std::string> used;
        const char* expected;
    } cases[] = {
        {"tint_7", {"tint_7"}, "tint_8"},
        {"tint_7", {"tint_7", "tint_8"}, "tint_9"},
        {"tint_", {"tint_"}, "tint__1"},
        {"a_b", {"a_b"}, "a_b_1"},
        {"", {}, "constant"},
        {"", {"constant"}, "constant_1"},
        {"", {"constant", "constant_1"}, "constant_2"},
        {"Base Color", {}, "Base_Color"},
        {"Base Color", {"Base_Color"}, "Base_Color_1"},
        {"free", {"taken"}, "free"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeUniqueIdentifier(QString::fromUtf8(c.proposed), QStringLiteral("constant"), c.used).toStdString(),
                  c.expected)
            << c.proposed;
    }
    EXPECT_TRUE(isNameTaken({"a", "b"}, QStringLiteral("b")));
    // Without a renderer float is a free word like another; BuiltinTypeNamesAreTaken expects the
    // opposite with one.
    EXPECT_FALSE(isNameTaken({"a", "b"}, QStringLiteral("float")));
}

TEST_F(MDLGraphTest, ExposedConstantsGetNamesUniqueInTheirGraph)
{
    world.addConstant(1, "tint_7", "color", "color(1)", true);
    world.addConstant(2, "constant", "float", "0", true);
    world.addConstant(3, "hidden", "float", "0", false);
    MDLGraphController* controller = world.controller();
    EXPECT_EQ(makeUniqueConstantName(controller, QStringLiteral("tint_7")), QStringLiteral("tint_8"));
    EXPECT_EQ(makeUniqueConstantName(controller, QString()), QStringLiteral("constant_1"));
    // Constant 3 is not exposed, so its name reserves nothing and can be handed out.
    EXPECT_EQ(makeUniqueConstantName(controller, QStringLiteral("hidden")), QStringLiteral("hidden"));
    EXPECT_TRUE(controller->isExposedConstantName("tint_7"));
    EXPECT_FALSE(controller->isExposedConstantName("hidden"));
}

TEST_F(ControllerFunctionsWithRenderer, BuiltinTypeNamesAreTaken)
{
    // The list of used names is empty, so the answer can come only from the type names. The check
    // of roughness below is the counterpart: it names no type and stays unchanged.
    EXPECT_TRUE(isNameTaken({}, QStringLiteral("float")));
    EXPECT_EQ(makeUniqueIdentifier(QStringLiteral("float"), QStringLiteral("constant"), {}), QStringLiteral("float_1"));
    EXPECT_EQ(makeUniqueConstantName(world->controller(), QStringLiteral("float")), QStringLiteral("float_1"));
    EXPECT_EQ(makeUniqueConstantName(world->controller(), QStringLiteral("roughness")), QStringLiteral("roughness"));
}

TEST_F(ControllerFunctionsWithRenderer, DefinitionsAreFoundAsFunctionsThenAsMaterials)
{
    importModule("mats.mdl", "mdl 1.7;\nexport material plain() = material();\nexport float half(float x = 1.0) = x;\n");
    const auto material = findDefinition("mdl::mats::plain()");
    ASSERT_TRUE(material);
    EXPECT_TRUE(std::dynamic_pointer_cast<Ptv::IRay::MaterialDefinition>(material));
    // The function is asked for without its parameter list and comes back under its full name,
    // half(float); the material above was asked for with its parentheses.
    const auto function = findDefinition("mdl::mats::half");
    ASSERT_TRUE(function);
    EXPECT_EQ(function->getName(), "mdl::mats::half(float)");
    EXPECT_FALSE(findDefinition("mdl::mats::nothing"));
}

TEST_F(MDLGraphTest, WithoutRendererNoDefinitionIsFound)
{
    EXPECT_FALSE(findDefinition("mdl::material(bool,material_surface,material_surface,color,material_volume,"
                                "material_geometry,hair_bsdf)"));
}

TEST_F(MDLGraphTest, InputBridgingIdentifiersAreNewNonZeroNumbers)
{
    Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance instance;
    auto& bridgings = instance.inputBridgings;
    const QString first = makeInputBridgingId(bridgings);
    ASSERT_TRUE(first.startsWith(QLatin1Char('$')));
    bool ok = false;
    EXPECT_NE(first.mid(1).toUInt(&ok), 0u);
    EXPECT_TRUE(ok);

    // The first candidate (time plus counter) is taken: another number.
    const FixedUidClock clock(1000);
    // Computed after the clock is fixed. With the counter at 3, say, the candidate is 1003 and
    // $1003 goes into the list below; with a running clock the second could change before the call
    // and the collision would be missed.
    const std::uint32_t candidate = 1000u + Ptv::MVXData::UidGenerator::counter();
    for (const std::string& name : {"$" + std::to_string(candidate), std::string("$abc")}) {
        auto* bridging = new Zel::MDLData::Content::InputBridging();
        bridging->localIdentifier.setValueNoHistory(name);
        bridgings.pushBackNoHistory(bridging);
    }
    const QString next = makeInputBridgingId(bridgings);
    const std::uint32_t number = next.mid(1).toUInt(&ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(number, candidate);
    EXPECT_NE(number, 0u);
}

// Inside a running modification an edit joins it: one answering false is
// taken back, unheard, and what the modification did stays.
TEST_F(MDLGraphTest, AnEditRefusedInsideARunningModificationIsTakenBack)
{
    // Both passes use the same graph: the undo at the end of the first brings back the state that
    // the second reads as its starting values.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "answering true" : "answering false");
        const std::string identifier = world.graph->identifier.value();
        const std::string description = world.graph->attributes.description.value();
        int heard = 0;
        Ptv::Data::ListenerBridge<5, 2> listener;
        listener.connect([&](const Ptv::Data::DataMessage&) { ++heard; });
        world.graph->attributes.description.addListener(listener);
        // Starts as the opposite of what is expected, so an inner edit that is not run at all
        // fails the check.
        bool done = !answer;
        Ptv::Data::CommandDataModification outer(
            [&](Ptv::Data::ModificationContext& context) {
                world.graph->identifier.setValue(context, identifier + "x");
                done = runMDLEdit(
                    [&](Ptv::Data::ModificationContext& inner) {
                        world.graph->attributes.description.setValue(inner, description + "inner");
                        return answer;
                    },
                    QStringLiteral("Inner"));
                // The outer edit answers true in both passes, so a refused inner edit must not
                // drag the identifier change down with it.
                return true;
            },
            QStringLiteral("Outer"));
        EXPECT_TRUE(outer.execute());
        // Removed before the undo, which changes the description back when the inner edit was
        // kept. The listener is also local to this pass and must not stay registered.
        world.graph->attributes.description.removeListener(&listener);
        EXPECT_EQ(done, answer);
        EXPECT_EQ(world.graph->identifier.value(), identifier + "x");
        EXPECT_EQ(world.graph->attributes.description.value(), answer ? description + "inner" : description);
        EXPECT_EQ(heard, answer ? 1 : 0);
        // One undo takes back both edits, as the inner one became part of the outer command.
        ASSERT_TRUE(outer.undo());
        EXPECT_EQ(world.graph->identifier.value(), identifier);
        EXPECT_EQ(world.graph->attributes.description.value(), description);
    }
}
