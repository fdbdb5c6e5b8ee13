// An MDL graph in a registered package with the services its controllers
// edit through and the MDL data component, on the tool's road (no renderer
// manager) or with a renderer manager over the renderer SDK stand-in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

#include "../iray/MDLFixtures.h"
#include "../mdldata/MDLTestTools.h"
#include "../mvxdatacontrol/PackagesListFixture.h"
#include "mdldata/content/MDLGraph.h"
#include "mvxdata/content/Graph.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mvxdatacontrol/graph/NodeController.h"

namespace MDLGraphTesting {

using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLAnnotationList;
using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLDataControl::MDLGraphController;
using Zel::MDLDataControl::MDLGraphNodeControllerConstant;

/// One argument of an annotation written by the tests: name, type, value.
struct StoredArgument
{
    std::string name;
    std::string type;
    std::string value;
};

/// A value operand built without history.
std::unique_ptr<Zel::MDLData::Content::MDLOperandValue> valueOperand(const std::string& name, const std::string& type,
                                                                     const std::string& value);
/// An annotation built without history.
MDLAnnotation* newAnnotation(const std::string& path, const std::vector<StoredArgument>& arguments = {});

/// The services, the MDL data component and package "lib" (lib.mvx) with
/// the MDL graph "material" (uid 100), and the commands run since a mark.
class MDLGraphWorld
{
public:
    MDLGraphWorld();
    ~MDLGraphWorld();

    /// Appends a constant node holding one value operand, without history.
    MDLGraphNode* addConstant(std::uint32_t uid, const std::string& name, const std::string& type,
                              const std::string& value, bool exposed = false, MDLGraph* to = nullptr);
    /// Appends a node holding the implementation, without history.
    MDLGraphNode* addNode(std::uint32_t uid, Ptv::Data::BaseObject* implementation, MDLGraph* to = nullptr);
    /// Appends a Dot (pass-through node), without history.
    MDLGraphNode* addDot(std::uint32_t uid, MDLGraph* to = nullptr);
    /// Links the source's output into the target's input, without history.
    static void linkNoHistory(MDLGraphNode& target, const std::string& input, std::uint32_t source,
                              std::uint32_t sourceOutput = 0);
    /// A further MDL graph of the package, without history.
    MDLGraph* addGraph(std::uint32_t uid, const std::string& identifier);
    /// The compositing graph "Comp" (uid 20) of the package, without
    /// history: the connectable colour input "A" (uid 30), the float input
    /// "B" (uid 31, default 0.5) and the outputs "out" (uid 40) and "mask"
    /// (uid 41).
    Ptv::MVXData::Content::Graph* addCompositingGraph();
    /// The object URL of the object.
    static std::string urlOf(const Ptv::Data::BaseObject* object);
    /// The graph's controller (made on first request).
    MDLGraphController* controller() const;
    MDLGraphNodeControllerConstant* constant(std::uint32_t uid) const;

    /// The number of commands run so far: a mark for the calls below.
    qsizetype mark() const { return services.executed.size(); }
    /// The names of the commands run since the mark.
    QStringList commandsSince(qsizetype mark) const;
    /// Undoes every command run since the mark, last first; redoes them.
    void undoSince(qsizetype mark);
    void redoUndone();
    /// The graph written as XML text.
    QString graphXml() const;

    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package = nullptr;
    MDLGraph* graph = nullptr;

private:
    QList<Ptv::Core::ICommand::SPtr> m_undone;
};

/// The identifiers of the node's input connectors, in order.
QStringList inputIdentifiers(const Ptv::MVXDataControl::NodeController& node);
/// The type's name; empty for no type.
std::string typeNameOf(const Ptv::IRay::Type::SPtr& type);
/// The identifiers of the node's output connectors, in order.
QStringList outputIdentifiers(const Ptv::MVXDataControl::NodeController& node);

/// The tool's road: no renderer manager is registered.
class MDLGraphTest : public ::testing::Test
{
protected:
    MDLGraphWorld world;
};

/// The module every renderer test imports: its struct type
/// "mdl::types::layer" (members weight, tint, count) and, through the
/// parameters of "probe", the types it and colours have become known to the
/// renderer's type manager.
extern const char* const TypesModuleSource;

/// A started renderer over the stand-in, registered as the renderer manager
/// of the component table, with the MDL graph world.
class MDLRendererTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The renderer's type of the database name.
    Ptv::IRay::Type::SPtr type(const std::string& name) const;

    std::unique_ptr<MDLGraphWorld> world;

private:
    QSharedPointer<QObject> m_registered;
};

} // namespace MDLGraphTesting
