// The rendering configuration component: paths, the CPU and the GPUs the
// control sets, whether each renders in a render mode, and what the canvas
// names are.

#include "platform/rsdk/Configuration.h"
#include "platform/rsdk/Render.h"
#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/RenderContext.h"
#include "platform/rsdk/src/SceneState.h"

namespace rsdk::impl {

namespace {

// The id under which the CPU is addressed. GPU ids run from 1 to gpuCount(), so 0 names neither.
constexpr std::uint32_t CpuId = 4294967295u;

// Every value is fixed or worked out from the id; no hardware is asked. Id 2 gives the name "rsdk
// GPU 2", 42 multiprocessors and CUDA device 1.
class GpuDescription final : public Object<IGpu_description>
{
public:
    explicit GpuDescription(std::uint32_t id) : m_id(id), m_name("rsdk GPU " + std::to_string(id)) {}
    std::uint32_t get_id() const override { return m_id; }
    const char* get_name() const override { return m_name.c_str(); }
    // The id is widened before the shift: in 32 bits, 4 << 30 would wrap to 0 instead of giving
    // 4294967296.
    std::int64_t get_memory_size() const override { return std::int64_t(m_id) << 30; }
    bool get_tcc_flag() const override { return false; }
    std::int32_t get_cuda_device_id() const override { return static_cast<std::int32_t>(m_id) - 1; }
    std::int32_t get_cuda_capability_major() const override { return 8; }
    std::int32_t get_cuda_capability_minor() const override { return 6; }
    std::uint32_t get_clock_rate() const override { return 1500000000u + m_id; }
    std::uint32_t get_multi_processor_count() const override { return 40 + m_id; }
    std::uint32_t get_pci_bus_id() const override { return m_id; }
    std::uint32_t get_pci_device_id() const override { return 0; }
    bool is_attached_to_display() const override { return m_id == 1; }

private:
    std::uint32_t m_id;
    std::string m_name;
};

// Holds its own copy of the name, so the pointer from get_name() does not depend on the caller's
// buffer, only on this object.
class CanvasParameters final : public Object<ICanvas_parameters>
{
public:
    CanvasParameters(std::uint32_t type, std::string name) : m_type(type), m_name(std::move(name)) {}
    std::uint32_t get_type() const override { return m_type; }
    const char* get_name() const override { return m_name.c_str(); }

private:
    std::uint32_t m_type;
    std::string m_name;
};

// Keeps nothing but the shared state, so what is set here is seen by everything else that holds
// the same state.
class RenderingConfiguration final : public Object<IRendering_configuration>
{
public:
    explicit RenderingConfiguration(std::shared_ptr<SdkState> state) : m_state(std::move(state)) {}
    std::int32_t add_mdl_path(const char* path) override
    {
        return m_state->addFolder(m_state->renderingMdlPaths, path);
    }
    std::int32_t remove_mdl_path(const char* path) override
    {
        return m_state->removeFolder(m_state->renderingMdlPaths, path);
    }
    std::int32_t add_resource_path(const char* path) override
    {
        return m_state->addFolder(m_state->renderingResourcePaths, path);
    }
    std::int32_t remove_resource_path(const char* path) override
    {
        return m_state->removeFolder(m_state->renderingResourcePaths, path);
    }
    std::uint32_t get_gpu_count(std::uint32_t host) const override { return host == 0 ? gpuCount() : 0; }
    const IGpu_description* get_gpu_description(std::uint32_t id, std::uint32_t host) const override
    {
        // Ids out of range are turned away before the script is asked, so they do not reach
        // takeScript.
        if (host != 0 || id == 0 || id > gpuCount())
            return nullptr;
        int scripted = 0;
        // A scripted value other than 0 makes the call give null; without a script, or with 0, the
        // description is made.
        if (Library::get().takeScript("IRendering_configuration::get_gpu_description", scripted) && scripted != 0)
            return nullptr;
        return new GpuDescription(id);
    }
    // `enabled` is written only when the result is 0; on an error code the caller's variable keeps
    // its value.
    std::int32_t is_resource_enabled(std::uint32_t id, std::uint32_t host, const char* renderMode,
                                     bool& enabled) const override
    {
        const auto check = checkResource(id, host, renderMode);
        if (check != 0)
            return check;
        std::lock_guard lock(m_state->mutex);
        // The CPU has a stored flag per mode, while a GPU counts as enabled unless its {id, mode}
        // pair is in the disabled set. The -3 of checkResource keeps unknown modes from being
        // added by operator[].
        enabled = id == CpuId ? m_state->cpuEnabled[renderMode] : !m_disabledGpus().count({id, renderMode});
        return 0;
    }
    std::int32_t set_resource_enabled(std::uint32_t id, std::uint32_t host, const char* renderMode,
                                      bool enabled) override
    {
        const auto check = checkResource(id, host, renderMode);
        if (check != 0)
            return check;
        std::lock_guard lock(m_state->mutex);
        // Switching GPU 2 off in "irt" inserts {2, "irt"} and switching it on erases the pair;
        // doing either twice changes nothing more.
        if (id == CpuId)
            m_state->cpuEnabled[renderMode] = enabled;
        else if (enabled)
            m_disabledGpus().erase({id, renderMode});
        else
            m_disabledGpus().insert({id, renderMode});
        return 0;
    }
    const ICanvas_parameters* get_canvas_parameters(const char* canvasName) const override
    {
        // The null test comes first because a std::string must not be built from a null pointer.
        const std::uint32_t type = canvasName ? canvasTypeOf(canvasName) : 4294967295u;
        return type == 4294967295u ? nullptr : new CanvasParameters(type, canvasName);
    }

private:
    // Takes the scene's mutex itself. The callers here do not hold the state's mutex at that
    // point, so the two are not nested.
    std::uint32_t gpuCount() const
    {
        std::lock_guard lock(m_state->scene->mutex);
        return m_state->scene->gpuCount;
    }
    /// The GPUs switched off per render mode (kept with the instance).
    std::set<std::pair<std::uint32_t, std::string>>& m_disabledGpus() const { return m_state->scene->disabledGpus; }
    // The first failing test decides: -2 for a host other than 0, -1 for an unknown id, -3 for a
    // null or unknown mode. Host 1 with id 0 therefore gives -2.
    std::int32_t checkResource(std::uint32_t id, std::uint32_t host, const char* renderMode) const
    {
        if (host != 0)
            return -2;
        // The CPU's id lies above the GPU range, so it has to be let through before the range
        // test.
        if (id != CpuId && (id == 0 || id > gpuCount()))
            return -1;
        std::lock_guard lock(m_state->mutex);
        // The keys of cpuEnabled serve as the list of known render modes, for GPUs as well as for
        // the CPU.
        if (!renderMode || m_state->cpuEnabled.find(renderMode) == m_state->cpuEnabled.end())
            return -3;
        return 0;
    }

    std::shared_ptr<SdkState> m_state;
};

} // namespace

IInterface* makeRenderingConfiguration(std::shared_ptr<SdkState> state)
{
    return new RenderingConfiguration(std::move(state));
}

} // namespace rsdk::impl
