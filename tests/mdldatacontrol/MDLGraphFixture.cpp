#include "MDLGraphFixture.h"

#include <QDir>

#include "core/IUndoableCommand.h"
#include "data/XmlDataWriter.h"
#include "iray/FunctionDefinition.h"
#include "iray/FunctionDefinitionMgr.h"
#include "iray/TypeMgr.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"

namespace MDLGraphTesting {

const char* const TypesModuleSource =
    "mdl 1.7;\n"
    "export struct layer { float weight = 0.5; color tint = color(1.0); int count = 2; };\n"
    "export float probe(color c = color(1.0), layer l = layer()) = 0.0;\n";

std::unique_ptr<Zel::MDLData::Content::MDLOperandValue> valueOperand(const std::string& name, const std::string& type,
                                                                     const std::string& value)
{
    auto operand = std::make_unique<Zel::MDLData::Content::MDLOperandValue>();
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory(type);
    operand->value.setValueNoHistory(value);
    return operand;
}

MDLAnnotation* newAnnotation(const std::string& path, const std::vector<StoredArgument>& arguments)
{
    auto* annotation = new MDLAnnotation();
    annotation->mdlPath.setValueNoHistory(path);
    for (const StoredArgument& argument : arguments)
        annotation->arguments.pushBackNoHistory(valueOperand(argument.name, argument.type, argument.value).release());
    return annotation;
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
    services.packages->registerPackages({PackagesListFixture::Services::record(
        package, 0, QDir(services.folder.path()).filePath(QStringLiteral("lib.mvx")))});
    services.executed.clear();
}

MDLGraphWorld::~MDLGraphWorld()
{
    m_undone.clear();
}

MDLGraphNode* MDLGraphWorld::addNode(std::uint32_t uid, Ptv::Data::BaseObject* implementation)
{
    auto* node = new MDLGraphNode();
    node->uid.setValueNoHistory(uid);
    node->implementation.setNoHistory(implementation);
    graph->nodes.pushBackNoHistory(node);
    return node;
}

MDLGraphNode* MDLGraphWorld::addConstant(std::uint32_t uid, const std::string& name, const std::string& type,
                                         const std::string& value, bool exposed)
{
    auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
    constant->operands.pushBackNoHistory(valueOperand(name, type, value).release());
    constant->isExposed.setValueNoHistory(exposed);
    if (exposed) {
        constant->operands.itemAt(0)->metaData.acceptConnection.setValueNoHistory(true);
        auto* input = new Zel::MDLData::Content::MDLInput();
        input->nodeUid.setValueNoHistory(uid);
        graph->inputs.pushBackNoHistory(input);
    }
    return addNode(uid, constant);
}

MDLGraphController* MDLGraphWorld::controller() const
{
    return MDLGraphController::getController(MDLGraphController::GraphBox(graph));
}

MDLGraphNodeControllerConstant* MDLGraphWorld::constant(std::uint32_t uid) const
{
    return dynamic_cast<MDLGraphNodeControllerConstant*>(controller()->findNodeController(uid));
}

QStringList MDLGraphWorld::commandsSince(qsizetype mark) const
{
    QStringList names;
    for (qsizetype i = mark; i < services.executed.size(); ++i)
        names.append(services.executed[i]->name());
    return names;
}

void MDLGraphWorld::undoSince(qsizetype mark)
{
    while (services.executed.size() > mark) {
        const Ptv::Core::ICommand::SPtr command = services.executed.takeLast();
        if (const auto undoable = command.dynamicCast<Ptv::Core::IUndoableCommand>()) {
            ASSERT_TRUE(undoable->undo()) << command->name().toStdString();
        }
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
    ASSERT_TRUE(probe && probe->getParametersController());
}

void MDLRendererTest::TearDown()
{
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
