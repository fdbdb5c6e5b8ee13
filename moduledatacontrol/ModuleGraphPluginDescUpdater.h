#pragma once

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
    /// Whether the description and the kind are ones the handlers act on.
    bool handles(Ptv::Module::IOType type) const;
    void emitTableChanged(Ptv::Module::IOType type);
    /// Announces the inputs table changed once the removals of the replay
    /// under way are all done.
    void onReplayed(Ptv::Module::IOType type);

    /// Inputs were removed from the table by the replay under way and not
    /// announced yet.
    bool m_inputsRemovedUnannounced = false;

    std::shared_ptr<Ptv::Module::PluginDesc> m_pluginDesc;
};

} // namespace Zel::ModuleDataControl
