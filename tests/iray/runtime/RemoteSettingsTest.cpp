/*
 * Checks the settings and callback objects of remote rendering: the mappings between numbers and
 * names, the defaults of an unconfigured connection, the bridge URL built from an address and a
 * server kind, and the session and bandwidth callbacks. The mapping and address tests are tables
 * run through one loop, so a new case is a new row. The callback test calls the objects by hand
 * and in sequence, so each check depends on the calls made before it.
 */
#include "iray/runtime/BandwithCallback.h"
#include "iray/runtime/RemoteConnection.h"
#include "iray/runtime/SessionConnectionListener.h"
#include "platform/rsdk/Remote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::IRay;

namespace {

TEST(RemoteSettingsTest, NamesAndParsing)
{
    struct Case
    {
        std::string (*name)(std::int32_t);
        std::int32_t value;
        std::string text;
    };
    // Numbers without an entry still get a name: kind 5 gives "vca", format 9 gives "h264" and
    // mode -1 gives "streaming".
    const std::vector<Case> names = {{serverKindName, 0, "iray_server"}, {serverKindName, 1, "vca"},
                                     {serverKindName, 5, "vca"},         {videoFormatName, 3, "jpg"},
                                     {videoFormatName, 9, "h264"},       {videoModeName, 2, "batch"},
                                     {videoModeName, -1, "streaming"}};
    for (const Case& c : names)
        EXPECT_EQ(c.name(c.value), c.text) << c.value;

    struct Parse
    {
        std::int32_t (*parse)(const std::string&);
        std::string text;
        std::int32_t value;
    };
    // Matching is exact in case and blanks. Text that matches nothing gives a number of its own
    // instead of an error: 2 for "VCA", 4 for "H264", 3 for "batch " and for empty text.
    const std::vector<Parse> parses = {{serverKindFromName, "vca", 1},       {serverKindFromName, "VCA", 2},
                                       {videoFormatFromName, "lossless", 1}, {videoFormatFromName, "H264", 4},
                                       {videoModeFromName, "batch", 2},      {videoModeFromName, "batch ", 3},
                                       {videoModeFromName, "", 3}};
    for (const Parse& p : parses)
        EXPECT_EQ(p.parse(p.text), p.value) << p.text;

    const RemoteConnection connection;
    EXPECT_EQ(videoModeName(connection.getVideoMode()), "streaming");
    EXPECT_EQ(videoFormatName(connection.getVideoFormat()), "h264");
    EXPECT_EQ(connection.getVideoMaxLag(), 3);
    EXPECT_EQ(connection.getVideoBitrate(), 5000000);
    EXPECT_EQ(connection.getVideoFramerate(), 15);
    EXPECT_TRUE(connection.releaseClusterOnExit());
    EXPECT_TRUE(connection.disconnectOnExit());
}

TEST(RemoteSettingsTest, BridgeAddresses)
{
    struct Case
    {
        std::string address;
        std::int32_t kind;
        std::string url;
    };
    // The kind decides the scheme and the default port: 1 gives wss and 443, 0 gives ws and 9090.
    // A scheme in the address is replaced, while a port in it is kept. In the last row the text
    // after the second colon is no port, so 443 is used.
    const std::vector<Case> cases = {{"", 0, ""},
                                     {"", 1, ""},
                                     {"node7", 1, "wss://node7:443"},
                                     {"node7", 0, "ws://node7:9090"},
                                     {"wss://node7:8080", 0, "ws://node7:8080"},
                                     {"node7:8080", 1, "wss://node7:8080"},
                                     {"ws://node7://x", 1, "wss://node7:443"}};
    for (const Case& c : cases)
        EXPECT_EQ(buildBridgeAddress(c.address, c.kind), c.url) << c.address << " " << c.kind;
}

TEST(RemoteSettingsTest, CallbackObjects)
{
    rsdk::Handle<SessionConnectionListener> listener(new SessionConnectionListener);
    listener->session_state_callback(2);
    EXPECT_FALSE(listener->isConnected());
    EXPECT_FALSE(listener->isFinished());
    // States add up: 3 marks the session finished without clearing the connected flag that 1 set.
    listener->session_state_callback(1);
    listener->session_state_callback(3);
    EXPECT_TRUE(listener->isConnected());
    EXPECT_TRUE(listener->isFinished());
    // Queries answer the callback interface and the root one.
    EXPECT_NE(rsdk::Handle<rsdk::IInterface>(listener->get_interface(rsdk::Iid::ClientSessionStateCallback)).get(),
              nullptr);
    EXPECT_NE(rsdk::Handle<rsdk::IInterface>(listener->get_interface(rsdk::Iid::Interface)).get(), nullptr);
    EXPECT_EQ(listener->get_interface(rsdk::Iid::BridgeClient), nullptr);

    rsdk::Handle<BandwithCallback> bandwidth(new BandwithCallback);
    bandwidth->arm();
    EXPECT_TRUE(bandwidth->isMeasuring());
    bandwidth->progress_callback(500, 1000);
    EXPECT_TRUE(bandwidth->isMeasuring());
    // 1000 bytes in half a second are 1000 * 8 / 0.5 = 16000 bits per second.
    bandwidth->result_callback(1000, 0.5);
    EXPECT_FALSE(bandwidth->isMeasuring());
    EXPECT_EQ(bandwidth->bitsPerSecond(), 16000u);
    // A duration of zero gives a rate of 0 instead of a division by zero.
    bandwidth->result_callback(1000, 0.0);
    EXPECT_EQ(bandwidth->bitsPerSecond(), 0u);
    bandwidth->arm();
    // An error ends the measurement just as a result does.
    bandwidth->error_callback(7);
    EXPECT_FALSE(bandwidth->isMeasuring());
    EXPECT_EQ(bandwidth->getErrorCode(), 7);
}

} // namespace
