/*
 * Runs the life cycle of the SDK instance and hands out its components. The instance and its
 * components share one SdkState, whose mutex guards the status and the store. start() creates the
 * store with its builtins and shutdown() drops it, while the configurations, the general factory
 * and the scene components are requested without looking at the store. The database and the MDL
 * components come only between the two calls. Results scripted in Library take precedence over the
 * real start and shutdown.
 */
#include "platform/rsdk/src/Instance.h"

#include "platform/rsdk/src/Factories.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/ModuleLoader.h"
#include "platform/rsdk/src/Store.h"
#include "platform/rsdk/src/SceneState.h"

namespace rsdk::impl {

Instance::Instance() : m_state(std::make_shared<SdkState>())
{
    m_state->scene = std::make_shared<SceneState>();
    // A callback of the program that throws on one of the stand-in's
    // threads: the thread goes on, and the receiving logger is told.
    const auto report = [state = std::weak_ptr<SdkState>(m_state)](const char* kind) {
        return [state, kind](const std::string& failure) {
            if (const auto live = state.lock())
                live->deliver(Message_severity::Error, "MAIN",
                              std::string("A ") + kind + " callback of the program failed: " + failure);
        };
    };
    m_state->scene->notifications.reportFailures(report("cluster notification"));
    m_state->scene->sessions.reportFailures(report("bridge session"));
    m_state->scene->renders.reportFailures(report("render"));
    for (const char* mode : {"ogl", "irt", "iray", "blend", "irt_cloud", "iray_cloud", "nitro_cloud"})
        m_state->cpuEnabled[mode] = true;
}

Instance::~Instance()
{
    // Library holds a plain pointer without a reference, which must be cleared before this object
    // goes.
    Library::get().forget(this);
}

std::uint32_t Instance::get_interface_version() const
{
    return INTERFACE_VERSION;
}

const char* Instance::get_version() const
{
    return "2021.1.6, 4.1, rsdk stand-in, linux-x86-64";
}

std::int32_t Instance::start(bool)
{
    int scripted = 0;
    // Any scripted code ends the call, even 0: start() then reports success while the status and
    // the store stay as they were.
    if (Library::get().takeScript("INeuray::start", scripted))
        return scripted;
    {
        std::lock_guard lock(m_state->mutex);
        // Starting twice is harmless and keeps the existing store. After a shutdown the status
        // differs, so a new start builds a fresh one.
        if (m_state->status == STARTED)
            return 0;
        m_state->store = std::make_shared<Store>(m_state);
        installBuiltins(*m_state->store);
        m_state->status = STARTED;
    }
    m_state->log(Message_severity::Info, "MAIN", "Started.");
    return 0;
}

std::int32_t Instance::shutdown(bool)
{
    int scripted = 0;
    if (Library::get().takeScript("INeuray::shutdown", scripted))
        return scripted;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->status != STARTED)
            return -1;
        // Drops only the state's own reference; a component that still holds the store keeps it
        // alive.
        m_state->store.reset();
        m_state->status = SHUTDOWN;
    }
    m_state->log(Message_severity::Info, "MAIN", "Shut down.");
    return 0;
}

INeuray::Status Instance::get_status() const
{
    std::lock_guard lock(m_state->mutex);
    return static_cast<Status>(m_state->status);
}

IInterface* Instance::get_api_component(Iid id) const
{
    switch (id) {
    case Iid::LoggingConfiguration:
        return makeLoggingConfiguration(m_state);
    case Iid::PluginConfiguration:
        return makePluginConfiguration(m_state);
    case Iid::MdlConfiguration:
        return makeMdlConfiguration(m_state);
    case Iid::RenderingConfiguration:
        return makeRenderingConfiguration(m_state);
    case Iid::Factory:
        return makeGeneralFactory();
    default:
        // Null means the id is not a scene component, and the search goes on below.
        if (IInterface* component = makeSceneComponent(m_state, id))
            return component;
        break;
    }
    std::shared_ptr<Store> store;
    {
        std::lock_guard lock(m_state->mutex);
        // Copied under the lock, so a shutdown on another thread can't free the store while a
        // component is being made from it.
        store = m_state->store;
    }
    if (!store)
        return nullptr; // the remaining components need a running SDK
    switch (id) {
    case Iid::Database:
        return makeDatabase(store);
    case Iid::MdlFactory:
        return makeMdlFactory(m_state);
    case Iid::MdlEvaluatorApi:
        return makeEvaluator();
    case Iid::MdleApi:
        return makeMdleApi();
    case Iid::MdlImpexpApi:
        return makeImpexpApi();
    default:
        return nullptr;
    }
}

} // namespace rsdk::impl
