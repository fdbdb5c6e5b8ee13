#pragma once

#include <string>

namespace Ptv::IRay {

class Context;

/// The context's service over the SDK's bridge client: the application URL
/// of the bridge server and the security token of its sessions. Every
/// operation asks the SDK; the token is never logged.
class BridgeMgr
{
public:
    explicit BridgeMgr(Context* context);
    BridgeMgr(const BridgeMgr&) = delete;
    BridgeMgr& operator=(const BridgeMgr&) = delete;
    virtual ~BridgeMgr();

    /// Empty when the bridge client is missing or gives no text.
    std::string getApplicationURL() const;
    std::string getSecurityToken() const;
    std::string getBridgeClientText() const;
    /// Logs the URL the SDK reports afterwards; false (logged) when refused,
    /// false (silently) without a bridge client.
    bool setApplicationURL(const std::string& url);
    bool setSecurityToken(const std::string& token);

    Context* getContext() const;

private:
    class Data;
    Data* m_data;
};

} // namespace Ptv::IRay
