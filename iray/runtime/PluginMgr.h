#pragma once

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The context's service for the SDK's optional plug-in libraries: sixteen
/// plug-ins known by id, found in one plug-in directory and handed to the
/// SDK's plug-in configuration before the SDK starts.
class PluginMgr
{
public:
    using PluginId = std::uint32_t;
    enum LoadResult : std::int32_t {
        Loaded = 0,
        AlreadyLoaded = 1,
        NoDirectory = 2,
        LoadFailed = 3,
        FileNotFound = 4,
        NotInitialized = 5,
        NotSupportedByHardware = 6,
        UnknownError = 7
    };
    struct LoadedPlugin
    {
        std::int32_t id = 0;
        std::string path;
    };

    explicit PluginMgr(Context* context);

    /// Stores the directory and logs it; a missing directory is logged too.
    void setPluginDirectory(const std::string& directory);
    const std::string& getPluginDirectory() const { return m_directory; }
    bool isPluginLoaded(PluginId id) const;
    /// Logs "Loading plugin '<name>'...", loads, logs the result's line.
    LoadResult loadPlugin(PluginId id);
    /// The load without the announcing line.
    LoadResult tryLoadPlugin(PluginId id);
    /// Hands one library file to the SDK (0, 3, 4 or 5); records nothing.
    LoadResult loadPluginLibrary(const std::string& path);
    /// Offers every file of the directory with a known suffix to the SDK;
    /// always true.
    bool loadPluginsFromDirectory();
    /// `loadPlugin` of every id; false for no directory or a result other
    /// than 0 and 6.
    bool loadAllPlugins();

    const std::vector<std::string>& getSuffixes() const { return m_suffixes; }
    const std::vector<LoadedPlugin>& getLoadedPlugins() const { return m_loaded; }

private:
    QPointer<Context> m_context;
    std::string m_directory;
    std::vector<std::string> m_suffixes;
    std::vector<LoadedPlugin> m_loaded;
};

/// Base name of the plug-in's library file; empty outside ids 0 to 15.
std::string getPluginName(PluginMgr::PluginId id);

} // namespace Ptv::IRay
