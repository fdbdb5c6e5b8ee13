/*
 * Builds the data of MDL graph tests directly in the object model, with setters that leave no
 * history, so that the commands a test sees come from the edits it makes itself. MDLGraphWorld
 * fills one package and registers it with the services; the add functions then extend its graphs,
 * and controllers are asked for on demand. Commands that run collect in services.executed, where a
 * mark is simply an index. Undoing moves commands from the end of that list to m_undone, and
 * redoing moves them back. MDLRendererTest puts a renderer manager beside such a world and takes
 * both down again in TearDown.
 */
#include "MDLGraphFixture.h"

#include <QDir>

#include "core/IUndoableCommand.h"
#include "data/XmlDataWriter.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/types/TypeMgr.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationPassthrough.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"

namespace MDLGraphTesting {

// The signature of probe uses both color and layer, so reading the parameters of this one function
// reaches both types. Renaming the struct or the function also means changing the lookup in
// MDLRendererTest::SetUp.
const char* const TypesModuleSource =
    "mdl 1.7;\n"
    "export struct layer { float weight = 0.5; color tint = color(1.0); int count = 2; };\n"
    "export float probe(color c = color(1.0), layer l = layer()) = 0.0;\n";

// The caller owns the result until it calls release() to hand the operand to a list.
std::unique_ptr<Zel::MDLData::Content::MDLOperandValue> valueOperand(const std::string& name, const std::string& type,
                                                                     const std::string& value)
{
    auto operand = std::make_unique<Zel::MDLData::Content::MDLOperandValue>();
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(type);
    operand->value.setValueNoHistory(value);
    return operand;
}

// Returns a raw pointer that the caller has to attach or delete. The operands keep the order of
// the given arguments, and an empty list gives an annotation without operands.
MDLAnnotation* newAnnotation(const std::string& path, const std::vector<StoredArgument>& arguments)
{
    auto* annotation = new MDLAnnotation();
    annotation->mdlPath.setValueNoHistory(path);
    for (const StoredArgument& argument : arguments)
        annotation->arguments.pushBackNoHistory(valueOperand(argument.name, argument.type, argument.value).release());
    return annotation;
}

QStringList inputIdentifiers(const Ptv::MVXDataControl::NodeController& node)
{
    QStringList identifiers;
    for (const auto* input : node.getInputConnectorControllers())
        identifiers.append(QString::fromStdString(input->getIdentifier()));
    return identifiers;
}

// Maps a null type to an empty string, so a test can compare names without checking the pointer
// first.
std::string typeNameOf(const Ptv::IRay::Type::SPtr& type)
{
    return type ? type->getName().str() : std::string();
}

QStringList outputIdentifiers(const Ptv::MVXDataControl::NodeController& node)
{
    QStringList identifiers;
    for (const auto* output : node.getOutputConnectorControllers())
        identifiers.append(QString::fromStdString(output->getIdentifier()));
    return identifiers;
}

MDLGraphWorld::MDLGraphWorld()
{
    services.registration.add(new Ptv::MVXDataControl::MVXDataComponent(services.packages));
    services.registration.add(new Zel::MDLDataControl::MDLDataComponent());
    package = PackagesListFixture::Services::newPackage("lib");
    graph = new MDLGraph();
    graph->identifier.setValueNoHistory("material");
    graph->uid.setValueNoHistory(100);
    package->content.pushBackNoHistory(graph);
    // Registration comes after the graph has joined the content, so the package is registered with
    // "material" already in it. The path only names lib.mvx in the services' folder; nothing is
    // written there at this point.
    services.packages->registerPackages({PackagesListFixture::Services::record(
        package, 0, QDir(services.folder.path()).filePath(QStringLiteral("lib.mvx")))});
    // Forgets whatever the setup above may have run, so mark() starts at 0 in a new world.
    services.executed.clear();
}

MDLGraphWorld::~MDLGraphWorld()
{
    // Lets go of the undone commands while the services and their packages still exist, since
    // members are destroyed only after this body.
    m_undone.clear();
}

// The uid and the implementation are set before the node joins the list, so the graph never holds
// a half-built node. A null graph argument means the world's own graph. The uid is not checked for
// duplicates.
MDLGraphNode* MDLGraphWorld::addNode(std::uint32_t uid, Ptv::Data::BaseObject* implementation, MDLGraph* to)
{
    auto* node = new MDLGraphNode();
    node->uid.setValueNoHistory(uid);
    node->implementation.setNoHistory(implementation);
    (to ? to : graph)->nodes.pushBackNoHistory(node);
    return node;
}

MDLGraphNode* MDLGraphWorld::addDot(std::uint32_t uid, MDLGraph* to)
{
    return addNode(uid, new Zel::MDLData::Content::MDLGraphNodeImplementationPassthrough(), to);
}

// The link is stored on the reading node and names its source by uid alone, which is not looked up
// here. With target node 13, input "s" and source 12, node 13 gets a connection "s" to output 0 of
// node 12.
void MDLGraphWorld::linkNoHistory(MDLGraphNode& target, const std::string& input, std::uint32_t source,
                                  std::uint32_t sourceOutput)
{
    auto* connection = new Ptv::MVXData::Content::Connection();
    connection->identifier.setValueNoHistory(input);
    connection->connRef.setValueNoHistory(source);
    connection->connRefOutput.setValueNoHistory(sourceOutput);
    target.connections.pushBackNoHistory(connection);
}

MDLGraph* MDLGraphWorld::addGraph(std::uint32_t uid, const std::string& identifier)
{
    auto* added = new MDLGraph();
    added->identifier.setValueNoHistory(identifier);
    added->uid.setValueNoHistory(uid);
    package->content.pushBackNoHistory(added);
    return added;
}

// The uids and identifiers are fixed, so a second call in the same world would repeat them.
Ptv::MVXData::Content::Graph* MDLGraphWorld::addCompositingGraph()
{
    auto* comp = new Ptv::MVXData::Content::Graph();
    comp->identifier.setValueNoHistory("Comp");
    comp->uid.setValueNoHistory(20);
    auto* entry = new Ptv::MVXData::Content::ParamInput();
    entry->identifier.setValueNoHistory("A");
    entry->uid.setValueNoHistory(30);
    // Only "A" is marked connectable here; "B" leaves that field untouched and carries a stored
    // default instead.
    entry->isConnectable.setValueNoHistory(true);
    entry->type.setValueNoHistory(1);
    comp->paramInputs.pushBackNoHistory(entry);
    auto* value = new Ptv::MVXData::Content::ParamInput();
    value->identifier.setValueNoHistory("B");
    value->uid.setValueNoHistory(31);
    value->type.setValueNoHistory(256);
    auto* initial = new Ptv::MVXData::Content::ConstantValueFloat1();
    initial->setValueNoHistory(Ptv::Data::Vec<float, 1>(0.5F));
    value->defaultValue.setNoHistory(initial);
    comp->paramInputs.pushBackNoHistory(value);
    for (const auto& [identifier, uid] : {std::pair<const char*, unsigned int>{"out", 40}, {"mask", 41}}) {
        auto* output = new Ptv::MVXData::Content::GraphOutput();
        output->identifier.setValueNoHistory(identifier);
        output->uid.setValueNoHistory(uid);
        comp->graphOutputs.pushBackNoHistory(output);
    }
    package->content.pushBackNoHistory(comp);
    return comp;
}

std::string MDLGraphWorld::urlOf(const Ptv::Data::BaseObject* object)
{
    return Ptv::MVXDataControl::UrlTools::getObjectUrl(object).toStdString();
}

MDLGraphNode* MDLGraphWorld::addConstant(std::uint32_t uid, const std::string& name, const std::string& type,
                                         const std::string& value, bool exposed, MDLGraph* to)
{
    MDLGraph* target = to ? to : graph;
    auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
    constant->operands.pushBackNoHistory(valueOperand(name, type, value).release());
    constant->isExposed.setValueNoHistory(exposed);
    // Exposure is recorded in three places that have to agree: the flag on the constant,
    // acceptConnection on its operand, and an input of the same graph naming the node's uid. For
    // uid 10 exposed in another graph, that graph gains an input with nodeUid 10 and then node 10
    // itself.
    if (exposed) {
        constant->operands.itemAt(0)->metaData.acceptConnection.setValueNoHistory(true);
        auto* input = new Zel::MDLData::Content::MDLInput();
        input->nodeUid.setValueNoHistory(uid);
        target->inputs.pushBackNoHistory(input);
    }
    return addNode(uid, constant, target);
}

MDLGraphController* MDLGraphWorld::controller() const
{
    return MDLGraphController::getController(MDLGraphController::GraphBox(graph));
}

// Gives null when the uid belongs to another kind of node as well as when no controller is found.
MDLGraphNodeControllerConstant* MDLGraphWorld::constant(std::uint32_t uid) const
{
    return dynamic_cast<MDLGraphNodeControllerConstant*>(controller()->findNodeController(uid));
}

// With five commands run and a mark of 3, this names commands 3 and 4; a mark equal to the size
// gives an empty list.
QStringList MDLGraphWorld::commandsSince(qsizetype mark) const
{
    QStringList names;
    for (qsizetype i = mark; i < services.executed.size(); ++i)
        names.append(services.executed[i]->name());
    return names;
}

// With commands 0 to 4 and a mark of 2, this undoes 4, 3 and 2 and leaves them in m_undone in that
// order. redoUndone takes from the end, so it replays 2, 3 and 4 and restores the original
// sequence.
void MDLGraphWorld::undoSince(qsizetype mark)
{
    while (services.executed.size() > mark) {
        const Ptv::Core::ICommand::SPtr command = services.executed.takeLast();
        if (const auto undoable = command.dynamicCast<Ptv::Core::IUndoableCommand>()) {
            ASSERT_TRUE(undoable->undo()) << command->name().toStdString();
        }
        // Commands that cannot be undone are moved too, which keeps their place in the sequence
        // for the redo.
        m_undone.append(command);
    }
}

void MDLGraphWorld::redoUndone()
{
    while (!m_undone.isEmpty()) {
        const Ptv::Core::ICommand::SPtr command = m_undone.takeLast();
        if (const auto undoable = command.dynamicCast<Ptv::Core::IUndoableCommand>()) {
            ASSERT_TRUE(undoable->redo()) << command->name().toStdString();
        }
        services.executed.append(command);
    }
}

// Covers the world's own graph only; changes to graphs made by addGraph or to the package do not
// show in this text.
QString MDLGraphWorld::graphXml() const
{
    QString text;
    Ptv::Data::XmlDataWriter writer(&text);
    writer.writeDocument(graph);
    return text;
}

void MDLRendererTest::SetUp()
{
    RendererTest::MDLFixture::SetUp();
    // A failed assertion in the base SetUp only returns from that function, so the failure has to
    // be checked before going on.
    if (HasFatalFailure())
        return;
    world = std::make_unique<MDLGraphWorld>();
    // The fixture keeps the manager; the table only points at it.
    m_registered = QSharedPointer<QObject>(m_manager.get(), [](QObject*) {});
    Ptv::Core::ComponentsTable::addShared(Ptv::Core::ComponentsTable::instance(), m_registered);
    importModule("ptv/base/annotations.mdl", RendererTest::AnnotationsModuleSource);
    ASSERT_TRUE(importModule("types.mdl", TypesModuleSource));
    // Reading a definition's parameters makes their types known.
    const auto functions = context().getFunctionDefinitionMgr().lock();
    const auto probe = functions ? functions->getFunctionDefinitions("mdl::types::probe") : nullptr;
    // More than a check: the getParametersController() call is itself the read that the tests rely
    // on.
    ASSERT_TRUE(probe && probe->getParametersController());
}

void MDLRendererTest::TearDown()
{
    // The world goes first, while the renderer manager is still registered and running. After an
    // early return from SetUp both pointers may be null, which the reset and the test below allow
    // for.
    world.reset();
    if (m_registered)
        Ptv::Core::ComponentsTable::removeComponent(Ptv::Core::ComponentsTable::instance(), m_registered);
    m_registered.reset();
    RendererTest::MDLFixture::TearDown();
}

Ptv::IRay::Type::SPtr MDLRendererTest::type(const std::string& name) const
{
    const auto types = context().getTypeMgr().lock();
    return types ? types->getType(name) : nullptr;
}

} // namespace MDLGraphTesting
