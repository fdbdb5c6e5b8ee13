#pragma once

#include <memory>

#include <boost/signals2/connection.hpp>

#include <QString>

#include "core/LazySignal.h"
#include "core/LifeMark.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraph.h"

namespace Ptv::Data {
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Graph;
}

#include "mvxdatacontrol/io/DataNotifier.h"

namespace Zel::ModuleDataControl {

/// Follows the module graph that one URL text names and tells when it dies
/// (false) or becomes alive (true), with the modification in which that
/// happened. Alive means: the graph object exists and hangs in the live
/// data tree. A dead notifier waits for a graph with the same URL to be
/// announced on `mdlGraphAdded`; `announceGraphs` makes a data notifier
/// announce every module graph that enters the tree (an undo that puts a
/// deleted graph back included).
class MDLGraphIsAliveChangeNotifier
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>;
    using GraphAddedSignal =
        Ptv::Core::LazySignal<void(const Zel::MDLData::Content::MDLGraph*, Ptv::Data::ModificationContext*)>;

    /// What the notifier follows.
    struct Watcher
    {
        /// The graph the URL designates, or null.
        GraphBox graph;
        QString url;
        boost::signals2::scoped_connection graphAddedConnection;
        Ptv::Data::ListenerBridge<5, 4> listener;

        /// Resolves the URL again.
        void refresh();
    };

    /// The data notifier's functor that announces every module graph
    /// entering the tree on `mdlGraphAdded`, and every compositing graph on
    /// `compGraphAdded`.
    class GraphAnnouncer : public Ptv::MVXDataControl::DataNotifier::Functor
    {
    public:
        GraphAnnouncer();
        void operator()(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context) override;
    };

    /// Follows the graph the URL names (silent at construction).
    explicit MDLGraphIsAliveChangeNotifier(QString url);
    /// Follows the graph, named by its object URL.
    explicit MDLGraphIsAliveChangeNotifier(GraphBox graph);
    ~MDLGraphIsAliveChangeNotifier();
    MDLGraphIsAliveChangeNotifier(const MDLGraphIsAliveChangeNotifier&) = delete;
    MDLGraphIsAliveChangeNotifier& operator=(const MDLGraphIsAliveChangeNotifier&) = delete;

    /// Told from inside the modification that killed or brought back the
    /// graph. A slot may destroy the notifier (what follows the graph lets
    /// go): no later slot is called, and the notifier stops there. A slot's
    /// exception goes to the end of the modification (the data listeners'
    /// rule) and from there to the caller of the edit.
    Ptv::Core::LazySignal<void(bool, Ptv::Data::ModificationContext*)> isAliveChanged;

    const Watcher& getWatcher() const { return *m_watcher; }
    const QString& getUrl() const { return m_watcher->url; }
    /// Whether the followed graph is alive now.
    bool isAlive() const;

    /// The process-wide announcement of module graphs that appeared in the
    /// live data tree. Its slots may destroy their notifiers or make new
    /// ones (which hear the next announcement); a slot's exception goes to
    /// the end of the modification, as `isAliveChanged`'s.
    static GraphAddedSignal& mdlGraphAdded();
    using CompGraphAddedSignal =
        Ptv::Core::LazySignal<void(const Ptv::MVXData::Content::Graph*, Ptv::Data::ModificationContext*)>;
    /// The same for the compositing graphs, announced by the same functor:
    /// what follows one hears it come back into the tree (an undo of its
    /// deletion), its listeners having gone with it.
    static CompGraphAddedSignal& compGraphAdded();
    /// Has the data notifier announce on `mdlGraphAdded` every module graph
    /// that enters its tree (and on `compGraphAdded` every compositing one).
    static void announceGraphs(Ptv::MVXDataControl::DataNotifier& notifier);

private:
    void init();
    void watchForGraph();
    void onGraphMessage(const Ptv::Data::DataMessage& message);
    void setAlive(bool alive, Ptv::Data::ModificationContext* context);
    void onGraphAdded(const Zel::MDLData::Content::MDLGraph* graph, Ptv::Data::ModificationContext* context);
    /// Listens to the graph found by a refresh and tells it is alive.
    void becomeAlive(Ptv::Data::ModificationContext* context);

    std::unique_ptr<Watcher> m_watcher;
    /// Whether a slot of `isAliveChanged` destroyed the notifier.
    Ptv::Core::LifeMark m_life;
};

} // namespace Zel::ModuleDataControl
