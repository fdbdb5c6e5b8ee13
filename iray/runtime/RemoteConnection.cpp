/*
 * Translates the connection's numeric settings to and from their text names and builds the bridge
 * server's URL. Each name table is indexed by the enumeration value, and `valueOfName` searches
 * the same table for the way back. An unknown name gives the table's size, which equals the
 * matching `No...` value of the enumeration.
 */
#include "iray/runtime/RemoteConnection.h"

#include "iray/types/MDLText.h"

#include <array>

namespace Ptv::IRay {

namespace {

/// The value of the first text equal to the name; the count when none is.
template<std::size_t N>
std::int32_t valueOfName(const std::array<const char*, N>& names, const std::string& name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i])
            return static_cast<std::int32_t>(i);
    }
    return static_cast<std::int32_t>(N);
}

// The order and length of these tables must follow the enumerations in the header: a fifth video
// format would move the "unknown" answer from 4 to 5.
const std::array<const char*, 2> serverKinds = {"iray_server", "vca"};
const std::array<const char*, 4> videoFormats = {"h264", "lossless", "png", "jpg"};
const std::array<const char*, 3> videoModes = {"streaming", "synchronous", "batch"};

} // namespace

std::string serverKindName(std::int32_t kind)
{
    return kind == 0 ? serverKinds[0] : serverKinds[1];
}

std::int32_t serverKindFromName(const std::string& name)
{
    return valueOfName(serverKinds, name);
}

std::string videoFormatName(std::int32_t format)
{
    return format >= 0 && format < 4 ? videoFormats[static_cast<std::size_t>(format)] : videoFormats[0];
}

std::int32_t videoFormatFromName(const std::string& name)
{
    return valueOfName(videoFormats, name);
}

std::string videoModeName(std::int32_t mode)
{
    return mode >= 0 && mode < 3 ? videoModes[static_cast<std::size_t>(mode)] : videoModes[0];
}

std::int32_t videoModeFromName(const std::string& name)
{
    return valueOfName(videoModes, name);
}

std::string buildBridgeAddress(const std::string& address, std::int32_t serverKind)
{
    if (address.empty())
        return {};
    std::string remainder = address;
    const std::size_t scheme = address.find("://");
    if (scheme != std::string::npos) {
        remainder = address.substr(scheme + 3);
        const std::size_t further = remainder.find("://");
        if (further != std::string::npos)
            remainder = remainder.substr(0, further);
    }
    const std::vector<std::string> parts = splitString(remainder, ':');
    std::string host = remainder;
    std::string port = serverKind == 1 ? "443" : "9090";
    if (parts.size() >= 2) {
        host = parts[0];
        port = parts[1];
    }
    return std::string(serverKind == 1 ? "wss" : "ws") + "://" + host + ":" + port;
}

} // namespace Ptv::IRay
