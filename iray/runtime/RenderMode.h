#pragma once

// Render and scheduler modes and their names as the SDK knows them.

#include <cstdint>
#include <list>
#include <string>

namespace Ptv::IRay {

enum RenderMode : std::int32_t {
    Ogl = 0,
    Irt = 1,
    Iray = 2,
    Blend = 3,
    IrtCloud = 4,
    IrayCloud = 5,
    NitroCloud = 6,
    NoRenderMode = 7
};

enum SchedulerMode : std::int32_t { Batch = 0, Interactive = 1, NoSchedulerMode = 2 };

/// "ogl", "irt", "iray", "blend", "irt_cloud", "iray_cloud", "nitro_cloud";
/// "ogl" for any other value.
const char* getRenderModeName(std::int32_t mode);
/// True for 4, 5 and 6.
bool isCloudRenderMode(std::int32_t mode);
/// 1 for 4, 2 for 5 and 6, the mode itself otherwise.
std::int32_t getLocalRenderMode(std::int32_t mode);
/// {4} for 1, {5, 6} for 2, none otherwise.
std::list<std::int32_t> getCloudRenderModes(std::int32_t mode);
/// "interactive" for 1, "batch" otherwise.
const char* getSchedulerModeName(std::int32_t mode);
/// 0 for "batch", 1 for "interactive", 2 otherwise (exact comparison).
std::int32_t getSchedulerModeFromName(const std::string& name);

} // namespace Ptv::IRay
