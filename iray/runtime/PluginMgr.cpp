/*
 * Turns a plug-in id into a library file name, looks for that file in the plug-in directory and
 * hands it to the SDK. `loadPlugin` puts log lines around `tryLoadPlugin`, which tries the
 * suffixes in turn through `loadPluginLibrary`, where the SDK is called. A successful load by id
 * is recorded in `m_loaded`, and `isPluginLoaded` reads that list to refuse a second load. The
 * directory has to be set first, since an empty one ends a load by id at once.
 */
#include "iray/runtime/PluginMgr.h"

#include "iray/modules/MDLFiles.h"
#include "iray/runtime/HardwareMgr.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/ScopedCurrentDirectory.h"
#include "iray/runtime/ScopedDllDirectory.h"
#include "platform/DynamicLibrary.h"

#include <algorithm>

namespace Ptv::IRay {

namespace {

constexpr PluginMgr::PluginId PluginVideoDecoderId = 14;

const char* resultLine(PluginMgr::LoadResult result)
{
    switch (result) {
    case PluginMgr::Loaded:
        return "   Plugin successfully loaded.";
    case PluginMgr::AlreadyLoaded:
        return "   Plugin already loaded.";
    case PluginMgr::NoDirectory:
        return "   No plugin directory path defined.";
    case PluginMgr::LoadFailed:
        return "   Plugin load failed.";
    case PluginMgr::FileNotFound:
        return "   Plugin file not found.";
    case PluginMgr::NotInitialized:
        return "   IRay not properly initialized.";
    case PluginMgr::NotSupportedByHardware:
        return "   Plugin not supported by hardware.";
    case PluginMgr::UnknownError:
        return "   Unknown error.";
    }
    // Reached only by a value outside the enumeration; `loadPlugin` then logs no result line.
    return nullptr;
}

} // namespace

std::string getPluginName(PluginMgr::PluginId id)
{
    // The position in the table is the plug-in id, so the order is fixed: 9 is "libiray" and 14 is
    // "nvcuvid_video_decoder", the id that gets the hardware check.
    static const char* const names[] = {"nv_freeimage",       "dds",
                                        "axf_importer",       "blend_render",
                                        "cb_importer",        "ct",
                                        "ffmpeg_video_decoder", "iray_bridge_client",
                                        "iray_bridge_server", "libiray",
                                        "libirt",             "libogl",
                                        "mi_exporter",        "mi_importer",
                                        "nvcuvid_video_decoder", "screen_video"};
    return id < 16 ? names[id] : std::string();
}

PluginMgr::PluginMgr(Context* context) : m_context(context), m_suffixes{Platform::DynamicLibrary::suffix()}
{
    m_loaded.reserve(16);
}

void PluginMgr::setPluginDirectory(const std::string& directory)
{
    // Stored before the log manager is looked up, so the directory takes effect without one, and
    // even when it does not exist. Plug-ins recorded earlier stay recorded.
    m_directory = directory;
    const auto& logMgr = logMgrOf(m_context);
    if (!logMgr)
        return;
    logInfo(*logMgr, "Plugin directory set to '" + directory + "'");
    if (!dirExists(directory))
        logError(*logMgr, "Plugin dir don't exist '" + directory + "'");
}

bool PluginMgr::isPluginLoaded(PluginId id) const
{
    return std::any_of(m_loaded.begin(), m_loaded.end(),
                       [id](const LoadedPlugin& plugin) { return plugin.id == static_cast<std::int32_t>(id); });
}

PluginMgr::LoadResult PluginMgr::loadPlugin(PluginId id)
{
    const auto& logMgr = logMgrOf(m_context);
    if (logMgr)
        logInfo(*logMgr, "Loading plugin '" + getPluginName(id) + "'...");
    const LoadResult result = tryLoadPlugin(id);
    const char* line = resultLine(result);
    // Every result but `Loaded` goes out at level 1, `AlreadyLoaded` included.
    if (logMgr && line)
        logMgr->log(line, nullptr, result == Loaded ? 0 : 1);
    return result;
}

PluginMgr::LoadResult PluginMgr::tryLoadPlugin(PluginId id)
{
    if (m_directory.empty())
        return NoDirectory;
    if (isPluginLoaded(id))
        return AlreadyLoaded;
    // Only the video decoder depends on hardware: without a hardware manager or a GPU among its
    // resources it is turned down before any file is looked for.
    if (id == PluginVideoDecoderId) {
        const auto hardware = m_context ? m_context->getHardwareMgr().lock() : nullptr;
        if (!hardware)
            return NotSupportedByHardware;
        std::vector<std::shared_ptr<HardwareMgr::ResourceDesc>> resources;
        hardware->getResources(resources, false);
        const bool hasGpu = std::any_of(resources.begin(), resources.end(), [](const auto& resource) {
            return resource->kind == HardwareMgr::Gpu;
        });
        if (!hasGpu)
            return NotSupportedByHardware;
    }
    if (m_suffixes.empty())
        return FileNotFound;
    LoadResult result = FileNotFound;
    std::string candidate;
    for (const std::string& suffix : m_suffixes) {
        getAbsoluteFilePath(m_directory, getPluginName(id) + "." + suffix, candidate);
        result = loadPluginLibrary(candidate);
        // Only a missing file moves on to the next suffix. A file that exists but fails to load
        // ends the search, and its result is the one returned.
        if (result != FileNotFound)
            break;
        if (const auto& logMgr = logMgrOf(m_context))
            logError(*logMgr, "File not found: '" + candidate + "'");
    }
    // After the break `candidate` still holds the path that was loaded, so that path is the one
    // recorded.
    if (result == Loaded)
        m_loaded.push_back({static_cast<std::int32_t>(id), candidate});
    return result;
}

PluginMgr::LoadResult PluginMgr::loadPluginLibrary(const std::string& path)
{
    // The file is checked before the SDK, so a missing file is reported as `FileNotFound` even
    // when the context has no SDK yet.
    if (!fileExists(path))
        return FileNotFound;
    auto* iray = dynamic_cast<IRayContext*>(m_context.data());
    if (!iray || !iray->getNeuray())
        return NotInitialized;
    std::string directory;
    getAbsoluteDirPath(path, directory);
    // Both directory guards live until the function returns, so they cover the load below. They
    // are undone in reverse order, the current directory first.
    const ScopedDllDirectory libraryDirectory(directory);
    const ScopedCurrentDirectory workingDirectory(directory);
    const auto configuration = apiComponent<rsdk::IPlugin_configuration>(iray);
    if (!configuration) {
        if (const auto& logMgr = logMgrOf(m_context))
            logError(*logMgr, "Failed to get Plugin Configuration object");
        return NotInitialized;
    }
    return configuration->load_plugin_library(path.c_str()) == 0 ? Loaded : LoadFailed;
}

bool PluginMgr::loadPluginsFromDirectory()
{
    std::vector<std::string> files;
    listFiles(m_directory, {}, false, files);
    for (const std::string& file : files) {
        const std::string suffix = getFileExtension(file);
        // Results are dropped, so one failing file does not stop the rest. Libraries loaded this
        // way get no entry in `m_loaded`, and `isPluginLoaded` does not report them.
        if (std::find(m_suffixes.begin(), m_suffixes.end(), suffix) != m_suffixes.end())
            loadPluginLibrary(file);
    }
    return true;
}

bool PluginMgr::loadAllPlugins()
{
    if (m_directory.empty())
        return false;
    bool allLoaded = true;
    for (PluginId id = 0; id < 16; ++id) {
        const LoadResult result = loadPlugin(id);
        // A failure is remembered but the loop goes on to the remaining ids. `AlreadyLoaded`
        // counts as a failure here, so a second call after a full success returns false.
        if (result != Loaded && result != NotSupportedByHardware)
            allLoaded = false;
    }
    return allLoaded;
}

} // namespace Ptv::IRay
