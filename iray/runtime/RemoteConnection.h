#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

/// The settings of one remote-rendering connection: the bridge server's
/// kind, address and session token, the video stream, what the cluster
/// manager does at its end, and the network proxy. The token and the
/// passwords are kept in memory only.
class RemoteConnection
{
public:
    using SPtr = std::shared_ptr<RemoteConnection>;

    enum ServerKind : std::int32_t { IrayServer = 0, Vca = 1, NoServerKind = 2 };
    enum VideoFormat : std::int32_t { H264 = 0, Lossless = 1, Png = 2, Jpg = 3, NoVideoFormat = 4 };
    enum VideoMode : std::int32_t { Streaming = 0, Synchronous = 1, BatchVideo = 2, NoVideoMode = 3 };

    std::int32_t getServerKind() const { return m_serverKind; }
    void setServerKind(std::int32_t kind) { m_serverKind = kind; }
    const std::string& getBridgeAddress() const { return m_bridgeAddress; }
    void setBridgeAddress(const std::string& address) { m_bridgeAddress = address; }
    const std::string& getSecurityToken() const { return m_securityToken; }
    void setSecurityToken(const std::string& token) { m_securityToken = token; }
    std::int32_t getVideoMode() const { return m_videoMode; }
    void setVideoMode(std::int32_t mode) { m_videoMode = mode; }
    std::int32_t getVideoFormat() const { return m_videoFormat; }
    void setVideoFormat(std::int32_t format) { m_videoFormat = format; }
    std::int32_t getVideoMaxLag() const { return m_videoMaxLag; }
    void setVideoMaxLag(std::int32_t lag) { m_videoMaxLag = lag; }
    std::int32_t getVideoBitrate() const { return m_videoBitrate; }
    void setVideoBitrate(std::int32_t bitrate) { m_videoBitrate = bitrate; }
    std::int32_t getVideoFramerate() const { return m_videoFramerate; }
    void setVideoFramerate(std::int32_t framerate) { m_videoFramerate = framerate; }
    bool releaseClusterOnExit() const { return m_releaseClusterOnExit; }
    void setReleaseClusterOnExit(bool release) { m_releaseClusterOnExit = release; }
    bool disconnectOnExit() const { return m_disconnectOnExit; }
    void setDisconnectOnExit(bool disconnect) { m_disconnectOnExit = disconnect; }
    const std::string& getProxyAddress() const { return m_proxyAddress; }
    void setProxyAddress(const std::string& address) { m_proxyAddress = address; }
    const std::string& getProxyUserName() const { return m_proxyUserName; }
    void setProxyUserName(const std::string& user) { m_proxyUserName = user; }
    const std::string& getProxyPassword() const { return m_proxyPassword; }
    void setProxyPassword(const std::string& password) { m_proxyPassword = password; }

private:
    std::int32_t m_serverKind = IrayServer;
    std::string m_bridgeAddress;
    std::string m_securityToken;
    std::int32_t m_videoMode = Streaming;
    std::int32_t m_videoFormat = H264;
    std::int32_t m_videoMaxLag = 3;
    std::int32_t m_videoBitrate = 5000000;
    std::int32_t m_videoFramerate = 15;
    bool m_releaseClusterOnExit = true;
    bool m_disconnectOnExit = true;
    std::string m_proxyAddress;
    std::string m_proxyUserName;
    std::string m_proxyPassword;
};

/// "iray_server" for 0, "vca" for any other kind.
std::string serverKindName(std::int32_t kind);
/// 0 "iray_server", 1 "vca", 2 for any other text (exact comparison).
std::int32_t serverKindFromName(const std::string& name);
/// "h264", "lossless", "png", "jpg"; "h264" outside 0 to 3.
std::string videoFormatName(std::int32_t format);
/// 0 to 3, 4 for any other text.
std::int32_t videoFormatFromName(const std::string& name);
/// "streaming", "synchronous", "batch"; "streaming" outside 0 to 2.
std::string videoModeName(std::int32_t mode);
/// 0 to 2, 3 for any other text.
std::int32_t videoModeFromName(const std::string& name);
/// The URL of a bridge server: scheme ("wss" for server kind 1, "ws"
/// otherwise; a scheme written in the address never survives), "://",
/// host and port (the port of the address, else 443 for kind 1 and 9090
/// otherwise); empty for an empty address.
std::string buildBridgeAddress(const std::string& address, std::int32_t serverKind);

} // namespace Ptv::IRay
