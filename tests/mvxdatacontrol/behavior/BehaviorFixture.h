// The services the dependency and synchronisation behaviours work with,
// registered as the service hub registers them, and builders of small
// packages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "core/CommandManager.h"
#include "core/ICommand.h"
#include "core/ScopedPushLogDelegate.h"
#include "data/DataModifierAsync.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/behavior/DependencyManager.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "support/InstanceEditDraws.h"

#include "../IoTestSupport.h"
#include "../PackagesListFixture.h"

namespace Ptv::Data {
class ModificationContext;
template <typename T>
class Attribute;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {
template <typename P>
class DataDynamicFactory;
namespace Behavior {
class SyncCompInstance;
class SyncFunctionInstance;
} // namespace Behavior
} // namespace Ptv::MVXDataControl

namespace Ptv::MVXData::Content {
class CompNode;
class FuncNode;
class Function;
class Graph;
class Package;
} // namespace Ptv::MVXData::Content

namespace BehaviorTest {

/// Command manager, data modifier, dependencies dictionary, packages list,
/// dependency manager and data notifier with the behaviour factories, in
/// the hub's order; the log lines written and the top-level commands run.
class Services
{
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// Registers a package built in memory under the uid and file path.
    Ptv::MVXData::Content::Package* addPackage(Ptv::MVXData::Content::Package* package, std::uint32_t uid,
                                               const QString& path);
    /// Runs the change as one undoable edit.
    void edit(const std::function<void(Ptv::Data::ModificationContext&)>& change);
    /// Undoes or redoes the last edit.
    bool undoLast();
    bool redoLast();
    /// The log texts of the category at the level.
    QStringList logged(int level, const QString& category) const { return log->texts(level, category); }

    IoTest::Registration registration;
    QSharedPointer<PackagesListFixture::LogRecorder> log;
    QSharedPointer<Ptv::Core::CommandManager> commands;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::MVXDataControl::DependenciesDictionary> dictionary;
    QSharedPointer<Ptv::MVXDataControl::PackagesListManager> packages;
    QSharedPointer<Ptv::MVXDataControl::DependencyManager> manager;
    QSharedPointer<Ptv::MVXDataControl::DataNotifier> notifier;
    /// The factories of the two instance synchronisations (owned by the
    /// notifier).
    Ptv::MVXDataControl::DataDynamicFactory<Ptv::MVXDataControl::Behavior::SyncCompInstance>* compInstances = nullptr;
    Ptv::MVXDataControl::DataDynamicFactory<Ptv::MVXDataControl::Behavior::SyncFunctionInstance>* functionInstances =
        nullptr;
    /// Commands that ran at the top level (not from inside another).
    QList<Ptv::Core::ICommand::SPtr> executed;

private:
    Ptv::Core::Log::ScopedPushLogDelegate m_logScope;
    int m_depth = 0;
};

/// The frames an edit can run in: alone; nested in another edit; nested and
/// failing (taken back before its messages go out); nested, delivered, and
/// then cancelled with the edit around it (rolled back after delivery);
/// made and undone; made, undone and redone; delivered to a listener that
/// throws (taken back by its command); nested, delivered, in a nested edit
/// that then fails (taken back with it).
using Frame = InstanceEditDraws::Frame;
/// Every frame, in that order, and its name.
const std::vector<Frame>& allFrames();
using InstanceEditDraws::frameName;
/// Runs the edit in the frame; true when it holds afterwards (plain,
/// nested, redone). An outer edit also sets an attribute of `outer` (when
/// given), so that it records a step of its own.
bool runInFrame(Services& services, Frame frame, const std::function<void(Ptv::Data::ModificationContext&)>& edit,
                Ptv::Data::Attribute<std::string>* outer = nullptr);

/// An output or input of a built graph: identifier and uid (and, for an
/// input, its value type).
struct Port
{
    std::string identifier;
    std::uint32_t uid = 0;
    std::uint32_t type = 1;
    bool connectable = true;
};

/// A new package with the identifier (owned by the caller until registered).
Ptv::MVXData::Content::Package* newPackage(const std::string& identifier);
/// A graph with the outputs and inputs appended to the item list, without
/// history.
Ptv::MVXData::Content::Graph* addGraph(Ptv::Data::BaseObject& parent, const std::string& identifier,
                                       std::uint32_t uid, const std::vector<Port>& outputs,
                                       const std::vector<Port>& inputs = {});
/// A filter node of the filter with one output (uid node uid + 1) and one
/// string parameter per (name, value), appended without history.
Ptv::MVXData::Content::CompNode* addFilterNode(Ptv::MVXData::Content::Graph& graph, std::uint32_t uid,
                                               const std::string& filter,
                                               const std::vector<std::pair<std::string, std::string>>& parameters);
/// A link of the node's input to the source node's output, without history.
void addLink(Ptv::MVXData::Content::CompNode& node, const std::string& input, std::uint32_t source,
             std::uint32_t sourceOutput);
/// The instance node of the instanced graph built by the data controller
/// (outputs and bridgings for the graph's outputs), inside an edit.
Ptv::MVXData::Content::CompNode* addInstanceNode(Services& services, Ptv::MVXData::Content::Graph& graph,
                                                 Ptv::MVXData::Content::Graph& instanced);
/// A function with one function graph whose nodes are given as (uid, type,
/// function identifier); the root node uid and the stored type.
Ptv::MVXData::Content::Function* addFunction(Ptv::Data::BaseObject& parent, const std::string& identifier,
                                             std::uint32_t uid, std::uint32_t type, std::uint32_t root,
                                             const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& nodes,
                                             const std::vector<std::string>& inputs = {});

} // namespace BehaviorTest
