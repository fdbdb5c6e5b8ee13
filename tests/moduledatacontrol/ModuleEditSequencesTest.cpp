// The edit sequences of the module layer side by side in one table, each
// run, undone and redone: undo texts of node, graph, root-node, exposure
// and annotation edits; refusing connections on a linked input; graph input
// names; IO listener signals of exposure and moves; ghost descriptions of a
// deleted graph and the alive report; ranged value corrections; the
// compositing-graph description and the instance operands that follow
// their graph.
#include "MVXInstanceFixture.h"

#include <algorithm>

#include "mdldata/content/MDLAnnotation.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/SyncModuleMVXInstance.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/params/InputsController.h"

using namespace ModuleGraphFixture;
using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::ModuleDataControl::ModuleGraphIOListener;

namespace {

// The same helper builds the stored operands, the range bounds and the expected texts of
// rangedState, so both sides of a comparison are formatted alike.
Value sequenceInt(int value)
{
    return Value::DataT<int>::create(value);
}

// Links the operand named by input to one output of the node whose uid is source. The connection
// belongs to nothing until the caller puts it into a node's connection list, and its fields are
// set without history because only that insertion is meant to be undone, if anything is.
Ptv::MVXData::Content::Connection* sequenceLink(const char* input, std::uint32_t source, std::uint32_t output)
{
    auto* connection = new Ptv::MVXData::Content::Connection();
    connection->identifier.setValueNoHistory(input);
    connection->connRef.setValueNoHistory(source);
    connection->connRefOutput.setValueNoHistory(output);
    return connection;
}

// The names come in the table's own order, so comparing the list checks the order of the inputs as
// well as their presence.
QStringList propertyNames(const Ptv::Module::PropertyDescMapT<PropertyDesc>& table)
{
    QStringList names;
    for (const auto& desc : table.getOrdered())
        names.append(QString::fromStdString(desc->getName()));
    return names;
}

/// Graph "shader": value nodes 1, 2, 3 (no output, no label), "a_b" node 4,
/// "value_12" node 5, mix nodes 6 (input a fed twice by node 7) and 7,
/// plain nodes 11, 12, 13 exposed as the graph inputs A, B, C, the int node
/// 20 (value 3), the instance node 30 of graph "ref" (input a fed by node
/// 7), the instance node 40 of the compositing graph "Comp". Graph "ref":
/// one mix node exposed as input x.
class ModuleEditSequencesTest : public MVXInstanceTest
{
protected:
    // Builds the whole document without history and asks for the controller only near the end, so
    // the controller meets a finished graph. The static settings of TestGraphController have to be
    // in place before that first controller() call.
    ModuleEditSequencesTest()
    {
        TestGraphController::graphInput = true;
        TestGraphController::rootNode = true;
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        // Adds one node type to the module. A null label leaves the display name unset, and the
        // input is called "v" for an int type and "a" otherwise, so the operand names given to
        // instanceNode below must match. Both label and output matter to the exposure rows, which
        // expect a label to be the base of the input's name and "constant" for a value node with
        // neither.
        const auto describe = [&](const char* identifier, const char* label, int inputKind, bool output) {
            auto desc = std::make_shared<PluginDesc>(identifier, "module_graph_instance");
            if (label)
                desc->getMetadata().setDisplayName(label);
            desc->addInput(std::make_shared<PropertyDesc>(inputKind == Type::KindInt ? "v" : "a", Type(inputKind)));
            if (output)
                desc->addOutput(std::make_shared<PropertyDesc>("out", Type(inputKind)));
            EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(desc));
        };
        describe("::lib::value", nullptr, Type::KindFloat, false);
        describe("::lib::a_b", "a_b", Type::KindFloat, false);
        describe("::lib::value_12", "value_12", Type::KindFloat, false);
        describe("::lib::mix", nullptr, Type::KindFloat, true);
        describe("::lib::int_value", nullptr, Type::KindInt, true);
        TestGraphController::definition = makeDefinition({module});

        // The notifier first gets the graph announcement and then the root of the package list, in
        // that order, before any graph is added to the package below.
        dataNotifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
        Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*dataNotifier);
        dataNotifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));

        // From the insertion into the package on, the package holds ref and the fixture keeps a
        // plain pointer. With "shader" this makes two entries in package->content, the count the
        // row for a new graph starts from.
        ref = new MDLGraph();
        ref->identifier.setValueNoHistory("ref");
        ref->uid.setValueNoHistory(101);
        package->content.pushBackNoHistory(ref);
        ref->nodes.pushBackNoHistory(instanceNode(1, "::lib::mix", floatOperand("a")));
        auto* refInput = new Zel::MDLData::Content::MDLInput();
        refInput->nodeUid.setValueNoHistory(1);
        refInput->identifier.setValueNoHistory("x");
        ref->inputs.pushBackNoHistory(refInput);
        // The URL is read once ref has its identifier and its place in the package. Node 30, the
        // alive notifier and the ghost row use this one string, so renaming or moving ref after
        // this point would part them from it.
        refUrl = Ptv::MVXDataControl::UrlTools::getObjectUrl(ref).toStdString();

        // The nodes 1 to 7, 11 to 13, 20, 30 and 40 add up to 13, the number the rows that add a
        // node compare with. A node added to the fixture changes those expectations too.
        for (const std::uint32_t uid : {1u, 2u, 3u})
            graph->nodes.pushBackNoHistory(instanceNode(uid, "::lib::value", floatOperand("a")));
        graph->nodes.pushBackNoHistory(instanceNode(4, "::lib::a_b", floatOperand("a")));
        graph->nodes.pushBackNoHistory(instanceNode(5, "::lib::value_12", floatOperand("a")));
        MDLGraphNode* mixed = instanceNode(6, "::lib::mix", floatOperand("a"));
        // Two equal links into the same input are put in on purpose: refusing connections has to
        // remove both, and its undo has to bring both back.
        mixed->connections.pushBackNoHistory(sequenceLink("a", 7, 0));
        mixed->connections.pushBackNoHistory(sequenceLink("a", 7, 0));
        graph->nodes.pushBackNoHistory(mixed);
        graph->nodes.pushBackNoHistory(instanceNode(7, "::lib::mix", floatOperand("a")));
        addNodes({11, 12, 13});
        // A, B and C take the input positions 0, 1 and 2, which is why the first exposed node is
        // reported at position 3.
        addInput(11, "A");
        addInput(12, "B");
        addInput(13, "C");
        // The start value 3 lies inside both ranges set later, hard 0 to 10 and soft 2 to 5, so
        // nothing is corrected until the row sets 15.
        auto* intOperand = Zel::ModuleDataControl::createValueOperand("v", sequenceInt(3), true, false);
        graph->nodes.pushBackNoHistory(instanceNode(20, "::lib::int_value", intOperand));
        auto* user = new MDLGraphNode();
        user->uid.setValueNoHistory(30);
        auto* graphInstance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance();
        graphInstance->path.setValueNoHistory(refUrl);
        // Operand "b" stays without a connection here, while "a" gets the link from node 7.
        for (const char* name : {"a", "b"})
            graphInstance->operands.pushBackNoHistory(floatOperand(name));
        user->implementation.setNoHistory(graphInstance);
        user->connections.pushBackNoHistory(sequenceLink("a", 7, 0));
        graph->nodes.pushBackNoHistory(user);
        MDLGraphNode* compositing = addInstanceNode(40, compUrl());
        // This plain pointer stays usable as long as node 40 and its implementation stay in the
        // graph; no row removes them.
        compInstance = compositing->implementation.childAs<MDLGraphNodeImplementationMDLInstance>();
        EXPECT_NE(controller(), nullptr);
        // The behaviour is attached last, when the controller is initialised and node 40 exists.
        // From then on the operands of compInstance are expected to follow the inputs of "Comp",
        // which the last two rows check.
        controller()->setInitialized();
        behaviour.attach(compInstance, nullptr);
    }

    // Wraps one operand into an instance of the type at path. The operand is handed over to the
    // instance, the instance to the node, and the caller has to put the returned node into a
    // graph.
    static MDLGraphNode* instanceNode(std::uint32_t uid, const char* path, MDLOperandValue* operand)
    {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory(path);
        instance->operands.pushBackNoHistory(operand);
        node->implementation.setNoHistory(instance);
        return node;
    }

    static MDLOperandValue* floatOperand(const char* name)
    {
        return Zel::ModuleDataControl::createValueOperand(name, Value::DataT<float>::create(0.0F), true, false);
    }

    // Looks the controller up anew on each call, so the rows keep no node controller pointer
    // across undo and redo. The result is null when the uid has no controller or one of another
    // type, and callers use it unchecked.
    ModuleNodeController* node(std::uint32_t uid)
    {
        return dynamic_cast<ModuleNodeController*>(controller()->findNodeController(uid));
    }

    /// A graph input of the node uid, added as an edit.
    void addGraphInput(std::uint32_t uid, const std::string& identifier)
    {
        // The callers pass the uids 97 and 98, which no node of the graph has: the input is there
        // just to occupy a name. Since it is a real edit it lands among the executed commands, so
        // it belongs in a prepare step, ahead of the mark.
        edit([&](Ptv::Data::ModificationContext& c) {
            auto* input = new Zel::MDLData::Content::MDLInput();
            input->nodeUid.setValueNoHistory(uid);
            input->identifier.setValueNoHistory(identifier);
            graph->inputs.pushBack(c, input);
        });
    }

    // Stored order, which the exposure and move rows rely on when they look at the last or the
    // first three names.
    QStringList graphInputNames() const
    {
        QStringList names;
        for (const auto* input : graph->inputs.items())
            names.append(QString::fromStdString(input->identifier.value()));
        return names;
    }

    QStringList compOperandNames() const
    {
        QStringList names;
        for (const auto* operand : compInstance->operands.items())
            names.append(QString::fromStdString(operand->name.value()));
        return names;
    }

    /// "min..max" of the soft range of the last graph input, then its value.
    std::string rangedState() const
    {
        // Needs at least one graph input, and the last one has to belong to node 20. The range row
        // sees to that by exposing node 20 right before it adds the annotations.
        const auto* input = graph->inputs.itemAt(graph->inputs.size() - 1);
        std::string text;
        // The hard range is passed over, so the text shows how the soft range alone was changed.
        // Without a soft range the first part stays empty and the result is a blank followed by
        // the value.
        for (const auto* annotation : input->annotations.items()) {
            if (annotation->mdlPath.value().find("soft_range") == std::string::npos)
                continue;
            // Argument 0 is the minimum and argument 1 the maximum, in the order the range row
            // inserts them. The casts rely on both being value operands.
            text = static_cast<const MDLOperandValue*>(annotation->arguments.itemAt(0))->value.value() + ".." +
                   static_cast<const MDLOperandValue*>(annotation->arguments.itemAt(1))->value.value();
        }
        // The last node is just a non-null start for the search; the loop replaces it with node
        // 20, wherever that stands in the list.
        const auto* instance = graph->nodes.itemAt(graph->nodes.size() - 1);
        for (const auto* candidate : graph->nodes.items()) {
            if (candidate->uid.value() == 20)
                instance = candidate;
        }
        // Node 20 has the single operand "v", so index 0 is the value that is set and corrected.
        const auto* operand = static_cast<const MDLOperandValue*>(
            instance->implementation.childAs<MDLGraphNodeImplementationMDLInstance>()->operands.itemAt(0));
        return text + " " + operand->value.value();
    }

    // Members are destroyed in reverse order, so behaviour, the last one, goes before the notifier
    // pointer declared here.
    QSharedPointer<Ptv::MVXDataControl::DataNotifier> dataNotifier;
    MDLGraph* ref = nullptr;
    std::string refUrl;
    MDLGraphNodeImplementationMDLInstance* compInstance = nullptr;
    Zel::ModuleDataControl::Behavior::SyncModuleMVXInstance behaviour;
};

/// The IO listener's signals as text, in emission order.
class IOSignalLog
{
public:
    // Turns each signal into one line, for example "added constant 3" for the name and the
    // position, or "moved A 0 2" for the name, the old and the new position. The bare "list"
    // stands for the change signal without arguments, so a comparison also shows that it follows
    // the detailed one.
    explicit IOSignalLog(ModuleGraphIOListener& listener)
    {
        using L = ModuleGraphIOListener;
        m_connections = {
            QObject::connect(&listener, &L::graphIOAdded,
                             [this](const L::GraphIO& io, std::size_t pos) {
                                 lines.append(QStringLiteral("added %1 %2").arg(io.name.c_str()).arg(pos));
                             }),
            QObject::connect(&listener, &L::graphIORemoved,
                             [this](const L::GraphIO& io, std::size_t pos) {
                                 lines.append(QStringLiteral("removed %1 %2").arg(io.name.c_str()).arg(pos));
                             }),
            QObject::connect(&listener, &L::graphIOMoved,
                             [this](const L::GraphIO& io, std::size_t from, std::size_t to) {
                                 lines.append(
                                     QStringLiteral("moved %1 %2 %3").arg(io.name.c_str()).arg(from).arg(to));
                             }),
            QObject::connect(&listener, &L::graphIOListChanged, [this] { lines.append(QStringLiteral("list")); }),
        };
    }
    ~IOSignalLog()
    {
        // The slots capture this and are connected without a context object, so Qt would go on
        // calling them after the log is gone. Disconnecting here ends that when the log dies
        // before the listener.
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
    }
    // Returns the lines so far and leaves the log empty, so the next call sees just what was
    // emitted in between.
    QStringList take() { return std::exchange(lines, {}); }

    QStringList lines;

private:
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace

// All rows run on one fixture, one after another. A row's run is undone at its end but its prepare
// is kept, so later rows start from a document that holds the earlier preparations, and reordering
// the rows can break their expectations.
TEST_F(ModuleEditSequencesTest, EverySequenceHoldsThroughUndoAndRedo)
{
    IOSignalLog inputSignals(controller()->getInputsListener());
    std::vector<std::string> aliveReports;
    // Declared after aliveReports, which its slot captures by reference, so the notifier is
    // destroyed first.
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier refAlive(QString::fromStdString(refUrl));
    refAlive.isAliveChanged.connect([&](bool alive, Ptv::Data::ModificationContext* context) {
        // A report without a context gets a suffix. The rows compare with the bare words "dead"
        // and "alive", so they also demand that the report came with a context.
        aliveReports.push_back(std::string(alive ? "alive" : "dead") + (context ? "" : " (undo/redo)"));
    });
    // This one description object is held for the whole test. The compositing rows look inputs up
    // in it again after each change, so they pass only if the description is updated in place and
    // not replaced by a new one.
    const auto compDesc = controller()->getPluginDesc(compUrl());
    ASSERT_NE(compDesc, nullptr);
    // Filled by the prepare step of their rows and captured by reference, because run, before and
    // after of a row have to work with the same controller.
    std::shared_ptr<Zel::ModuleDataControl::ModuleOperandController> refusing;
    std::shared_ptr<Zel::ModuleDataControl::ModuleParameterController> ranged;

    // For one row the loop calls prepare, before, run, after, undo, before, redo, after, undo,
    // before. The two checks therefore run several times and must give the same answer each time,
    // which is why those that read collected reports also clear them.
    struct Sequence
    {
        const char* what;
        /// Made before the sequence, not undone.
        std::function<void()> prepare;
        // Has to leave at least one command, since the loop stops the test when there is nothing
        // to undo.
        std::function<void()> run;
        /// The command names the run leaves, in order.
        QStringList commands;
        /// The state after the run (and after redo), and before it (and
        /// after undo).
        std::function<void()> after;
        std::function<void()> before;
    };
    // The row with the three exposed nodes compares the full list of input names, so it has to
    // stand ahead of the rows whose preparations add inputs that stay. An empty first function
    // means there is nothing to prepare.
    const std::vector<Sequence> sequences = {
        {"a node added", {},
         [&] { controller()->addNode(new MDLGraphNodeImplementationMDLInstance()); },
         {"Add Module Node"},
         [&] { EXPECT_EQ(graph->nodes.size(), 14u); },
         [&] { EXPECT_EQ(graph->nodes.size(), 13u); }},
        {"a new graph", {},
         [&] {
             EXPECT_NE(TestGraphController::sCreate(ModuleGraphController::ObjectBox(package), "fresh"), nullptr);
         },
         {"New Module Graph"},
         [&] { EXPECT_EQ(package->content.size(), 3u); },
         [&] { EXPECT_EQ(package->content.size(), 2u); }},
        {"the root node", {},
         [&] { controller()->setRootNode(node(7)); },
         {"Debug: Setting root node"},
         [&] { EXPECT_EQ(controller()->getRootNodeController(), node(7)); },
         [&] { EXPECT_EQ(controller()->getRootNodeController(), nullptr); }},
        {"three exposed nodes without names, with the IO signals", {},
         [&] {
             // Drops whatever was logged earlier, then compares within run itself. The signals of
             // the later undo and redo are thus collected but not compared by this row.
             inputSignals.take();
             for (const std::uint32_t uid : {1u, 2u, 3u})
                 node(uid)->setIsGraphInput(true);
             // Positions count from 0 and A, B, C are there already, so the new inputs land at 3,
             // 4 and 5. The nodes share one base name, hence "constant", then "constant_1" and
             // "constant_2".
             EXPECT_EQ(inputSignals.take(), (QStringList{"added constant 3", "list", "added constant_1 4", "list",
                                                        "added constant_2 5", "list"}));
         },
         {"Expose Node", "Expose Node", "Expose Node"},
         [&] {
             // Undo has to take back all three exposures, because each of them is a command of its
             // own and the loop undoes everything since the mark.
             EXPECT_EQ(graphInputNames(), (QStringList{"A", "B", "C", "constant", "constant_1", "constant_2"}));
             EXPECT_TRUE(node(1)->isGraphInput());
         },
         [&] {
             EXPECT_EQ(graphInputNames(), (QStringList{"A", "B", "C"}));
             EXPECT_FALSE(node(1)->isGraphInput());
         }},
        {"a number suffix counts on",
         [&] { addGraphInput(97, "value_12"); },
         [&] { node(5)->setIsGraphInput(true); },
         {"Expose Node"},
         [&] { EXPECT_EQ(graphInputNames().last(), "value_13"); },
         [&] { EXPECT_EQ(graphInputNames().last(), "value_12"); }},
        {"a taken name gets a suffix",
         [&] { addGraphInput(98, "a_b"); },
         [&] { node(4)->setIsGraphInput(true); },
         {"Expose Node"},
         [&] { EXPECT_EQ(graphInputNames().last(), "a_b_1"); },
         [&] { EXPECT_EQ(graphInputNames().last(), "a_b"); }},
        {"a withdrawn node", [&] { node(2)->setIsGraphInput(true); },
         [&] { node(2)->setIsGraphInput(false); },
         {"Don't expose Node"},
         [&] { EXPECT_FALSE(node(2)->isGraphInput()); },
         [&] { EXPECT_TRUE(node(2)->isGraphInput()); }},
        {"a moved input", {},
         [&] {
             inputSignals.take();
             // The second argument is the position the input ends up at: moving 0 to 2 turns A, B,
             // C into B, C, A. The checks look at the first three names because inputs left by
             // earlier preparations stand behind them.
             controller()->getInputsListener().moveGraphIO(0, 2);
             EXPECT_EQ(inputSignals.take(), (QStringList{"moved A 0 2", "list"}));
         },
         {""},
         [&] { EXPECT_EQ(graphInputNames().mid(0, 3), (QStringList{"B", "C", "A"})); },
         [&] { EXPECT_EQ(graphInputNames().mid(0, 3), (QStringList{"A", "B", "C"})); }},
        {"a graph label, a new annotation", {},
         [&] { controller()->setLabel(QStringLiteral("Wood")); },
         {"BeginGroupCommand (Set Graph Label)", "BeginGroupCommand (Edit Module annotation)", "Create new anno",
          "EndGroupCommand", "EndGroupCommand"},
         [&] { EXPECT_EQ(controller()->getLabel(), "Wood"); },
         [&] { EXPECT_TRUE(controller()->getLabel().isEmpty()); }},
        {"connections refused on an input linked twice",
         [&] {
             // Works on operand "a" of node 6, the one fed twice. The controller is made in the
             // preparation, so the same object has to report the flag correctly through undo and
             // redo.
             auto* instance = node(6)->getMDLNode()->implementation.childAs<MDLGraphNodeImplementationMDLInstance>();
             refusing = std::make_shared<Zel::ModuleDataControl::ModuleOperandController>(
                 Zel::ModuleDataControl::ModuleOperandController::OperandBox(instance->operands.itemAt(0)));
         },
         [&] { refusing->setAcceptConnection(false); },
         {"BeginGroupCommand (Reset Accept Connection)", "Reset Accept Connection", "Disconnect Nodes",
          "Disconnect Nodes", "EndGroupCommand"},
         [&] {
             // Both links must be gone, each by its own "Disconnect Nodes" command inside the one
             // group, so undoing the group restores the flag together with the two links.
             EXPECT_FALSE(refusing->getAcceptConnection());
             EXPECT_EQ(node(6)->getMDLNode()->connections.size(), 0u);
         },
         [&] {
             EXPECT_TRUE(refusing->getAcceptConnection());
             EXPECT_EQ(node(6)->getMDLNode()->connections.size(), 2u);
         }},
        {"a deleted graph: one death report within the deleting step", [&] { aliveReports.clear(); },
         [&] { edit([&](Ptv::Data::ModificationContext& c) { package->content.eraseObject(c, ref); }); },
         {"edit"},
         [&] {
             // Exactly one report is allowed, so a second "dead" from the same deletion fails.
             // Clearing afterwards leaves the following check with nothing but what the undo
             // reports.
             EXPECT_EQ(aliveReports, std::vector<std::string>{"dead"});
             aliveReports.clear();
             // Node 30 names the graph by its URL, so it has no referenced controller while ref is
             // out of the package and finds one again after the undo.
             EXPECT_EQ(node(30)->getReferencedGraphController(), nullptr);
         },
         [&] {
             // Nothing before the deletion; one report after its undo.
             EXPECT_LE(aliveReports.size(), 1u);
             EXPECT_EQ(std::count(aliveReports.begin(), aliveReports.end(), "alive"),
                       std::ptrdiff_t(aliveReports.size()));
             aliveReports.clear();
             EXPECT_NE(node(30)->getReferencedGraphController(), nullptr);
         }},
        {"an instance of a missing graph: a ghost of its connected inputs",
         [&] { edit([&](Ptv::Data::ModificationContext& c) { package->content.eraseObject(c, ref); }); },
         [&] {
             // The row before ended undone, so ref was back in the package and this row's
             // preparation could erase it again, this time to stay. The path set here therefore
             // leads to no graph.
             auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance();
             instance->path.setValueNoHistory(refUrl);
             for (const char* name : {"a", "b"})
                 instance->operands.pushBackNoHistory(floatOperand(name));
             // The link is added in the callback with the same context as the node. That makes it
             // part of the one "Add Module Node" command, and a single undo removes both.
             controller()->addNode(instance, [](Ptv::Data::ModificationContext& c, MDLGraphNode* added) {
                 added->connections.pushBack(c, sequenceLink("a", 7, 0));
             });
         },
         {"Add Module Node"},
         [&] {
             // Relies on the new node being the last in the list, after run as well as after redo.
             auto* added = dynamic_cast<ModuleNodeController*>(controller()->getNodeControllers().last());
             // ASSERT_NE returns from this function alone, which is enough to keep the lines below
             // from using a null pointer.
             ASSERT_NE(added, nullptr);
             const auto desc = added->getPluginDesc();
             ASSERT_NE(desc, nullptr);
             EXPECT_EQ(desc->getMetadata().getDisplayName(), "Ghost Graph");
             // The instance has operands "a" and "b", but just "a" is connected, and the ghost
             // description lists the connected one.
             EXPECT_EQ(propertyNames(desc->getInputs()), QStringList{"a"});
             EXPECT_EQ(desc->getInputs().get("a")->getMetadata().getDisplayName(), "Ghost input: a");
         },
         [&] { EXPECT_EQ(graph->nodes.size(), 13u); }},
        {"a value outside its ranges",
         [&] {
             // Exposing appends the input, so the last entry of the list is the one of node 20 and
             // gets the ranges.
             node(20)->setIsGraphInput(true);
             auto* input = graph->inputs.itemAt(graph->inputs.size() - 1);
             edit([&](Ptv::Data::ModificationContext& c) {
                 // The first letter of the kind selects the bounds: 0 to 10 for the hard range, 2
                 // to 5 for the soft one. The type's text stands twice in the path because the
                 // annotation takes a minimum and a maximum.
                 for (const char* kind : {"hard_range", "soft_range"}) {
                     auto* annotation = new Zel::MDLData::Content::MDLAnnotation();
                     const std::string type = sequenceInt(0).getType().toString();
                     annotation->mdlPath.setValueNoHistory("mdl::anno::" + std::string(kind) + "(" + type + "," +
                                                           type + ")");
                     const bool soft = kind[0] == 's';
                     annotation->arguments.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand(
                         "min", sequenceInt(soft ? 2 : 0), false, false));
                     annotation->arguments.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand(
                         "max", sequenceInt(soft ? 5 : 10), false, false));
                     // The annotation is filled without history and then inserted with the
                     // context, so the insertion is the one recorded change for all of it.
                     input->annotations.pushBack(c, annotation);
                 }
             });
             // Called after the annotations are in place and before the parameter is fetched, so
             // the range check of the later setValue works with the new ranges.
             node(20)->updateRangeChecking();
             ranged = node(20)->getParameterController("v");
         },
         [&] { EXPECT_TRUE(ranged->setValue(sequenceInt(15), false)); },
         // The corrections (soft range, then value) are edits of their own
         // that join the committing one: all inside its group.
         {"BeginGroupCommand (Change node value)", "Change Module node value",
          "BeginGroupCommand (Change node value)", "Change Module node value", "EndGroupCommand",
          "Change Module node value", "EndGroupCommand"},
         [&] {
             // The value 15 is cut to the hard maximum 10. The soft range 2 to 5 does not contain
             // 10, so its maximum grows to 10 while its minimum stays 2.
             EXPECT_EQ(rangedState(), sequenceInt(2).toTypedString(nullptr, true) + ".." +
                                          sequenceInt(10).toTypedString(nullptr, true) + " " +
                                          sequenceInt(10).toTypedString(nullptr, true));
         },
         [&] {
             // One undo has to bring back the range as well as the value, since the corrections
             // sit inside the group of the edit that caused them.
             EXPECT_EQ(rangedState(), sequenceInt(2).toTypedString(nullptr, true) + ".." +
                                          sequenceInt(5).toTypedString(nullptr, true) + " " +
                                          sequenceInt(3).toTypedString(nullptr, true));
         }},
        {"a compositing graph input: the description and the operands follow",
         [&] {
             // The operands are filled by a first change of the inputs.
             edit([&](Ptv::Data::ModificationContext& c) { compInput("B")->group.setValue(c, "g"); });
         },
         [&] { compController()->getInputsController()->addTweakInput(0x100, QStringLiteral("D")); },
         {"Add Input Tweak"},
         [&] {
             EXPECT_NE(compDesc->getInputs().get("D"), nullptr);
             // The new input D is expected between C and A, not at the end, so the operands follow
             // the order of the inputs and not the order of insertion. Operands further in front
             // are not compared.
             EXPECT_EQ(compOperandNames().mid(compOperandNames().size() - 4), (QStringList{"B", "C", "D", "A"}));
         },
         [&] {
             EXPECT_EQ(compDesc->getInputs().get("D"), nullptr);
             EXPECT_EQ(compOperandNames().mid(compOperandNames().size() - 3), (QStringList{"B", "C", "A"}));
         }},
        {"a renamed compositing graph input", {},
         [&] { edit([&](Ptv::Data::ModificationContext& c) { compInput("B")->identifier.setValue(c, "B2"); }); },
         {"edit"},
         [&] {
             EXPECT_NE(compDesc->getInputs().get("B2"), nullptr);
             // Both lines together show that the operand was renamed: the new name is there and
             // the old one is not left beside it.
             EXPECT_TRUE(compOperandNames().contains("B2"));
             EXPECT_FALSE(compOperandNames().contains("B"));
         },
         [&] {
             EXPECT_NE(compDesc->getInputs().get("B"), nullptr);
             EXPECT_TRUE(compOperandNames().contains("B"));
         }},
    };

    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        if (sequence.prepare)
            sequence.prepare();
        // Checks the starting state first, so a preparation that missed its aim shows up here and
        // not as a failed undo.
        sequence.before();
        // Taken after prepare, which keeps the preparation's commands out of the comparison and
        // out of the undo.
        const qsizetype mark = services.executed.size();
        sequence.run();
        EXPECT_EQ(commandNames().mid(mark), sequence.commands);
        sequence.after();
        const int undone = undoSince(mark);
        // Without any undone command the checks that follow would say nothing about undo or redo,
        // so the test ends here.
        ASSERT_GT(undone, 0);
        sequence.before();
        ASSERT_TRUE(redoCount(undone));
        sequence.after();
        // Undoing the redone commands has to take as many steps as the first time. It also leaves
        // the document as it was before the run, which the next row starts from.
        ASSERT_EQ(undoSince(mark), undone);
        sequence.before();
    }
}
