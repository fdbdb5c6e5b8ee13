/*
 * Passes the bridge URL, security token and client text between callers and the SDK's bridge
 * client. The client is looked up again for each operation, so nothing is cached and a client that
 * is missing now may be found on a later call. Getters go through one shared read(), while setters
 * check the SDK's result and log the outcome.
 */
#include "iray/runtime/BridgeMgr.h"

#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "platform/rsdk/Remote.h"

#include <QPointer>

namespace Ptv::IRay {

class BridgeMgr::Data
{
public:
    explicit Data(Context* context) : context(context) {}

    rsdk::Handle<rsdk::IBridge_client> bridgeClient() const { return apiComponent<rsdk::IBridge_client>(context); }
    std::string read(const char* (rsdk::IBridge_client::*getter)() const) const
    {
        // The handle keeps the client referenced until the text has been copied into the returned
        // string. A missing client and a null text both end as an empty string, so callers can't
        // tell them apart.
        const auto client = bridgeClient();
        const char* text = client ? (client.get()->*getter)() : nullptr;
        return text ? text : "";
    }
    void log(const std::string& text, int level) const
    {
        if (context && context->getLogMgr())
            context->getLogMgr()->log(text.c_str(), nullptr, level);
    }

    // Becomes null by itself when the context is destroyed; log() then drops its line and
    // getContext() answers null.
    QPointer<Context> context;
};

BridgeMgr::BridgeMgr(Context* context) : m_data(new Data(context))
{
}

BridgeMgr::~BridgeMgr()
{
    delete m_data;
}

std::string BridgeMgr::getApplicationURL() const
{
    return m_data->read(&rsdk::IBridge_client::get_application_url);
}

std::string BridgeMgr::getSecurityToken() const
{
    return m_data->read(&rsdk::IBridge_client::get_security_token);
}

std::string BridgeMgr::getBridgeClientText() const
{
    return m_data->read(&rsdk::IBridge_client::get_client_info);
}

bool BridgeMgr::setApplicationURL(const std::string& url)
{
    const auto client = m_data->bridgeClient();
    if (!client)
        return false;
    if (client->set_application_url(url.c_str()) != 0) {
        m_data->log("Fail to set the application URL '" + url + "'", 1);
        return false;
    }
    m_data->log("Application URL set to '" + getApplicationURL() + "'", 0);
    return true;
}

bool BridgeMgr::setSecurityToken(const std::string& token)
{
    const auto client = m_data->bridgeClient();
    if (!client)
        return false;
    if (client->set_security_token(token.c_str()) != 0) {
        m_data->log("Fail to set the security token", 1);
        return false;
    }
    m_data->log("Security token set", 0);
    return true;
}

Context* BridgeMgr::getContext() const
{
    return m_data->context;
}

} // namespace Ptv::IRay
