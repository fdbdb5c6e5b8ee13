/*
 * Checks how the bridge manager passes an application URL and a security token to the SDK, what it
 * reports back, and what it logs. Failures are provoked by scripting the result of the SDK call
 * behind a setter.
 */
#include "../RendererTestSupport.h"

#include "iray/runtime/BridgeMgr.h"

#include <string>

using namespace Ptv::IRay;

namespace {

class BridgeMgrTest : public RendererTest::RendererFixture
{
protected:
    // The lock ends with the return; the reference stays good because the context holds the
    // manager until it is stopped.
    BridgeMgr& bridge() const { return *context().getBridgeMgr().lock(); }
};

TEST_F(BridgeMgrTest, SettingsAndTheirLogLines)
{
    EXPECT_EQ(bridge().getApplicationURL(), "");
    EXPECT_EQ(bridge().getBridgeClientText(), "rsdk bridge client 1.0");
    m_sink->clear();
    // The URL logged is the one the SDK reports afterwards.
    ASSERT_TRUE(bridge().setApplicationURL("wss://node7:443/bridge//"));
    EXPECT_EQ(bridge().getApplicationURL(), "wss://node7:443/bridge");
    EXPECT_TRUE(m_sink->contains("Application URL set to 'wss://node7:443/bridge'", 0));

    // The scripted code is used up by the next call. After the refusal the earlier URL must still
    // be reported.
    control()->script_result("IBridge_client::set_application_url", 5);
    EXPECT_FALSE(bridge().setApplicationURL("ws://other"));
    EXPECT_TRUE(m_sink->contains("Fail to set the application URL 'ws://other'", 1));
    EXPECT_EQ(bridge().getApplicationURL(), "wss://node7:443/bridge");

    ASSERT_TRUE(bridge().setSecurityToken("secret-1"));
    EXPECT_EQ(bridge().getSecurityToken(), "secret-1");
    control()->script_result("IBridge_client::set_security_token", 3);
    EXPECT_FALSE(bridge().setSecurityToken("secret-2"));
    EXPECT_TRUE(m_sink->contains("Fail to set the security token", 1));
    // Both tokens contain this word, so one search covers the accepted and the refused one.
    for (const std::string& text : m_sink->texts())
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

} // namespace
