// The module layer's signals against every listener action
// (EmitterRowSlotEdits.h): the module manager's additions and removals
// (ModuleMgr), a module's plug-in description registry (PluginDescMgr), and
// a graph definition relaying the registries of its manager's modules
// (GraphDefinition). A slot's exception reaches the call that announced;
// the registry and the manager stay usable after it.
#include "module/CustomModule.h"
#include "module/GraphDefinition.h"
#include "module/ModuleMgr.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Ptv::Module;

namespace {

/// A manager that loads no files; modules are added by hand.
class HandModuleMgr final : public ModuleMgr
{
public:
    // Listing gives no files and creation gives no module, so what the manager holds is exactly
    // what addModule was given.
    std::shared_ptr<Module> createModule(const std::string&, const std::string&) override { return nullptr; }
    std::vector<std::string> listModuleFiles(const std::string&) override { return {}; }
    std::string makeModuleName(const std::string& relativeName) override { return "::" + relativeName; }
};

// numbered("::m", 3) gives "::m3". The fillers and the edits both build names this way, so an edit
// can name an object that a filler stored.
std::string numbered(const char* stem, int n)
{
    return stem + std::to_string(n);
}

/// A manager holding the modules "::m0".."::m9".
std::shared_ptr<HandModuleMgr> filledModuleMgr()
{
    // Ten modules serve removals numbered 0 to 9. A higher number would find no module, and
    // nothing would be announced.
    auto manager = std::make_shared<HandModuleMgr>();
    for (int i = 0; i < 10; ++i)
        manager->addModule(std::make_shared<CustomModule>(numbered("::m", i), std::string()));
    return manager;
}

// Each call makes a new object, but the same number gives the same identifier, and that is what a
// registry tells descriptions apart by.
std::shared_ptr<PluginDesc> desc(int n)
{
    return std::make_shared<PluginDesc>(numbered("desc", n), "node");
}

/// A registry holding "desc0".."desc9".
std::shared_ptr<PluginDescMgr> filledRegistry()
{
    auto registry = std::make_shared<PluginDescMgr>();
    for (int i = 0; i < 10; ++i)
        registry->addPluginDesc(desc(i));
    return registry;
}

/// A graph definition attached to a manager of one custom module, whose
/// registry holds "desc0".."desc9".
struct DefinitionWorld
{
    // The module and its ten descriptions are in place before a row can connect a slot, so these
    // additions are heard by none. Once the definition has its manager, a change in the module's
    // registry comes out at the definition's signals.
    DefinitionWorld()
    {
        manager->addModule(module);
        for (int i = 0; i < 10; ++i)
            registry().addPluginDesc(desc(i));
        definition.setModuleMgr(manager);
    }
    PluginDescMgr& registry() { return *module->getPluginDescMgr(); }

    // The members are initialized before the constructor body uses them. The definition comes last
    // and is destroyed first, while the manager and the module it follows are still held.
    std::shared_ptr<HandModuleMgr> manager = std::make_shared<HandModuleMgr>();
    std::shared_ptr<CustomModule> module = std::make_shared<CustomModule>("::custom", std::string());
    GraphDefinition definition{"graph"};
};

// Each row gives a name, a maker, a way to reach the signal and an edit that makes it fire for a
// number. The table is built once, at the first call, and the returned reference stays valid
// because the table is static.
const std::vector<TestSupport::EmitterRow>& moduleEmitterRows()
{
    using TestSupport::handleSignalRow;
    static const std::vector<TestSupport::EmitterRow> rows = {
        handleSignalRow<HandModuleMgr>(
            "ModuleMgr added", [] { return std::make_shared<HandModuleMgr>(); },
            [](ModuleMgr& manager) -> ModuleMgr::ModuleSignal& { return manager.moduleAdded; },
            [](HandModuleMgr& manager, int n) {
                // The number makes a new name, since a second module of a stored name is refused
                // without an announcement.
                manager.addModule(std::make_shared<CustomModule>(numbered("::added", n), std::string()));
            }),
        handleSignalRow<HandModuleMgr>(
            "ModuleMgr removed", filledModuleMgr,
            [](ModuleMgr& manager) -> ModuleMgr::ModuleSignal& { return manager.moduleRemoved; },
            [](HandModuleMgr& manager, int n) {
                // When the module is already gone, lock() gives null and removeModule refuses it.
                manager.removeModule(manager.findModule(numbered("::m", n)).lock());
            }),
        handleSignalRow<HandModuleMgr>(
            "ModuleMgr unload all", filledModuleMgr,
            [](ModuleMgr& manager) -> ModuleMgr::ModuleSignal& { return manager.moduleRemoved; },
            [](HandModuleMgr& manager, int) { manager.unloadAllModules(); },
            [](HandModuleMgr& manager, int n) {
                // Once unloaded, the manager is empty and a second unload would announce nothing.
                // This edit first adds a module, so there is a removal to hear.
                manager.addModule(std::make_shared<CustomModule>(numbered("::again", n), std::string()));
                manager.unloadAllModules();
            }),
        handleSignalRow<PluginDescMgr>(
            "PluginDescMgr added", [] { return std::make_shared<PluginDescMgr>(); },
            [](PluginDescMgr& registry) -> PluginDescMgr::PluginDescSignal& { return registry.signalPluginDescAdded; },
            [](PluginDescMgr& registry, int n) { registry.addPluginDesc(desc(n)); }),
        handleSignalRow<PluginDescMgr>(
            "PluginDescMgr removed", filledRegistry,
            [](PluginDescMgr& registry) -> PluginDescMgr::PluginDescSignal& {
                return registry.signalPluginDescRemoved;
            },
            [](PluginDescMgr& registry, int n) { registry.removePluginDesc(numbered("desc", n)); }),
        handleSignalRow<DefinitionWorld>(
            "GraphDefinition added", [] { return std::make_shared<DefinitionWorld>(); },
            [](DefinitionWorld& world) -> GraphDefinition::PluginDescSignal& {
                // The slot sits on the definition while the edit goes to the module's registry, so
                // the signal is relayed once. The edit adds 100 to its number because "desc0" to
                // "desc9" are taken: 0 gives "desc100".
                return world.definition.pluginDescAdded;
            },
            [](DefinitionWorld& world, int n) { world.registry().addPluginDesc(desc(100 + n)); }),
        handleSignalRow<DefinitionWorld>(
            "GraphDefinition removed", [] { return std::make_shared<DefinitionWorld>(); },
            [](DefinitionWorld& world) -> GraphDefinition::PluginDescSignal& {
                // Removals need no such shift, as the numbers 0 to 9 name descriptions the world
                // was made with.
                return world.definition.pluginDescRemoved;
            },
            [](DefinitionWorld& world, int n) { world.registry().removePluginDesc(numbered("desc", n)); }),
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ModuleEmittersListenerActionsTest, moduleEmitterRows);
