/*
 * Moves a notifier between two states: listening to a live graph, or waiting on the process-wide
 * signal for a graph with the remembered URL to be announced. The constructors fill the Watcher
 * and init picks the starting state without telling anyone. From there a graph message leads
 * through setAlive to the waiting state, and a matching announcement leads through onGraphAdded to
 * becomeAlive. Because a slot of isAliveChanged may destroy the notifier, code that runs after an
 * emission must not touch members unless a life guard has been asked first.
 */
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"

#include "core/ComponentsTable.h"
#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/ClassTest.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLGraph;

namespace {

// Gives an empty box when there is no packages manager, or when the URL leads to an object that is
// not a module graph, since the cast then yields null. Whether the graph hangs in the tree is left
// to isAliveGraph.
MDLGraphIsAliveChangeNotifier::GraphBox resolveGraphUrl(const QString& url)
{
    const auto packages = Ptv::Core::ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>();
    if (!packages)
        return {};
    const Ptv::MVXDataControl::UrlTools::ObjectBox found =
        Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(packages->getRoot().get(), url);
    return MDLGraphIsAliveChangeNotifier::GraphBox(dynamic_cast<MDLGraph*>(found.get()));
}

// A non-null box is not enough: a deleted graph can still exist as an object while it is detached
// from the root, and that counts as dead.
bool isAliveGraph(const MDLGraphIsAliveChangeNotifier::GraphBox& graph)
{
    return graph && graph->isAttachedToRoot();
}

} // namespace

MDLGraphIsAliveChangeNotifier::GraphAnnouncer::GraphAnnouncer()
    : Functor(kindBit(Ptv::Data::BaseObject::Kind::Struct))
{
}

void MDLGraphIsAliveChangeNotifier::GraphAnnouncer::operator()(Ptv::Data::BaseObject* object,
                                                              Ptv::Data::ModificationContext* context)
{
    // Asked of every structure of every package handed over: the class
    // test keeps its answer per class, where a failing dynamic_cast walks
    // the whole hierarchy comparing type names each time.
    if (const MDLGraph* graph = Ptv::MVXDataControl::ClassTest<MDLGraph>::cast(object)) {
        // What waits for the graph by its arrivals is told even when a
        // slot of the announcement throws.
        Ptv::Core::FirstFailure failure;
        failure.run([&] { mdlGraphAdded()(graph, context); });
        failure.run([&] { Ptv::MVXDataControl::Behavior::ReferenceArrivals::mdlGraphs().arrived(object); });
        // The exception is let out after both parties have been told, so that it still reaches the
        // end of the modification.
        failure.rethrow();
    } else if (const auto* comp = Ptv::MVXDataControl::ClassTest<Ptv::MVXData::Content::Graph>::cast(object))
        compGraphAdded()(comp, context);
}

void MDLGraphIsAliveChangeNotifier::Watcher::refresh()
{
    graph = resolveGraphUrl(url);
}

MDLGraphIsAliveChangeNotifier::MDLGraphIsAliveChangeNotifier(QString url)
    : m_watcher(std::make_unique<Watcher>())
{
    m_watcher->url = std::move(url);
    // Needs the URL stored just before, and must precede init, which chooses between listening and
    // waiting by the graph found here.
    m_watcher->refresh();
    init();
}

MDLGraphIsAliveChangeNotifier::MDLGraphIsAliveChangeNotifier(GraphBox graph)
    : m_watcher(std::make_unique<Watcher>())
{
    // The URL is read from the graph before the box is moved away on the next statement.
    m_watcher->url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph.get());
    m_watcher->graph = std::move(graph);
    init();
}

MDLGraphIsAliveChangeNotifier::~MDLGraphIsAliveChangeNotifier()
{
    // A graph that instances itself destroys its controller, and this
    // notifier with it, from its own destructor: by then it is no longer a
    // graph, only a data object.
    if (Ptv::Data::BaseObject* graph = Ptv::Data::baseTarget(m_watcher->graph))
        graph->removeListener(&m_watcher->listener);
    m_watcher->graphAddedConnection.disconnect();
}

MDLGraphIsAliveChangeNotifier::GraphAddedSignal& MDLGraphIsAliveChangeNotifier::mdlGraphAdded()
{
    // Created on first use and shared by the whole process, so a notifier built during static
    // initialisation finds it ready.
    static GraphAddedSignal signal;
    return signal;
}

void MDLGraphIsAliveChangeNotifier::announceGraphs(Ptv::MVXDataControl::DataNotifier& notifier)
{
    notifier.addFunctor(new GraphAnnouncer());
}

MDLGraphIsAliveChangeNotifier::CompGraphAddedSignal& MDLGraphIsAliveChangeNotifier::compGraphAdded()
{
    static CompGraphAddedSignal signal;
    return signal;
}

// Asks the tree at the moment of the call and keeps no flag, so the answer can be ahead of the
// last isAliveChanged heard.
bool MDLGraphIsAliveChangeNotifier::isAlive() const
{
    return isAliveGraph(m_watcher->graph);
}

void MDLGraphIsAliveChangeNotifier::init()
{
    // The bridge is tied to onGraphMessage in both cases; when the graph is dead, becomeAlive
    // later only has to add the same listener to the graph it finds.
    m_watcher->listener.connect(this, &MDLGraphIsAliveChangeNotifier::onGraphMessage);
    if (isAliveGraph(m_watcher->graph))
        m_watcher->graph->addListener(m_watcher->listener);
    else
        watchForGraph();
}

void MDLGraphIsAliveChangeNotifier::watchForGraph()
{
    // The slot captures this, which is sound because the scoped connection ends with the Watcher.
    // Assigning to it also drops the connection held before, so repeated calls do not pile up
    // slots.
    m_watcher->graphAddedConnection = mdlGraphAdded().connect(
        [this](const MDLGraph* graph, Ptv::Data::ModificationContext* context) { onGraphAdded(graph, context); });
}

void MDLGraphIsAliveChangeNotifier::onGraphMessage(const Ptv::Data::DataMessage& message)
{
    // Ordinary edits of the graph arrive here too; they leave it attached and are ignored.
    if (isAliveGraph(m_watcher->graph))
        return;
    setAlive(false, message.context);
}

void MDLGraphIsAliveChangeNotifier::setAlive(bool alive, Ptv::Data::ModificationContext* context)
{
    if (alive) {
        m_watcher->refresh();
        becomeAlive(context);
        return;
    }
    if (MDLGraph* graph = m_watcher->graph.get())
        graph->removeListener(&m_watcher->listener);
    // Waiting starts before the slots are told, so a graph that one of them puts back is heard.
    watchForGraph();
    // The guard has to exist before the emission: afterwards m_life itself may be gone with the
    // notifier.
    const Ptv::Core::LifeGuard lives(m_life);
    isAliveChanged(false, context);
    if (!lives)
        return;
    // The URL may already lead to a live graph whose announcement has passed, and no other would
    // come for it. Listeners then hear false followed by true within one modification.
    m_watcher->refresh();
    if (isAliveGraph(m_watcher->graph))
        setAlive(true, context);
}

void MDLGraphIsAliveChangeNotifier::onGraphAdded(const MDLGraph* graph, Ptv::Data::ModificationContext* context)
{
    if (!graph || Ptv::MVXDataControl::UrlTools::getObjectUrl(graph) != m_watcher->url)
        return;
    m_watcher->refresh();
    // An announcement of a graph the URL does not reach (yet) leaves the
    // notifier waiting rather than reporting a graph it cannot follow.
    if (isAliveGraph(m_watcher->graph))
        becomeAlive(context);
}

void MDLGraphIsAliveChangeNotifier::becomeAlive(Ptv::Data::ModificationContext* context)
{
    m_watcher->graphAddedConnection.disconnect();
    if (MDLGraph* graph = m_watcher->graph.get())
        graph->addListener(m_watcher->listener);
    // Comes last because a slot may destroy the notifier; the callers return without touching it
    // again.
    isAliveChanged(true, context);
}

} // namespace Zel::ModuleDataControl
