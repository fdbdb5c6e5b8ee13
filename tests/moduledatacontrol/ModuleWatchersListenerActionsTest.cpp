// The module graph watchers against every listener action
// (EmitterRowSlotEdits.h): each announcement of the IO watcher
// (ModuleGraphIOWatcher) as its graph's inputs are added, removed, moved,
// renamed and changed, the alive notifier's death and life of its graph
// (MDLGraphIsAliveChangeNotifier), and the process-wide announcements of
// module and compositing graphs entering the tree. They announce from
// inside the graph's modification: a listener may destroy the watcher or
// the notifier (no later listener is called), and its exception goes to the
// end of the modification and from there to the caller of the edit.
#include "ModuleGraphFixture.h"

#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "moduledatacontrol/ModuleGraphIOWatcher.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataNotifier.h"

#include "support/EmitterRowSlotEdits.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ModuleGraphFixture;
using Zel::MDLData::Content::MDLInput;
using Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier;
using Zel::ModuleDataControl::ModuleGraphIOWatcher;

namespace ModuleWatcherRows {

/// The graph "shader" with nodes 1 to 4, instances of "::lib::mix" (the
/// float parameter "a"), inputs "A" (node 1) and "B" (node 2) and the
/// output "out" (node 4), its controller made, and a data notifier
/// announcing the graphs that enter the tree.
struct World : ModuleGraphTest
{
    World()
    {
        using Ptv::Module::PropertyDesc;
        using Ptv::Module::Type;
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto mix = std::make_shared<Ptv::Module::PluginDesc>("::lib::mix", "module_graph_instance");
        mix->addInput(std::make_shared<PropertyDesc>("a", Type(Type::KindFloat)));
        mix->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindFloat)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(mix));
        TestGraphController::definition = makeDefinition({module});
        for (const std::uint32_t uid : {1u, 2u, 3u, 4u}) {
            auto* node = new MDLGraphNode();
            node->uid.setValueNoHistory(uid);
            auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance();
            instance->mdlPath.setValueNoHistory("::lib::mix");
            instance->operands.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand(
                "a", Ptv::Module::Value::DataT<float>::create(1.0f), true, false));
            node->implementation.setNoHistory(instance);
            graph->nodes.pushBackNoHistory(node);
        }
        addInput(1, "A");
        addInput(2, "B");
        addOutput(4, "out");
        EXPECT_NE(controller(), nullptr);
        notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
        MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
        notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));
        url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph);
    }
    void TestBody() override {}
    using ModuleGraphTest::edit;
    using ModuleGraphTest::graph;
    using ModuleGraphTest::package;

    /// An input of node 3 named `name`, made without history.
    static MDLInput* input(const std::string& name)
    {
        auto* made = new MDLInput();
        made->nodeUid.setValueNoHistory(3);
        made->identifier.setValueNoHistory(name);
        return made;
    }
    /// The input of node 3, if any.
    MDLInput* thirdInput()
    {
        for (Ptv::Data::BaseObject* child : graph->inputs) {
            auto* found = static_cast<MDLInput*>(child);
            if (found->nodeUid.value() == 3)
                return found;
        }
        return nullptr;
    }
    /// The module graphs of the package the URL names.
    std::vector<Ptv::Data::BaseObject*> graphsAtTheUrl()
    {
        std::vector<Ptv::Data::BaseObject*> found;
        for (Ptv::Data::BaseObject* child : package->content)
            if (dynamic_cast<MDLGraph*>(child) && Ptv::MVXDataControl::UrlTools::getObjectUrl(child) == url)
                found.push_back(child);
        return found;
    }

    QSharedPointer<Ptv::MVXDataControl::DataNotifier> notifier;
    QString url;
};

using Watcher = ModuleGraphIOWatcher;
using Step = TestSupport::OwnedSignalPoint<World, Watcher>::Step;

std::unique_ptr<Watcher> watcherOf(World& world)
{
    return std::make_unique<Watcher>(Watcher::GraphBox(world.graph));
}

/// A row of the watcher's signal that `signalOf` finds.
template <typename SignalOf>
TestSupport::EmitterRow watcherRow(const char* name, SignalOf signalOf, Step reach)
{
    return TestSupport::ownedSignalRow<World, Watcher>(
        name, [] { return std::make_unique<World>(); }, watcherOf,
        [signalOf](Watcher& watcher, std::function<void()> heard) {
            return signalOf(watcher).connect([heard](const auto&...) { heard(); });
        },
        std::move(reach));
}

/// Node 3's input goes and comes back under another name, in one edit.
void replaceThirdInput(World& world, Watcher&, int n)
{
    world.edit([&](Ptv::Data::ModificationContext& context) {
        if (MDLInput* old = world.thirdInput())
            world.graph->inputs.eraseObject(context, old);
        world.graph->inputs.pushBack(context, World::input("C" + std::to_string(n)));
    });
}

/// Node 3's input comes, then goes in an edit of its own.
void removeThirdInput(World& world, Watcher&, int n)
{
    world.edit([&](Ptv::Data::ModificationContext& context) {
        if (!world.thirdInput())
            world.graph->inputs.pushBack(context, World::input("C" + std::to_string(n)));
    });
    world.edit([&](Ptv::Data::ModificationContext& context) {
        if (MDLInput* old = world.thirdInput())
            world.graph->inputs.eraseObject(context, old);
    });
}

void renameFirstInput(World& world, Watcher&, int n)
{
    world.edit([&](Ptv::Data::ModificationContext& context) {
        static_cast<MDLInput*>(world.graph->inputs.itemAt(0))->identifier.setValue(context, "A" + std::to_string(n));
    });
}

void moveFirstInput(World& world, Watcher&, int)
{
    world.edit([&](Ptv::Data::ModificationContext& context) { world.graph->inputs.move(context, 0, 1); });
}

using Notifier = MDLGraphIsAliveChangeNotifier;

/// The graph at the URL goes and another takes its place, in one edit: the
/// notifier hears its death, then its life.
void replaceGraph(World& world, Notifier&, int)
{
    world.edit([&](Ptv::Data::ModificationContext& context) {
        for (Ptv::Data::BaseObject* old : world.graphsAtTheUrl())
            world.package->content.eraseObject(context, old);
        auto* replacement = new MDLGraph();
        replacement->identifier.setValueNoHistory("shader");
        replacement->uid.setValueNoHistory(100);
        world.package->content.pushBack(context, replacement);
    });
}

/// The process-wide announcements of graphs entering the tree, heard by
/// listeners of the signal `signalOf` answers: nobody can end them.
template <typename Signal>
class AnnouncementPoint final : public TestSupport::EmitterPoint
{
public:
    AnnouncementPoint(Signal& signal, std::function<void(World&, int)> add)
        : m_signal(signal)
        , m_add(std::move(add))
    {
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_signal.connect([heard](const auto&...) { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override { m_add(*m_world, ++m_calls); }

private:
    std::unique_ptr<World> m_world = std::make_unique<World>();
    Signal& m_signal;
    std::function<void(World&, int)> m_add;
    int m_calls = 0;
};

template <typename Signal>
TestSupport::EmitterRow announcementRow(const char* name, Signal& (*signal)(), std::function<void(World&, int)> add)
{
    return {name, [signal, add] { return std::make_unique<AnnouncementPoint<Signal>>(signal(), add); }};
}

const std::vector<TestSupport::EmitterRow>& moduleWatcherRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        watcherRow("ModuleGraphIOWatcher added at top priority",
                   [](Watcher& watcher) -> auto& { return watcher.propertyDescAddedTopPriority; }, replaceThirdInput),
        watcherRow("ModuleGraphIOWatcher added", [](Watcher& watcher) -> auto& { return watcher.propertyDescAdded; },
                   replaceThirdInput),
        watcherRow("ModuleGraphIOWatcher removed",
                   [](Watcher& watcher) -> auto& { return watcher.propertyDescRemoved; }, removeThirdInput),
        watcherRow("ModuleGraphIOWatcher moved", [](Watcher& watcher) -> auto& { return watcher.propertyDescMoved; },
                   moveFirstInput),
        watcherRow("ModuleGraphIOWatcher renamed",
                   [](Watcher& watcher) -> auto& { return watcher.propertyDescRenamed; }, renameFirstInput),
        watcherRow("ModuleGraphIOWatcher changed",
                   [](Watcher& watcher) -> auto& { return watcher.propertyDescChanged; }, renameFirstInput),
        watcherRow("ModuleGraphIOWatcher replayed",
                   [](Watcher& watcher) -> auto& { return watcher.propertyDescsReplayed; }, replaceThirdInput),
        TestSupport::ownedSignalRow<World, Notifier>(
            "MDLGraphIsAliveChangeNotifier death and life", [] { return std::make_unique<World>(); },
            [](World& world) { return std::make_unique<Notifier>(world.url); },
            [](Notifier& notifier, std::function<void()> heard) {
                return notifier.isAliveChanged.connect([heard](bool, Ptv::Data::ModificationContext*) { heard(); });
            },
            replaceGraph),
        announcementRow("MDLGraphIsAliveChangeNotifier module graph added", &Notifier::mdlGraphAdded,
                        [](World& world, int n) {
                            world.edit([&](Ptv::Data::ModificationContext& context) {
                                auto* added = new MDLGraph();
                                added->identifier.setValueNoHistory("added" + std::to_string(n));
                                added->uid.setValueNoHistory(200 + unsigned(n));
                                world.package->content.pushBack(context, added);
                            });
                        }),
        announcementRow("MDLGraphIsAliveChangeNotifier compositing graph added", &Notifier::compGraphAdded,
                        [](World& world, int n) {
                            world.edit([&](Ptv::Data::ModificationContext& context) {
                                auto* added = new Ptv::MVXData::Content::Graph();
                                added->identifier.setValueNoHistory("comp" + std::to_string(n));
                                world.package->content.pushBack(context, added);
                            });
                        }),
    };
    return rows;
}

} // namespace ModuleWatcherRows

using ModuleWatcherRows::moduleWatcherRows;

KESTRUNE_LISTENER_ACTION_TABLE(ModuleWatchersListenerActionsTest, moduleWatcherRows);
