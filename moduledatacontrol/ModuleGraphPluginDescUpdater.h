#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "moduledatacontrol/ModuleGraphIOWatcher.h"

namespace Ptv::Module {
class PluginDesc;
}

namespace Zel::ModuleDataControl {

/// Keeps the plug-in description of a node that instances a module graph in
/// step with that graph's inputs and outputs: every reported addition,
/// removal, move, rename and change is applied to the description's tables
/// at once, and the description's signals announce it.
class ModuleGraphPluginDescUpdater : public ModuleGraphIOWatcher
{
public:
    /// A null description makes every report a no-op.
    ModuleGraphPluginDescUpdater(ModuleGraphController* graphController,
                                 std::shared_ptr<Ptv::Module::PluginDesc> pluginDesc);
    ~ModuleGraphPluginDescUpdater() override;

    const std::shared_ptr<Ptv::Module::PluginDesc>& getPluginDesc() const { return m_pluginDesc; }

private:
    void onPropertyDescAdded(Ptv::Module::IOType type, const PropertyDescPtr& desc,
                             std::optional<std::size_t> position);
    void onPropertyDescRemoved(Ptv::Module::IOType type, const std::string& name);
    void onPropertyDescMoved(Ptv::Module::IOType type, const PropertyDescPtr& desc,
                             std::optional<std::size_t> position);
    void replacePropertyDesc(Ptv::Module::IOType type, const std::string& oldName, const PropertyDescPtr& desc);
    /// Drops the outputs that no live output of the graph answers to.
    void removeVanishedOutputs();
    /// Takes out the outputs a replay removed, when one did.
    void takeOutVanishedOutputs();
    /// Whether the description and the kind are ones the handlers act on.
    bool handles(Ptv::Module::IOType type) const;
    void emitTableChanged(Ptv::Module::IOType type);
    /// Announces the inputs table changed once the removals of the replay
    /// under way are all done.
    void onReplayed(Ptv::Module::IOType type);

    /// Runs an announcement on the description, held for it; one asked for
    /// while another of this updater's runs (a slot's edit of the graph
    /// reported back here) becomes a change of its table, announced once
    /// the running one returns. The last step of a handler: a slot may end
    /// this updater.
    void announce(Ptv::Module::IOType type, const std::function<void(Ptv::Module::PluginDesc&)>& run);

    /// Inputs were removed from the table by the replay under way and not
    /// announced yet.
    bool m_inputsRemovedUnannounced = false;
    /// Outputs were removed from the graph by the replay under way and are
    /// still in the table.
    bool m_outputsRemovedUnseen = false;
    bool m_announcing = false;
    /// Tables (1 inputs, 2 outputs) changed while an announcement ran.
    int m_pendingTables = 0;

    std::shared_ptr<Ptv::Module::PluginDesc> m_pluginDesc;
};

} // namespace Zel::ModuleDataControl
