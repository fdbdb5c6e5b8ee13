#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <boost/signals2/trackable.hpp>

#include <QObject>

#include "core/LazySignal.h"
#include "data/DataPointerBox.h"
#include "mdldata/content/MDLGraph.h"
#include "module/IOType.h"
#include "moduledatacontrol/ModuleGraphIOListener.h"

namespace Ptv::Module {
class PropertyDesc;
}

namespace Zel::ModuleDataControl {

class ModuleGraphController;

/// Follows both IO listeners of one module graph's controller and announces
/// each added, removed, moved, renamed or changed input or output as the
/// property description the graph's plug-in description would hold for it,
/// tagged input (0) or output (1). Connected once, at construction, to the
/// controller the graph has then; silent for a graph that is not live.
/// The watcher announces from inside the graph's modification: a slot may
/// destroy the watcher, and then no later slot is called; a slot's
/// exception goes on as the IO listeners' own slot's does, to the end of
/// the modification and from there to the caller of the edit.
class ModuleGraphIOWatcher : public QObject, public boost::signals2::trackable
{
public:
    using PropertyDescPtr = std::shared_ptr<Ptv::Module::PropertyDesc>;
    using GraphBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>;
    using GraphIO = ModuleGraphIOListener::GraphIO;

    explicit ModuleGraphIOWatcher(GraphBox graph);
    ~ModuleGraphIOWatcher() override;

    Ptv::Core::LazySignal<void(Ptv::Module::IOType, const PropertyDescPtr&, std::optional<std::size_t>)>
        propertyDescAddedTopPriority;
    Ptv::Core::LazySignal<void(Ptv::Module::IOType, const PropertyDescPtr&, std::optional<std::size_t>)>
        propertyDescAdded;
    Ptv::Core::LazySignal<void(Ptv::Module::IOType, const std::string&)> propertyDescRemoved;
    Ptv::Core::LazySignal<void(Ptv::Module::IOType, const PropertyDescPtr&, std::optional<std::size_t>)>
        propertyDescMoved;
    /// The description carries the new name.
    Ptv::Core::LazySignal<void(Ptv::Module::IOType, const PropertyDescPtr&, const std::string&)>
        propertyDescRenamed;
    Ptv::Core::LazySignal<void(Ptv::Module::IOType, const PropertyDescPtr&)> propertyDescChanged;
    /// The changes of one message of the inputs (or outputs) list were all
    /// reported.
    Ptv::Core::LazySignal<void(Ptv::Module::IOType)> propertyDescsReplayed;

    /// The watched graph's controller while the graph is live; else null.
    ModuleGraphController* graphController() const;
    const GraphBox& getGraph() const { return m_graph; }

private:
    void connectTo(ModuleGraphIOListener& listener, Ptv::Module::IOType type);
    void onGraphIOAddedTopPriority(Ptv::Module::IOType type, const GraphIO& graphIO, std::size_t pos);
    void onGraphIOAdded(Ptv::Module::IOType type, const GraphIO& graphIO, std::size_t pos);
    void onGraphIOMoved(Ptv::Module::IOType type, const GraphIO& graphIO, std::size_t oldPos, std::size_t newPos);
    void onGraphIORemoved(Ptv::Module::IOType type, const GraphIO& graphIO, std::size_t pos);
    void onGraphIORenamed(Ptv::Module::IOType type, const GraphIO& graphIO, const std::string& oldName);
    void onGraphIOChanged(Ptv::Module::IOType type, const GraphIO& graphIO);

    GraphBox m_graph;
};

} // namespace Zel::ModuleDataControl
