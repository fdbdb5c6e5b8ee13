// The behaviour that keeps a module graph node instancing a compositing
// graph in step with that graph: the common parameters it builds, the
// operands that follow the graph's inputs, renames, connections that read
// vanished outputs, path changes; every edit also undone and redone.
#include "MVXInstanceFixture.h"

#include <functional>

#include "data/CommandDataModification.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "data/Vec.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/PropertyDesc.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/desc/Parameter.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "moduledatacontrol/SyncModuleMVXInstance.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"

#include "../mvxdatacontrol/behavior/HidingShape.h"

using namespace ModuleGraphFixture;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::ParamInput;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::ModuleDataControl::Behavior::SyncModuleMVXInstance;

namespace {

class SyncModuleMVXInstanceTest : public MVXInstanceTest
{
protected:
    SyncModuleMVXInstanceTest()
    {
        node = addInstanceNode(1, compUrl());
        reader = addInstanceNode(2, "::lib::other");
        instance = node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>();
        behaviour.attach(instance, nullptr);
        for (const auto* parameter : compController()->getParametersController()->getParameterControllers())
            baseNames.append(QString::fromStdString("$" + parameter->getParameterDesc()->identifier));
    }

    /// The operand names of the instance, in order.
    QStringList operandNames() const
    {
        QStringList names;
        for (const auto* operand : instance->operands.items())
            names.append(QString::fromStdString(operand->name.value()));
        return names;
    }

    /// Common, then base parameter operands, then the given names.
    QStringList withParameters(const QStringList& inputs) const
    {
        return QStringList{"$intern:tiling", "$intern:directx_normal", "$intern:use_physical_size", "$intern:uvw"} +
               baseNames + inputs;
    }

    MDLOperandValue* operand(const std::string& name) const
    {
        for (auto* candidate : instance->operands.items()) {
            if (candidate->name.value() == name)
                return dynamic_cast<MDLOperandValue*>(candidate);
        }
        return nullptr;
    }

    /// A connection into the node's input from the source node's output.
    static void link(Ptv::Data::ModificationContext& context, MDLGraphNode* target, const std::string& input,
                     std::uint32_t source, std::uint32_t output)
    {
        auto* connection = new Connection();
        connection->identifier.setValueNoHistory(input);
        connection->connRef.setValueNoHistory(source);
        connection->connRefOutput.setValueNoHistory(output);
        target->connections.pushBack(context, connection);
    }

    /// The connections of the node as "input<-source/output".
    static QStringList links(const MDLGraphNode* target)
    {
        QStringList texts;
        for (const auto* connection : target->connections.items())
            texts.append(QStringLiteral("%1<-%2/%3")
                             .arg(QString::fromStdString(connection->identifier.value()))
                             .arg(connection->connRef.value())
                             .arg(connection->connRefOutput.value()));
        return texts;
    }

    /// Any change inside the inputs: the operands are brought in step.
    void touchInputs()
    {
        edit([&](Ptv::Data::ModificationContext& c) { compInput("B")->group.setValue(c, "touched"); });
    }

    MDLGraphNode* node = nullptr;
    MDLGraphNode* reader = nullptr;
    MDLGraphNodeImplementationMDLInstance* instance = nullptr;
    SyncModuleMVXInstance behaviour;
    QStringList baseNames;
};

} // namespace

TEST(SyncModuleMVXInstanceCommonParameters, FourDescriptionsInTheirGroup)
{
    const auto common = SyncModuleMVXInstance::addCommonParameters();
    ASSERT_EQ(common.size(), 4u);
    struct Row
    {
        const char* name;
        Value value;
        bool pinVisible;
        bool propertiesHidden;
    };
    const Row rows[] = {
        {"$intern:tiling", Value::DataT<float>::create(1.0F), false, false},
        {"$intern:directx_normal", Value::DataT<bool>::create(true), false, true},
        {"$intern:use_physical_size", Value::DataT<bool>::create(false), false, false},
        {"$intern:uvw", Value::makePluginValue(nullptr), true, true},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        const auto& desc = *common[i];
        EXPECT_EQ(desc.getName(), rows[i].name);
        EXPECT_EQ(desc.getDefaultValue().toTypedString(), rows[i].value.toTypedString());
        EXPECT_EQ(desc.getDefaultValue().getType(), rows[i].value.getType());
        EXPECT_EQ(desc.getMetadata().getDisplayGroup(), "Common Parameters");
        EXPECT_EQ(desc.getMetadata().isPinVisible(), rows[i].pinVisible);
        bool hidden = false;
        const std::string flag = desc.getMetadata().get("gui::properties_hidden", &hidden);
        EXPECT_EQ(hidden, rows[i].propertiesHidden);
        EXPECT_EQ(flag, rows[i].propertiesHidden ? "1" : "");
        EXPECT_FALSE(desc.getMetadata().getDisplayName().empty());
        EXPECT_FALSE(desc.getMetadata().getDescription().empty());
    }
    // A plug-in value holding no plug-in: of no type.
    EXPECT_TRUE(common[3]->getType().isEmpty());
    EXPECT_FALSE(common[3]->getDefaultValue().isEmpty());
    EXPECT_EQ(common[0]->getMetadata().getDisplayName(), "Tiling");
    EXPECT_EQ(common[3]->getMetadata().getDescription(), "Custom UVW Plugin.");
}

TEST_F(SyncModuleMVXInstanceTest, AppliesToInstancesOfCompositingGraphsOnly)
{
    EXPECT_TRUE(SyncModuleMVXInstance::appliesTo(instance));
    EXPECT_FALSE(SyncModuleMVXInstance::appliesTo(reader->implementation.child()));
    EXPECT_FALSE(SyncModuleMVXInstance::appliesTo(graph));
    EXPECT_FALSE(SyncModuleMVXInstance::appliesTo(nullptr));
    // A detached instance has no packages list to resolve against.
    MDLGraphNodeImplementationMDLInstance detached;
    detached.mdlPath.setValueNoHistory(compUrl());
    EXPECT_FALSE(SyncModuleMVXInstance::appliesTo(&detached));
    EXPECT_EQ(SyncModuleMVXInstance::resolveGraph(*instance).get(), comp);
}

TEST_F(SyncModuleMVXInstanceTest, OperandsFollowTheGraphInputsThroughUndoAndRedo)
{
    // Attaching changes no operand; the first change of the inputs fills
    // them: parameters first, value inputs before connectable ones.
    EXPECT_TRUE(operandNames().isEmpty());
    touchInputs();
    const QStringList filled = withParameters({"B", "C", "A"});
    ASSERT_EQ(operandNames(), filled);
    ASSERT_NE(operand("B"), nullptr);
    EXPECT_EQ(operand("B")->type.value(), Type(Type::KindFloat).toString());
    EXPECT_EQ(operand("B")->value.value(), Value::DataT<float>::create(0.5F).toTypedString(nullptr, true));
    EXPECT_EQ(operand("C")->value.value(), Value::DataT<int>::create(3).toTypedString(nullptr, true));
    EXPECT_TRUE(operand("A")->metaData.acceptConnection.value());
    EXPECT_FALSE(operand("A")->metaData.isDefaultValue.value());
    EXPECT_EQ(operand("$intern:tiling")->value.value(), Value::DataT<float>::create(1.0F).toTypedString(nullptr, true));
    ASSERT_TRUE(undo());
    EXPECT_TRUE(operandNames().isEmpty());
    ASSERT_TRUE(redo());
    ASSERT_EQ(operandNames(), filled);

    edit([&](Ptv::Data::ModificationContext& c) {
        link(c, node, "B", 2, 0);
        link(c, node, "C", 2, 0);
        operand("C")->value.setValue(c, Value::DataT<int>::create(7).toTypedString(nullptr, true));
    });
    const QStringList linked = links(node);
    const std::string sevenText = Value::DataT<int>::create(7).toTypedString(nullptr, true);
    services.executed.clear();

    const struct
    {
        const char* what;
        std::function<void(Ptv::Data::ModificationContext&)> change;
        QStringList operands;
        QStringList links;
        std::function<void()> check;
    } steps[] = {
        {"a new value input takes its place among the value inputs",
         [&](Ptv::Data::ModificationContext& c) {
             auto* input = new ParamInput();
             input->identifier.setValueNoHistory("D");
             input->uid.setValueNoHistory(33);
             input->type.setValueNoHistory(0x100);
             comp->paramInputs.pushBack(c, input);
         },
         withParameters({"B", "C", "D", "A"}),
         linked,
         [&] { EXPECT_TRUE(operand("D")->metaData.acceptConnection.value()); }},
        {"a removed input takes its operand and the links into it",
         [&](Ptv::Data::ModificationContext& c) { comp->paramInputs.eraseObject(c, compInput("B")); },
         withParameters({"C", "A"}),
         {"C<-2/0"},
         {}},
        {"a new type resets the operand to the input's value",
         [&](Ptv::Data::ModificationContext& c) {
             ParamInput* input = compInput("C");
             input->type.setValue(c, 0x100);
             Ptv::MVXDataControl::DataController::setConstantValue(c, *input, Ptv::Data::Vec<float, 1>(2.0F));
         },
         filled,
         linked,
         [&] {
             EXPECT_EQ(operand("C")->type.value(), Type(Type::KindFloat).toString());
             EXPECT_EQ(operand("C")->value.value(), Value::DataT<float>::create(2.0F).toTypedString(nullptr, true));
         }},
        {"a new default of the same type keeps the operand's value",
         [&](Ptv::Data::ModificationContext& c) {
             Ptv::MVXDataControl::DataController::setConstantValue(c, *compInput("C"), Ptv::Data::Vec<int, 1>(9));
         },
         filled,
         linked,
         [&] { EXPECT_EQ(operand("C")->value.value(), sevenText); }},
        {"reordered inputs reorder the operands",
         [&](Ptv::Data::ModificationContext& c) { comp->paramInputs.move(c, 2, -1); },
         withParameters({"C", "B", "A"}),
         linked,
         {}},
        {"a renamed input renames its operand and the links into it",
         [&](Ptv::Data::ModificationContext& c) { compInput("C")->identifier.setValue(c, "Cx"); },
         withParameters({"B", "Cx", "A"}),
         {"B<-2/0", "Cx<-2/0"},
         [&] { EXPECT_EQ(operand("Cx")->value.value(), sevenText); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const MDLOperandValue* cOperand = operand("C");
        edit(step.change);
        EXPECT_EQ(operandNames(), step.operands);
        EXPECT_EQ(links(node), step.links);
        if (step.check)
            step.check();
        ASSERT_TRUE(undo());
        EXPECT_EQ(operandNames(), filled);
        EXPECT_EQ(links(node), linked);
        EXPECT_EQ(operand("C"), cOperand);
        EXPECT_EQ(operand("C")->value.value(), sevenText);
        ASSERT_TRUE(redo());
        EXPECT_EQ(operandNames(), step.operands);
        EXPECT_EQ(links(node), step.links);
        if (step.check)
            step.check();
        ASSERT_TRUE(undo());
    }

    // After an undo the renamed operand still follows its input.
    edit([&](Ptv::Data::ModificationContext& c) { compInput("B")->identifier.setValue(c, "B2"); });
    EXPECT_EQ(operandNames(), withParameters({"B2", "C", "A"}));
    EXPECT_EQ(links(node), (QStringList{"B2<-2/0", "C<-2/0"}));
}

TEST_F(SyncModuleMVXInstanceTest, LinksReadingAVanishedOutputGo)
{
    touchInputs();
    edit([&](Ptv::Data::ModificationContext& c) {
        link(c, reader, "x", 1, 40);
        link(c, reader, "y", 1, 41);
        link(c, reader, "z", 3, 41); // another node's output of that uid
    });
    const QStringList linked = links(reader);
    services.executed.clear();

    // A new output, moved to the front, is still known when it goes.
    edit([&](Ptv::Data::ModificationContext& c) {
        auto* output = new Ptv::MVXData::Content::GraphOutput();
        output->identifier.setValueNoHistory("extra");
        output->uid.setValueNoHistory(42);
        comp->graphOutputs.pushBack(c, output);
        link(c, reader, "w", 1, 42);
    });
    edit([&](Ptv::Data::ModificationContext& c) { comp->graphOutputs.move(c, 2, -2); });
    EXPECT_EQ(links(reader), linked + QStringList{"w<-1/42"});

    const struct
    {
        const char* what;
        std::size_t position;
        QStringList remaining;
    } removals[] = {
        {"the moved new output", 0, linked},
        {"mask", 2, QStringList{"x<-1/40", "z<-3/41", "w<-1/42"}},
        {"out", 1, QStringList{"y<-1/41", "z<-3/41", "w<-1/42"}},
    };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.what);
        edit([&](Ptv::Data::ModificationContext& c) { comp->graphOutputs.eraseRange(c, removal.position, 1); });
        EXPECT_EQ(links(reader), removal.remaining);
        ASSERT_TRUE(undo());
        EXPECT_EQ(links(reader), linked + QStringList{"w<-1/42"});
        ASSERT_TRUE(redo());
        EXPECT_EQ(links(reader), removal.remaining);
        ASSERT_TRUE(undo());
    }
    // The undone removals left the uids in order: a later removal finds them.
    edit([&](Ptv::Data::ModificationContext& c) { comp->graphOutputs.eraseRange(c, 0, 2); });
    EXPECT_EQ(links(reader), (QStringList{"y<-1/41", "z<-3/41"}));
}

// A nested edit that removes an output and fails puts it back before its
// messages go out: the links that read it stay (the output keeps its uid),
// alone or with the running edit removing the other output; a removal that
// holds then takes them.
TEST_F(SyncModuleMVXInstanceTest, LinksReadingAnOutputPutBackByAFailedNestedEditStay)
{
    touchInputs();
    edit([&](Ptv::Data::ModificationContext& c) {
        link(c, reader, "x", 1, 40);
        link(c, reader, "y", 1, 41);
    });
    const QStringList linked = links(reader);
    const auto failedRemoval = [&] {
        EXPECT_FALSE(Ptv::Data::CommandDataModification(
                         [&](Ptv::Data::ModificationContext& c) {
                             comp->graphOutputs.eraseRange(c, 0, 1);
                             return false;
                         },
                         QStringLiteral("Refused"))
                         .execute());
    };
    edit([&](Ptv::Data::ModificationContext&) { failedRemoval(); });
    EXPECT_EQ(links(reader), linked);
    edit([&](Ptv::Data::ModificationContext& c) {
        failedRemoval();
        comp->graphOutputs.eraseRange(c, 1, 1);
    });
    EXPECT_EQ(links(reader), QStringList{"x<-1/40"});
    ASSERT_TRUE(undo());
    EXPECT_EQ(links(reader), linked);
    edit([&](Ptv::Data::ModificationContext& c) { comp->graphOutputs.eraseRange(c, 0, 1); });
    EXPECT_EQ(links(reader), QStringList{"y<-1/41"});
}

// One edit renames an input and then runs a nested removal of it that
// fails: the input's own message went with the removal, yet its operand
// takes the new name with its value, and the links that fed it follow.
TEST_F(SyncModuleMVXInstanceTest, AnInputRenamedThenPutBackByAFailedNestedEditKeepsItsOperand)
{
    touchInputs();
    edit([&](Ptv::Data::ModificationContext& c) {
        link(c, node, "C", 2, 0);
        operand("C")->value.setValue(c, Value::DataT<int>::create(7).toTypedString(nullptr, true));
    });
    const std::string seven = Value::DataT<int>::create(7).toTypedString(nullptr, true);
    Ptv::MVXData::Content::ParamInput* input = compInput("C");
    ASSERT_NE(input, nullptr);
    edit([&](Ptv::Data::ModificationContext& c) {
        input->identifier.setValue(c, "C2");
        EXPECT_FALSE(Ptv::Data::CommandDataModification(
                         [&](Ptv::Data::ModificationContext& inner) {
                             comp->paramInputs.eraseObject(inner, input);
                             return false;
                         },
                         QStringLiteral("Refused"))
                         .execute());
    });
    EXPECT_EQ(operandNames(), withParameters({"B", "C2", "A"}));
    ASSERT_NE(operand("C2"), nullptr);
    EXPECT_EQ(operand("C2")->value.value(), seven);
    EXPECT_EQ(links(node), QStringList{"C2<-2/0"});
    ASSERT_TRUE(undo());
    EXPECT_EQ(operandNames(), withParameters({"B", "C", "A"}));
    EXPECT_EQ(links(node), QStringList{"C<-2/0"});
}

// One edit removes an input and renames another to the removed one's name,
// in either order: the removed one's operand goes with its link, the
// renamed one keeps its operand, value and link under the new name.
TEST_F(SyncModuleMVXInstanceTest, AnInputRemovedWhileAnotherTakesItsNameTakesOnlyItsOwnOperand)
{
    touchInputs();
    const std::string seven = Value::DataT<int>::create(7).toTypedString(nullptr, true);
    edit([&](Ptv::Data::ModificationContext& c) {
        link(c, node, "B", 2, 1);
        link(c, node, "C", 2, 0);
        operand("C")->value.setValue(c, seven);
    });
    for (const bool removedFirst : {true, false}) {
        SCOPED_TRACE(removedFirst ? "removed, then the other renamed" : "the other renamed, then removed");
        edit([&](Ptv::Data::ModificationContext& c) {
            Ptv::MVXData::Content::ParamInput* removed = compInput("B");
            Ptv::MVXData::Content::ParamInput* renamed = compInput("C");
            if (removedFirst)
                comp->paramInputs.eraseObject(c, removed);
            renamed->identifier.setValue(c, "B");
            if (!removedFirst)
                comp->paramInputs.eraseObject(c, removed);
        });
        EXPECT_EQ(operandNames(), withParameters({"B", "A"}));
        ASSERT_NE(operand("B"), nullptr);
        EXPECT_EQ(operand("B")->value.value(), seven);
        EXPECT_EQ(links(node), QStringList{"B<-2/0"});
        ASSERT_TRUE(undo());
        EXPECT_EQ(operandNames(), withParameters({"B", "C", "A"}));
        EXPECT_EQ(links(node), (QStringList{"B<-2/1", "C<-2/0"}));
    }
}

// Inputs swapping their names in one edit (directly, through a name of
// their own, or three in a cycle) keep their operands, values and links:
// every renamed input's operand and links leave the old name before any
// takes a new one. Undone, the names come back; redone, they go again; an
// edit cancelled after its delivery leaves them as before.
TEST_F(SyncModuleMVXInstanceTest, InputsSwappingNamesInOneEditKeepTheirOwnOperandsAndLinks)
{
    touchInputs();
    const std::string seven = Value::DataT<int>::create(7).toTypedString(nullptr, true);
    edit([&](Ptv::Data::ModificationContext& c) {
        link(c, node, "B", 2, 1);
        link(c, node, "C", 2, 0);
        link(c, node, "A", 2, 2);
        operand("C")->value.setValue(c, seven);
    });
    ParamInput* a = compInput("A");
    ParamInput* b = compInput("B");
    ParamInput* c = compInput("C");
    const QStringList linked{"B<-2/1", "C<-2/0", "A<-2/2"};
    struct Row
    {
        const char* name;
        std::function<void(Ptv::Data::ModificationContext&)> swap;
        QStringList operands;
        QStringList links;
        /// The name C's input (holding seven) takes.
        std::string sevenAt;
    };
    const Row rows[] = {
        {"B and C swapped",
         [&](Ptv::Data::ModificationContext& context) {
             b->identifier.setValue(context, "C");
             c->identifier.setValue(context, "B");
         },
         {"C", "B", "A"}, {"C<-2/1", "B<-2/0", "A<-2/2"}, "B"},
        {"B and C swapped through a name of their own",
         [&](Ptv::Data::ModificationContext& context) {
             b->identifier.setValue(context, "tmp");
             c->identifier.setValue(context, "B");
             b->identifier.setValue(context, "C");
         },
         {"C", "B", "A"}, {"C<-2/1", "B<-2/0", "A<-2/2"}, "B"},
        {"A to B, B to C, C to A",
         [&](Ptv::Data::ModificationContext& context) {
             a->identifier.setValue(context, "B");
             b->identifier.setValue(context, "C");
             c->identifier.setValue(context, "A");
         },
         {"C", "A", "B"}, {"C<-2/1", "A<-2/0", "B<-2/2"}, "A"},
    };
    const auto expectStanding = [&](const QStringList& operands, const QStringList& expected, const std::string& at) {
        EXPECT_EQ(operandNames(), withParameters(operands));
        EXPECT_EQ(links(node), expected);
        ASSERT_NE(operand(at), nullptr);
        EXPECT_EQ(operand(at)->value.value(), seven);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        edit(row.swap);
        expectStanding(row.operands, row.links, row.sevenAt);
        ASSERT_TRUE(undo());
        expectStanding({"B", "C", "A"}, linked, "C");
        ASSERT_TRUE(redo());
        expectStanding(row.operands, row.links, row.sevenAt);
        ASSERT_TRUE(undo());
        expectStanding({"B", "C", "A"}, linked, "C");
        // Delivered through a nested command, then cancelled.
        services.modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) {
                services.commands->execute(Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
                    [&](Ptv::Data::ModificationContext& inner) {
                        row.swap(inner);
                        return true;
                    },
                    QStringLiteral("Nested"))));
                context.cancel();
                return false;
            },
            QStringLiteral("Cancelled"));
        expectStanding({"B", "C", "A"}, linked, "C");
        // Followed as before afterwards.
        edit(row.swap);
        expectStanding(row.operands, row.links, row.sevenAt);
        ASSERT_TRUE(undo());
        expectStanding({"B", "C", "A"}, linked, "C");
    }
}

TEST_F(SyncModuleMVXInstanceTest, PathsNamingNoGraphChangeNothing)
{
    touchInputs();
    const QStringList filled = operandNames();
    for (const std::string& path : {std::string("pkg:///nothing/here"), std::string("::lib::other"),
                                    Ptv::MVXDataControl::UrlTools::getObjectUrl(graph).toStdString()}) {
        SCOPED_TRACE(path);
        edit([&](Ptv::Data::ModificationContext& c) { instance->mdlPath.setValue(c, path); });
        EXPECT_EQ(operandNames(), filled);
        // The old graph is no longer followed.
        edit([&](Ptv::Data::ModificationContext& c) { compInput("B")->identifier.setValue(c, "Bz"); });
        EXPECT_EQ(operandNames(), filled);
        ASSERT_TRUE(undo());
        ASSERT_TRUE(undo());
        EXPECT_EQ(operandNames(), filled);
    }
}

TEST_F(SyncModuleMVXInstanceTest, ANewPathIsFollowed)
{
    touchInputs();
    // A second compositing graph "Other" in the package, with one input.
    auto* other = new Ptv::MVXData::Content::Graph();
    other->identifier.setValueNoHistory("Other");
    other->uid.setValueNoHistory(21);
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory("Q");
    input->uid.setValueNoHistory(34);
    input->type.setValueNoHistory(0x4);
    other->paramInputs.pushBackNoHistory(input);
    edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.pushBack(c, other); });
    const std::string otherUrl = Ptv::MVXDataControl::UrlTools::getObjectUrl(other).toStdString();
    edit([&](Ptv::Data::ModificationContext& c) { instance->mdlPath.setValue(c, otherUrl); });
    // The path alone changes no operand; the new graph's inputs do, the old
    // one's no longer.
    EXPECT_EQ(operandNames(), withParameters({"B", "C", "A"}));
    touchInputs();
    EXPECT_EQ(operandNames(), withParameters({"B", "C", "A"}));
    edit([&](Ptv::Data::ModificationContext& c) { input->group.setValue(c, "g"); });
    EXPECT_EQ(operandNames(), withParameters({"Q"}));
    ASSERT_NE(operand("Q"), nullptr);
    EXPECT_EQ(operand("Q")->type.value(), Type(Type::KindBool).toString());
}

// The compositing graph is erased and brought back by undo (and again after
// a redo of the erasure): the instance follows it as before, its inputs'
// changes fill and rename the operands, its outputs' losses cut the links.
TEST_F(SyncModuleMVXInstanceTest, AGraphErasedAndBroughtBackIsFollowedAgain)
{
    // The program's data notifier, which announces the graphs entering the
    // tree.
    const auto notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
    notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));
    touchInputs();
    const QStringList filled = withParameters({"B", "C", "A"});
    ASSERT_EQ(operandNames(), filled);
    const auto eraseComp = [&] {
        edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.eraseObject(c, comp); });
    };
    for (const bool redone : {false, true}) {
        SCOPED_TRACE(redone ? "after a redo of the erasure" : "after the erasure");
        eraseComp();
        ASSERT_TRUE(undo());
        if (redone) {
            ASSERT_TRUE(redo());
            ASSERT_TRUE(undo());
        }
        ASSERT_EQ(operandNames(), filled);
        edit([&](Ptv::Data::ModificationContext& c) { compInput("B")->identifier.setValue(c, "B2"); });
        EXPECT_EQ(operandNames(), withParameters({"B2", "C", "A"}));
        ASSERT_TRUE(undo());
        EXPECT_EQ(operandNames(), filled);
        edit([&](Ptv::Data::ModificationContext& c) { comp->paramInputs.eraseObject(c, compInput("C")); });
        EXPECT_EQ(operandNames(), withParameters({"B", "A"}));
        ASSERT_TRUE(undo());
        EXPECT_EQ(operandNames(), filled);
    }
}

// The instance's node and its compositing graph are both erased, in either
// order, and both brought back by undo: the instance follows the graph.
TEST_F(SyncModuleMVXInstanceTest, ANodeErasedWithItsGraphFollowsItOnceBothAreBack)
{
    const auto notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
    notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));
    touchInputs();
    const QStringList filled = withParameters({"B", "C", "A"});
    ASSERT_EQ(operandNames(), filled);
    const auto eraseComp = [&] {
        edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.eraseObject(c, comp); });
    };
    const auto eraseNode = [&] {
        edit([&](Ptv::Data::ModificationContext& c) { graph->nodes.eraseObject(c, node); });
    };
    for (const bool graphFirst : {true, false}) {
        SCOPED_TRACE(graphFirst ? "graph erased first" : "node erased first");
        if (graphFirst) {
            eraseComp();
            eraseNode();
        } else {
            eraseNode();
            eraseComp();
        }
        ASSERT_TRUE(undo());
        ASSERT_TRUE(undo());
        ASSERT_EQ(operandNames(), filled);
        edit([&](Ptv::Data::ModificationContext& c) { compInput("B")->identifier.setValue(c, "B2"); });
        EXPECT_EQ(operandNames(), withParameters({"B2", "C", "A"}));
        ASSERT_TRUE(undo());
        EXPECT_EQ(operandNames(), filled);
    }
}

/// The shapes of a folder or a resource named as the instanced graph.
class ModuleHidingTest : public SyncModuleMVXInstanceTest, public ::testing::WithParamInterface<std::size_t>
{
};

// The path names the first item of its name, whatever its kind: a folder or
// a resource named as the compositing graph before it hides it. After each
// shape's edit, undone and redone, the instance follows the graph only
// while it is the named item: an input removed takes its operand only then.
TEST_P(ModuleHidingTest, AFolderOrAResourceOfTheGraphsNameBeforeItHidesIt)
{
    const BehaviorTest::HidingShape& shape = BehaviorTest::HidingShape::all()[GetParam()];
    SCOPED_TRACE(shape.name);
    touchInputs();
    const QStringList filled = withParameters({"B", "C", "A"});
    ASSERT_EQ(operandNames(), filled);
    const auto expectFollowing = [&](bool named, const char* step) {
        SCOPED_TRACE(step);
        edit([&](Ptv::Data::ModificationContext& c) { comp->paramInputs.eraseObject(c, compInput("A")); });
        EXPECT_EQ(operandNames(), named ? withParameters({"B", "C"}) : filled);
        EXPECT_TRUE(undo());
        EXPECT_EQ(operandNames(), filled);
    };
    Ptv::Data::BaseObject* hider = nullptr;
    edit([&](Ptv::Data::ModificationContext& c) { hider = shape.prepare(c, *compPackage, *comp); });
    expectFollowing(shape.namedBefore(), "at the start");
    edit([&](Ptv::Data::ModificationContext& c) { shape.run(c, *compPackage, *comp, hider); });
    // Taken back and made again alone (the probes' edits come between).
    const auto command = services.executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
    ASSERT_TRUE(command);
    shape.expectThroughUndoAndRedo([&] { return command->undo(); }, [&] { return command->redo(); }, expectFollowing);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ModuleHidingTest,
                         ::testing::Range<std::size_t>(0, BehaviorTest::HidingShape::all().size()));

// The path names the first compositing graph of its name: the instanced one
// removed, moved after a second of its name, or the second moved before it,
// in every frame an edit can have, makes the instance follow the one named
// then (taking it up writes nothing); after the taking back the first again.
TEST_F(SyncModuleMVXInstanceTest, AnotherGraphOfTheInstancedOnesNameBecomingTheNamedOneIsFollowed)
{
    touchInputs();
    const QStringList filled = withParameters({"B", "C", "A"});
    ASSERT_EQ(operandNames(), filled);
    auto* twin = new Ptv::MVXData::Content::Graph();
    twin->identifier.setValueNoHistory("Comp");
    twin->uid.setValueNoHistory(21);
    auto* q = new ParamInput();
    q->identifier.setValueNoHistory("Q");
    q->uid.setValueNoHistory(34);
    q->type.setValueNoHistory(0x4);
    twin->paramInputs.pushBackNoHistory(q);
    edit([&](Ptv::Data::ModificationContext& c) { compPackage->content.pushBack(c, twin); });
    const auto indexOf = [this](const Ptv::MVXData::Content::Graph* graph) {
        return std::int32_t(compPackage->content.indexOf(graph));
    };
    // A change of the twin's inputs fills the operands only while the twin
    // is the named graph.
    const auto twinFollowed = [&] {
        edit([&](Ptv::Data::ModificationContext& c) { q->group.setValue(c, q->group.value() + "+"); });
        const bool followed = operandNames() == withParameters({"Q"});
        EXPECT_TRUE(followed || operandNames() == filled);
        EXPECT_TRUE(undo());
        EXPECT_EQ(operandNames(), filled);
        return followed;
    };
    enum class Edit { Removed, MovedAfter, OtherMovedBefore };
    enum class Frame { Plain, Nested, NestedFailing, CancelledAfterDelivery, Undone, Redone };
    for (const Edit change : {Edit::Removed, Edit::MovedAfter, Edit::OtherMovedBefore}) {
        for (const Frame frame : {Frame::Plain, Frame::Nested, Frame::NestedFailing, Frame::CancelledAfterDelivery,
                                  Frame::Undone, Frame::Redone}) {
            SCOPED_TRACE(std::to_string(int(change)) + " " + std::to_string(int(frame)));
            const auto run = [&](Ptv::Data::ModificationContext& context) {
                if (change == Edit::Removed)
                    compPackage->content.eraseObject(context, comp);
                else if (change == Edit::MovedAfter)
                    compPackage->content.move(context, std::size_t(indexOf(comp)), indexOf(twin) - indexOf(comp));
                else
                    compPackage->content.move(context, std::size_t(indexOf(twin)), indexOf(comp) - indexOf(twin));
            };
            if (frame == Frame::Nested || frame == Frame::NestedFailing) {
                edit([&](Ptv::Data::ModificationContext& context) {
                    twin->attributes.description.setValue(context, "outer");
                    Ptv::Data::CommandDataModification nested(
                        [&](Ptv::Data::ModificationContext& inner) {
                            run(inner);
                            return frame == Frame::Nested;
                        },
                        QStringLiteral("Nested"));
                    EXPECT_EQ(nested.execute(), frame == Frame::Nested);
                });
            } else if (frame == Frame::CancelledAfterDelivery) {
                services.modifier->executeModification(
                    [&](Ptv::Data::ModificationContext& context) {
                        run(context);
                        return false;
                    },
                    QStringLiteral("cancelled"));
            } else {
                edit(run);
            }
            if (frame == Frame::Undone) {
                ASSERT_TRUE(undo());
            }
            if (frame == Frame::Redone) {
                ASSERT_TRUE(undo());
                ASSERT_TRUE(redo());
            }
            const bool holds = frame == Frame::Plain || frame == Frame::Nested || frame == Frame::Redone;
            EXPECT_EQ(operandNames(), filled);
            EXPECT_EQ(twinFollowed(), holds);
            if (holds || frame == Frame::NestedFailing) {
                ASSERT_TRUE(undo());
            }
            EXPECT_EQ(twin->attributes.description.value(), "");
            EXPECT_LT(indexOf(comp), indexOf(twin));
            EXPECT_FALSE(twinFollowed());
            edit([&](Ptv::Data::ModificationContext& c) { comp->paramInputs.eraseObject(c, compInput("C")); });
            EXPECT_EQ(operandNames(), withParameters({"B", "A"}));
            ASSERT_TRUE(undo());
            EXPECT_EQ(operandNames(), filled);
        }
    }
}
