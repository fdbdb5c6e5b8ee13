#pragma once

// Configuration components of the renderer SDK stand-in: plug-ins, MDL
// paths and settings, rendering resources.

#include "platform/rsdk/Interface.h"

#include <cstddef>

namespace rsdk {

class ICanvas_parameters;

/// Plug-in libraries, accepted before the start only.
class IPlugin_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::PluginConfiguration;

    /// 0 when the path is an existing file whose name, up to its first '.',
    /// is one of the SDK's plug-in names; -1 otherwise, and once started.
    virtual std::int32_t load_plugin_library(const char* path) = 0;
    virtual std::size_t get_plugin_length() const = 0;
    /// Path of the i-th loaded plug-in, null past the end; valid until the
    /// next load.
    virtual const char* get_plugin_path(std::size_t index) const = 0;
};

/// MDL search and resource paths and the two MDL settings.
class IMdl_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MdlConfiguration;

    /// 0 added (also when already present), -2 not an existing folder.
    virtual std::int32_t add_mdl_path(const char* path) = 0;
    /// 0 removed, -2 not present.
    virtual std::int32_t remove_mdl_path(const char* path) = 0;
    virtual std::size_t get_mdl_paths_length() const = 0;
    /// Valid until the next change; null past the end.
    virtual const char* get_mdl_path(std::size_t index) const = 0;
    virtual std::int32_t add_resource_path(const char* path) = 0;
    virtual std::int32_t remove_resource_path(const char* path) = 0;
    virtual std::size_t get_resource_paths_length() const = 0;
    virtual const char* get_resource_path(std::size_t index) const = 0;

    /// Stored only: the stand-in compiles nothing.
    virtual std::int32_t set_lenient_casts(bool value) = 0;
    virtual bool get_lenient_casts() const = 0;
    virtual std::int32_t set_ior_frequency(std::int32_t value) = 0;
    virtual std::int32_t get_ior_frequency() const = 0;
};

/// One GPU of the rendering configuration.
class IGpu_description : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::GpuDescription;

    virtual std::uint32_t get_id() const = 0;
    virtual const char* get_name() const = 0;
    virtual std::int64_t get_memory_size() const = 0;
    virtual bool get_tcc_flag() const = 0;
    virtual std::int32_t get_cuda_device_id() const = 0;
    virtual std::int32_t get_cuda_capability_major() const = 0;
    virtual std::int32_t get_cuda_capability_minor() const = 0;
    virtual std::uint32_t get_clock_rate() const = 0;
    virtual std::uint32_t get_multi_processor_count() const = 0;
    virtual std::uint32_t get_pci_bus_id() const = 0;
    virtual std::uint32_t get_pci_device_id() const = 0;
    virtual bool is_attached_to_display() const = 0;
};

/// Rendering resources and the paths of the renderer. The CPU (resource id
/// 4294967295) is always there; GPUs (ids from 1) only as many as the
/// control sets (`IControl::set_gpu_count`).
class IRendering_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::RenderingConfiguration;

    virtual std::int32_t add_mdl_path(const char* path) = 0;
    virtual std::int32_t remove_mdl_path(const char* path) = 0;
    virtual std::int32_t add_resource_path(const char* path) = 0;
    virtual std::int32_t remove_resource_path(const char* path) = 0;

    virtual std::uint32_t get_gpu_count(std::uint32_t host) const = 0;
    /// Description of a GPU (ids from 1), a new reference; null when none.
    virtual const IGpu_description* get_gpu_description(std::uint32_t id, std::uint32_t host) const = 0;
    /// 0 answered; -1 invalid resource id, -2 invalid host, -3 invalid render
    /// mode (the flag is then left alone).
    virtual std::int32_t is_resource_enabled(std::uint32_t id, std::uint32_t host, const char* renderMode,
                                             bool& enabled) const = 0;
    virtual std::int32_t set_resource_enabled(std::uint32_t id, std::uint32_t host, const char* renderMode,
                                              bool enabled) = 0;
    /// What a canvas of that name is (a new reference), null for a name
    /// renders do not know (see Render.h).
    virtual const ICanvas_parameters* get_canvas_parameters(const char* canvasName) const = 0;
};

} // namespace rsdk
