#include "iray/runtime/RenderMode.h"

#include <cstring>

namespace Ptv::IRay {

const char* renderModeName(std::int32_t mode)
{
    switch (mode) {
    case Irt:
        return "irt";
    case Iray:
        return "iray";
    case Blend:
        return "blend";
    case IrtCloud:
        return "irt_cloud";
    case IrayCloud:
        return "iray_cloud";
    case NitroCloud:
        return "nitro_cloud";
    default:
        return "ogl";
    }
}

bool isRemoteRenderMode(std::int32_t mode)
{
    return mode == IrtCloud || mode == IrayCloud || mode == NitroCloud;
}

std::int32_t localRenderModeOf(std::int32_t mode)
{
    switch (mode) {
    case IrtCloud:
        return Irt;
    case IrayCloud:
    case NitroCloud:
        return Iray;
    default:
        return mode;
    }
}

std::vector<std::int32_t> remoteRenderModesOf(std::int32_t mode)
{
    switch (mode) {
    case Irt:
        return {IrtCloud};
    case Iray:
        return {IrayCloud, NitroCloud};
    default:
        return {};
    }
}

const char* schedulerModeName(std::int32_t mode)
{
    return mode == Interactive ? "interactive" : "batch";
}

std::int32_t schedulerModeFromName(const char* name)
{
    if (name && std::strcmp(name, "batch") == 0)
        return Batch;
    if (name && std::strcmp(name, "interactive") == 0)
        return Interactive;
    return NoSchedulerMode;
}

} // namespace Ptv::IRay
