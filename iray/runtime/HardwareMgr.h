#pragma once

#include "platform/rsdk/Configuration.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The context's view of the compute resources the renderer can use: the
/// CPU and every GPU of the SDK's rendering configuration, their report at
/// start, and whether each is enabled per render mode.
class HardwareMgr
{
public:
    enum ResourceKind : std::int32_t { Cpu = 0, Gpu = 1 };

    /// One resource; the CPU has the id 4294967295.
    struct ResourceDesc
    {
        explicit ResourceDesc(std::int32_t resourceKind)
            : kind(resourceKind), id(resourceKind == Cpu ? 4294967295u : 0u)
        {
        }
        std::int32_t kind;
        std::string name;
        std::uint64_t id;
        std::int64_t memorySize = 0;
        bool tccFlag = false;
        std::int32_t cudaId = 0;
        std::int32_t cudaCapabilityMajor = 0;
        std::int32_t cudaCapabilityMinor = 0;
        std::uint32_t clockRate = 0;
        std::uint32_t multiProcessorCount = 0;
        std::uint32_t pciBusId = 0;
        std::uint32_t pciDeviceId = 0;
        bool isAttachedToDisplay = false;
        /// Per render mode 0 to 6.
        std::array<bool, 7> enabledForRenderMode{};
    };
    using ResourceList = std::vector<std::shared_ptr<ResourceDesc>>;

    explicit HardwareMgr(Context* context);

    /// Marks the manager started and logs the hardware report.
    void start();
    bool isStarted() const { return m_started; }
    /// Appends the CPU entry, then one entry per GPU in id order.
    void getResources(ResourceList& resources, bool allRenderModes) const;
    bool fillResourceDesc(ResourceDesc& desc, bool allRenderModes) const;
    bool isResourceEnabled(std::int32_t renderMode, std::uint64_t resourceId, bool allRenderModes) const;
    bool setResourceEnabled(std::int32_t renderMode, std::uint64_t resourceId, bool enabled);
    std::uint32_t getGPUCount() const;
    /// "Hardware detected:" and one block of lines per resource.
    void logHardware() const;

private:
    /// The SDK's rendering configuration, empty once the context is gone.
    rsdk::Handle<rsdk::IRendering_configuration> renderingConfiguration() const;
    /// False when the rendering configuration manager exists and does not
    /// offer the mode.
    bool isModeOffered(std::int32_t renderMode) const;

    QPointer<Context> m_context;
    bool m_started = false;
};

} // namespace Ptv::IRay
