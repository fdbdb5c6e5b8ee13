/*
 * Drives the SDK through its life: the library record supplies the instance, the context is built
 * on it, and each later step checks that instance first. Sinks are connected before the library is
 * loaded, so that load failures are heard. Configuration is split in two: plug-ins load before the
 * SDK starts, while the MDL paths are kept until it runs. Teardown goes the opposite way, context
 * first, then instance, then library.
 */
#include "iray/runtime/IRayMgr.h"

#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/InitInfo.h"
#include "iray/runtime/LoggerPrivate.h"
#include "iray/runtime/PluginMgr.h"

namespace Ptv::IRay {

namespace {

constexpr std::uint32_t ConfiguredVideoDecoderId = 14;

// Only -1 has a text of its own; a result of 3, for example, reads "Unmanaged Error Code".
const char* failureText(std::int32_t code)
{
    return code == -1 ? "Unspecified failure" : "Unmanaged Error Code";
}

} // namespace

struct IRayMgr::Private
{
    InitParameters parameters;
    Configuration configuration;
    std::unique_ptr<Context> context;
    std::shared_ptr<IRayTools::InitInfo> library;

    // Null before the library is loaded and after `release`, which is how the other methods
    // recognize that there is nothing to drive.
    rsdk::INeuray* neuray() const { return library ? library->getNeuray() : nullptr; }
    std::shared_ptr<LogMgr> logMgr() const { return context ? context->getLogMgr() : nullptr; }
};

IRayMgr::IRayMgr() : d(std::make_unique<Private>())
{
}

IRayMgr::~IRayMgr()
{
    // Leaving the SDK running would leave it calling into a log manager and
    // services that are gone: stop and release first.
    if (isStarted())
        stop(false);
    if (d->library)
        release();
}

int IRayMgr::initialize(const InitParameters& parameters)
{
    // The record also remains after the results 2 and 4, so a further call returns 1 until
    // `release` has cleared it.
    if (d->library)
        return 1;
    d->parameters = parameters;
    d->library = std::make_shared<IRayTools::InitInfo>();
    auto logMgr = std::make_shared<LoggerPrivate>();
    for (const auto& sink : parameters.loggers)
        logMgr->addSink(sink);
    if (!d->library->load(parameters.libraryDirectory, logMgr, nullptr))
        return 4;
    rsdk::INeuray* neuray = d->library->getNeuray();
    logInfo(*logMgr, "neuray header  API interface version = " + std::to_string(rsdk::INTERFACE_VERSION));
    std::string apiVersion = "neuray header  API version           = ";
    apiVersion.append(rsdk::API_VERSION);
    logInfo(*logMgr, apiVersion);
    logInfo(*logMgr, "neuray library API interface version = " + std::to_string(neuray->get_interface_version()));
    const char* version = neuray->get_version();
    logInfo(*logMgr, std::string("neuray library build version string  = ") + (version ? version : ""));
    d->context = std::make_unique<IRayContext>(neuray);
    d->context->setSdkLibraryLease(d->library->libraryLease());
    if (!d->context->initialize(logMgr)) {
        logError(*logMgr, "IRay context creation failed");
        return 2;
    }
    return 0;
}

bool IRayMgr::configure(const Configuration& configuration)
{
    rsdk::INeuray* neuray = d->neuray();
    if (!neuray || neuray->get_status() == rsdk::INeuray::STARTED)
        return false;
    // Stored because `start` reads the MDL paths from it later.
    d->configuration = configuration;
    const auto plugins = d->context ? d->context->getPluginMgr().lock() : nullptr;
    if (!plugins)
        return false;
    plugins->setPluginDirectory(d->parameters.libraryDirectory);
    if (configuration.plugins.empty())
        return plugins->loadPluginsFromDirectory();
    // The first plug-in that fails ends the loop with false; those loaded before it are not
    // unloaded here.
    for (const std::uint32_t id : configuration.plugins) {
        const PluginMgr::LoadResult result = plugins->loadPlugin(id);
        if (result == PluginMgr::Loaded)
            continue;
        // A machine whose hardware does not support this one plug-in still counts as configured;
        // any other result for it, or this result for another id, is a failure.
        if (id == ConfiguredVideoDecoderId && result == PluginMgr::NotSupportedByHardware)
            continue;
        return false;
    }
    return true;
}

bool IRayMgr::start(bool asynchronous)
{
    rsdk::INeuray* neuray = d->neuray();
    if (!neuray)
        return false;
    const auto logMgr = d->logMgr();
    if (logMgr)
        logInfo(*logMgr, "Starting IRay...");
    // The SDK's argument has the opposite sense: the default `asynchronous = false` passes true.
    const std::int32_t result = neuray->start(!asynchronous);
    if (result != 0) {
        if (logMgr)
            logError(*logMgr, std::string("   ") + failureText(result));
        return false;
    }
    if (logMgr)
        logInfo(*logMgr, "   Done.");
    // Follows the SDK's successful start, since the context now fetches the database and the MDL
    // components; the search paths are added after that.
    d->context->start();
    if (const auto modules = d->context->getMDLModuleMgr().lock())
        modules->addSearchPaths(d->configuration.mdlPaths);
    return true;
}

bool IRayMgr::stop(bool asynchronous)
{
    rsdk::INeuray* neuray = d->neuray();
    if (!neuray)
        return false;
    const auto logMgr = d->logMgr();
    if (logMgr)
        logInfo(*logMgr, "Stoping IRay...");
    // Comes before the shutdown, so that the context can still remove its scopes from the database
    // and drop its component handles.
    if (d->context)
        d->context->stop();
    const std::int32_t result = neuray->shutdown(!asynchronous);
    if (result != 0) {
        if (logMgr)
            logError(*logMgr, std::string("   ") + failureText(result));
        return false;
    }
    if (logMgr)
        logInfo(*logMgr, "   Done.");
    return true;
}

bool IRayMgr::release()
{
    if (!d->library)
        return false;
    // Kept until the library's share goes: a failed unload is logged.
    std::shared_ptr<LogMgr> logMgr;
    if (d->context) {
        logMgr = d->context->getLogMgr();
        d->context->release();
        // Destroying the context drops its own reference to the instance and the component handles
        // it still has, before the record gives up the instance and then the library holding their
        // code.
        d->context.reset();
    }
    d->library->releaseNeuray();
    // The library goes with its last share: a frame, canvas or scene
    // element kept beyond the release still holds one.
    d->library->releaseLibrary();
    d->library.reset();
    return true;
}

bool IRayMgr::isStarted() const
{
    // Asks the SDK instead of keeping a flag, so any status other than `STARTED` gives false.
    rsdk::INeuray* neuray = d->neuray();
    return neuray && neuray->get_status() == rsdk::INeuray::STARTED;
}

Context* IRayMgr::getContext() const
{
    return d->context.get();
}

} // namespace Ptv::IRay
