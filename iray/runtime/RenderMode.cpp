/*
 * Maps render and scheduler modes to names and pairs each local render mode with its cloud
 * counterparts, by plain switches without state.
 */
#include "iray/runtime/RenderMode.h"


namespace Ptv::IRay {

const char* getRenderModeName(std::int32_t mode)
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

bool isCloudRenderMode(std::int32_t mode)
{
    return mode == IrtCloud || mode == IrayCloud || mode == NitroCloud;
}

// Not an exact inverse of `getCloudRenderModes`: 5 and 6 both lead to 2, so the way back from 2
// offers both.
std::int32_t getLocalRenderMode(std::int32_t mode)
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

std::list<std::int32_t> getCloudRenderModes(std::int32_t mode)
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

const char* getSchedulerModeName(std::int32_t mode)
{
    // `NoSchedulerMode` also reads "batch", so a trip through the name turns 2 into 0.
    return mode == Interactive ? "interactive" : "batch";
}

std::int32_t getSchedulerModeFromName(const std::string& name)
{
    if (name == "batch")
        return Batch;
    if (name == "interactive")
        return Interactive;
    return NoSchedulerMode;
}

} // namespace Ptv::IRay
