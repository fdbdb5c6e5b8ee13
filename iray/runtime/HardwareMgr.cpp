/*
 * Lists the CPU and the GPUs known to the SDK's rendering configuration, reads and switches which
 * render modes may use them, and logs the list on start. The configuration is fetched for each
 * query rather than kept; without it queries answer false or zero. Reading the enabled flags needs
 * start to have run, while setting them does not.
 */
#include "iray/runtime/HardwareMgr.h"

#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/RenderMode.h"
#include "iray/runtime/RenderingConfigurationMgr.h"

namespace Ptv::IRay {

namespace {

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

HardwareMgr::HardwareMgr(Context* context) : m_context(context)
{
}

rsdk::Handle<rsdk::IRendering_configuration> HardwareMgr::renderingConfiguration() const
{
    return m_context ? m_context->getRenderingConfiguration() : rsdk::Handle<rsdk::IRendering_configuration>();
}

void HardwareMgr::start()
{
    // Set before logging, since the flags are read only once the service counts as started;
    // otherwise the log would show their initial values.
    m_started = true;
    logHardware();
}

void HardwareMgr::getResources(ResourceList& resources, bool allRenderModes) const
{
    auto cpu = std::make_shared<ResourceDesc>(Cpu);
    fillResourceDesc(*cpu, allRenderModes);
    const std::uint32_t gpuCount = getGPUCount();
    // Appends to what the list already holds. With two GPUs it adds three entries: the CPU, then
    // GPU 1 and GPU 2.
    resources.reserve(resources.size() + gpuCount + 1);
    resources.push_back(std::move(cpu));
    for (std::uint32_t id = 1; id <= gpuCount; ++id) {
        auto gpu = std::make_shared<ResourceDesc>(Gpu);
        gpu->id = id;
        // The result is not looked at, so a GPU whose description cannot be fetched still gets an
        // entry with its id and flags.
        fillResourceDesc(*gpu, allRenderModes);
        resources.push_back(std::move(gpu));
    }
}

bool HardwareMgr::fillResourceDesc(ResourceDesc& desc, bool allRenderModes) const
{
    const auto configuration = renderingConfiguration();
    if (!configuration)
        return false;
    // Skipped before start, where each of the seven queries per resource would log an error. The
    // queries use the id the caller set, which for a GPU is replaced further down by the one the
    // SDK reports.
    if (m_started) {
        for (std::int32_t mode = 0; mode < 7; ++mode)
            desc.enabledForRenderMode[static_cast<std::size_t>(mode)] =
                isResourceEnabled(mode, desc.id, allRenderModes);
    }
    if (desc.kind == Cpu) {
        desc.name = "CPU";
        return true;
    }
    if (desc.kind != Gpu)
        return true;
    const rsdk::Handle<const rsdk::IGpu_description> gpu(
        configuration->get_gpu_description(static_cast<std::uint32_t>(desc.id), 0));
    if (!gpu) {
        if (const auto& logMgr = logMgrOf(m_context))
            logError(*logMgr, "Fail to get GPU Description for ID:" + std::to_string(desc.id));
        return false;
    }
    desc.id = gpu->get_id();
    // A null name becomes an empty text, because a std::string must not be built from a null
    // pointer.
    desc.name = gpu->get_name() ? gpu->get_name() : "";
    desc.memorySize = gpu->get_memory_size();
    desc.tccFlag = gpu->get_tcc_flag();
    desc.cudaId = gpu->get_cuda_device_id();
    desc.cudaCapabilityMajor = gpu->get_cuda_capability_major();
    desc.cudaCapabilityMinor = gpu->get_cuda_capability_minor();
    desc.clockRate = gpu->get_clock_rate();
    desc.multiProcessorCount = gpu->get_multi_processor_count();
    desc.pciBusId = gpu->get_pci_bus_id();
    desc.pciDeviceId = gpu->get_pci_device_id();
    desc.isAttachedToDisplay = gpu->is_attached_to_display();
    return true;
}

bool HardwareMgr::isModeOffered(std::int32_t renderMode) const
{
    const auto manager = m_context ? m_context->getRenderingConfigurationMgr().lock() : nullptr;
    // Without a manager each mode counts as offered. This happens when the hardware is logged
    // during the first start, as the context creates that manager only afterwards.
    return !manager || manager->isRenderModeAvailable(renderMode);
}

bool HardwareMgr::isResourceEnabled(std::int32_t renderMode, std::uint64_t resourceId, bool allRenderModes) const
{
    if (!m_started) {
        if (const auto& logMgr = logMgrOf(m_context))
            logError(*logMgr, "Fail to determine if resource is enabled (Service not started)");
        return false;
    }
    if (!isModeOffered(renderMode))
        return false;
    // Unless all modes are asked for, cloud modes, Ogl and Blend read as disabled whatever the
    // configuration says; the hardware log therefore shows false for them.
    if (!allRenderModes && (isCloudRenderMode(renderMode) || renderMode == Ogl || renderMode == Blend))
        return false;
    const auto configuration = renderingConfiguration();
    if (!configuration)
        return false;
    // Starts as false, so a call that fails without writing it reads as disabled.
    bool enabled = false;
    configuration->is_resource_enabled(static_cast<std::uint32_t>(resourceId), 0, getRenderModeName(renderMode),
                                       enabled);
    return enabled;
}

// Has no filter for cloud modes, Ogl and Blend, so a mode enabled here may still read as disabled
// unless the reader asks for all modes.
bool HardwareMgr::setResourceEnabled(std::int32_t renderMode, std::uint64_t resourceId, bool enabled)
{
    if (!isModeOffered(renderMode))
        return false;
    const auto configuration = renderingConfiguration();
    if (!configuration)
        return false;
    return configuration->set_resource_enabled(static_cast<std::uint32_t>(resourceId), 0,
                                               getRenderModeName(renderMode), enabled)
           == 0;
}

std::uint32_t HardwareMgr::getGPUCount() const
{
    const auto configuration = renderingConfiguration();
    // Zero without a configuration, which leaves getResources with the CPU alone.
    return configuration ? configuration->get_gpu_count(0) : 0;
}

void HardwareMgr::logHardware() const
{
    // Binding the returned share to a const reference extends its life to the end of the method,
    // so the log manager stays for every line.
    const auto& logMgr = logMgrOf(m_context);
    if (!logMgr)
        return;
    ResourceList resources;
    // Collected before the first line is written, so errors about missing GPU descriptions appear
    // ahead of the heading.
    getResources(resources, false);
    logInfo(*logMgr, "Hardware detected:");
    for (const auto& resource : resources) {
        logInfo(*logMgr, "   Name: " + resource->name);
        logInfo(*logMgr, "      ID: " + std::to_string(resource->id));
        logInfo(*logMgr, "      MemorySize: " + std::to_string(resource->memorySize));
        logInfo(*logMgr, std::string("      TCCFlag: ") + boolText(resource->tccFlag));
        logInfo(*logMgr, "      CUDA ID: " + std::to_string(resource->cudaId));
        logInfo(*logMgr, "      CUDA Capability version: " + std::to_string(resource->cudaCapabilityMajor) + "."
                             + std::to_string(resource->cudaCapabilityMinor));
        logInfo(*logMgr, "      Clock Rate: " + std::to_string(resource->clockRate) + " Hz");
        logInfo(*logMgr, "      Multi Processor Count: " + std::to_string(resource->multiProcessorCount));
        logInfo(*logMgr, "      PCI Bus ID: " + std::to_string(resource->pciBusId));
        logInfo(*logMgr, "      PCI Device ID: " + std::to_string(resource->pciDeviceId));
        logInfo(*logMgr,
                std::string("      Is Attached To Display: ") + boolText(resource->isAttachedToDisplay));
        // The index is the render mode number, the same one used to fill the flags, so name and
        // flag belong together.
        for (std::size_t mode = 0; mode < resource->enabledForRenderMode.size(); ++mode) {
            logInfo(*logMgr, std::string("      Is Enabled for '") + getRenderModeName(static_cast<std::int32_t>(mode))
                                 + "': " + boolText(resource->enabledForRenderMode[mode]));
        }
    }
}

} // namespace Ptv::IRay
