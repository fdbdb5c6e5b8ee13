#pragma once

#include <functional>
#include <memory>
#include <string>

#include "module/Metadata.h"
#include "module/Signal.h"
#include "module/SignalTracker.h"

namespace Ptv::Module {

class ModuleMgr;
class PluginDesc;

/// A kind of module graph: its identifier, display name and icons, and the
/// plug-in descriptions nodes of such graphs can be made from. It answers
/// from the modules of the manager it is attached to, relays the additions
/// and removals of their descriptions, and forwards additions and removals
/// to the editable (custom) modules.
class GraphDefinition
{
public:
    using PluginDescSignal = Signal<const std::shared_ptr<PluginDesc>&>;

    /// Icon kinds of `getIconFilePath`.
    enum IconKind : int { IconGraph = 0, IconNewGraph = 1 };

    explicit GraphDefinition(std::string identifier);
    virtual ~GraphDefinition();
    GraphDefinition(const GraphDefinition&) = delete;
    GraphDefinition& operator=(const GraphDefinition&) = delete;

    /// Relays a description added to a module followed since `setModuleMgr`.
    PluginDescSignal pluginDescAdded;
    /// Relays a description removed from such a module.
    PluginDescSignal pluginDescRemoved;

    /// Attaches the definition to a manager (null detaches it) and follows
    /// the description registries of the modules it holds now; modules
    /// loaded later are followed after the next call.
    void setModuleMgr(std::shared_ptr<ModuleMgr> moduleMgr);
    const std::shared_ptr<ModuleMgr>& getModuleMgr() const { return m_moduleMgr; }

    const std::string& getIdentifier() const { return m_identifier; }
    Metadata& getMetadata() { return *m_metadata; }
    const Metadata& getMetadata() const { return *m_metadata; }

    /// "displayName" when set, else the identifier.
    std::string getDisplayName() const;
    /// An empty text removes the display name.
    virtual void setDisplayName(std::string name);
    /// "icon_file_path" (kind 0) or "icon_file_path_new_graph" (kind 1);
    /// empty for other kinds.
    std::string getIconFilePath(int iconKind) const;
    /// Other kinds store nothing.
    void setIconFilePath(int iconKind, const std::string& path);

    bool hasPluginDesc(const std::string& identifier) const;
    /// Calls `function` for every description of every module until it
    /// returns false.
    void forAllAvailablePluginDescs(const std::function<bool(const std::shared_ptr<PluginDesc>&)>& function) const;

    /// Adds the description to its module (named by its identifier) when
    /// that is a custom module; false otherwise.
    virtual bool addPluginDesc(const std::shared_ptr<PluginDesc>& desc);
    /// Removes the description from its module when that is a custom
    /// module; false otherwise.
    virtual bool removePluginDesc(const std::string& identifier);
    virtual std::shared_ptr<PluginDesc> getPluginDesc(const std::string& identifier) const;

private:
    std::shared_ptr<ModuleMgr> m_moduleMgr;
    std::string m_identifier;
    std::unique_ptr<Metadata> m_metadata;
    // Destroyed first: no relay runs into a half-destroyed definition.
    SignalTracker m_moduleConnections;
};

} // namespace Ptv::Module
