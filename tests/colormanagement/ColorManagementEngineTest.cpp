// The non-virtual members of the colour management engine over a small
// engine written for the tests.
#include <gtest/gtest.h>

#include "ColorTestSupport.h"
#include "colormanagement/ColorManagementEngine.h"
#include "colormanagement/DisplayTransform.h"
#include "colormanagement/MessageSink.h"
#include "colormanagement/ThumbnailTransform.h"

using namespace Ptv::ColorManagement;
using namespace ColorTests;

namespace {

// Keeps the messages in call order, each as its level, a colon and the text, so one vector
// comparison checks level, wording, order and count together.
class RecordingSink : public MessageSink
{
public:
    void debug(const std::string& text) override { messages.push_back("debug:" + text); }
    void info(const std::string& text) override { messages.push_back("info:" + text); }
    void warning(const std::string& text) override { messages.push_back("warning:" + text); }
    void error(const std::string& text) override { messages.push_back("error:" + text); }
    std::vector<std::string> messages;
};

// Answers the engine's virtual functions from fixed lists and logs each transform request. The
// creating functions all hand out the same m_halving pointer, so a test tells them apart by the
// text in requests, and tells them from a refusal by comparing with the shared no-op.
class TestEngine : public ColorManagementEngine
{
public:
    explicit TestEngine(std::shared_ptr<MessageSink> sink, bool icc)
        : ColorManagementEngine(std::move(sink)), m_icc(icc)
    {
    }

    const std::string& getName() const override { return m_name; }
    const std::vector<std::string>& getColorSpaces() const override { return m_spaces; }
    // Index 1 makes ACEScg the default. It differs from the pass-through index 0, so a mix-up of
    // the two would show.
    int getDefaultColorSpaceIndex() const override { return 1; }
    std::string getColorSpaceFamily(const std::string&) const override { return "family"; }
    std::string getColorSpaceDescription(const std::string& name) const override { return name; }
    const std::string& getICCTargetColorSpace() const override { return m_spaces[2]; }
    int getPassThroughColorSpaceIndex() const override { return 0; }
    const std::vector<std::string>& getDisplays() const override { return m_displays; }
    int getDefaultDisplayIndex() const override { return 1; }
    const std::vector<std::string>& getViews(const std::string&) const override { return m_views; }
    int getDefaultViewIndex(const std::string&) const override { return 0; }
    const std::vector<std::string>& getLooks() const override { return m_views; }
    bool supportsICCProfiles() const override { return m_icc; }
    bool canCreateICCProfiles() const override { return false; }
    bool hasWorkingSpaceTransform() const override { return false; }

    // Logs before returning, so an empty log proves that the base class answered without asking
    // for a transform.
    ColorSpaceTransformCPtr createTransform(const std::string& source, const std::string& destination) const override
    {
        requests.push_back(source + ">" + destination);
        return m_halving;
    }
    // Only the size and the destination are logged; 8 bytes towards sRGB give "icc8>sRGB".
    ColorSpaceTransformCPtr createICCTransform(const std::uint8_t*, unsigned size,
                                               const std::string& destination) const override
    {
        requests.push_back("icc" + std::to_string(size) + ">" + destination);
        return m_halving;
    }
    ColorSpaceTransformCPtr createDisplayColorSpaceTransform(const std::string& display,
                                                             const std::string& view) const override
    {
        requests.push_back("display " + display + "/" + view);
        return m_halving;
    }
    // Looks at the size alone: 8 passes and 3 fails. A null pointer would pass here, so its
    // refusal in the tests has to come from the base class.
    bool checkICCProfile(const std::uint8_t*, unsigned size) const override { return size > 4; }
    std::string describeICCProfile(const std::uint8_t*, unsigned) const override { return "a profile"; }
    // Appends instead of replacing, so a result of exactly {42} shows that the vector was emptied
    // before this call.
    bool writeICCProfile(const std::string&, std::vector<std::uint8_t>& profile) const override
    {
        profile.push_back(42);
        return true;
    }

    // Mutable because the creating functions that write to it are const.
    mutable std::vector<std::string> requests;
    int initialisations = 0;

protected:
    void onInitialize() override { ++initialisations; }
    ColorSpaceTransformCPtr doCreateLookTransform(const std::string&, const std::string&) const override
    {
        return getSharedNoOpTransform();
    }
    std::string doGetColorSpaceAlias(const std::string& name, const std::string&) const override { return name; }
    bool doIsSameColorSpace(const std::string& a, const std::string& b) const override { return a == b; }
    ColorSpaceTransformCPtr doCreateFileTransform(const std::string&, const std::string&, bool) const override
    {
        return getSharedNoOpTransform();
    }
    // Returns a real transform although hasWorkingSpaceTransform answers false, so the null
    // expected in NamesAndDefaults shows that this result is not handed out.
    ColorSpaceTransformCPtr doCreateWorkingSpaceTransform() const override { return m_halving; }

private:
    bool m_icc;
    std::string m_name = "test";
    std::vector<std::string> m_spaces = {"raw", "ACEScg", "sRGB"};
    std::vector<std::string> m_displays = {"projector", "monitor"};
    std::vector<std::string> m_views = {"film", "plain"};
    // Halves all four floats of each pixel in the first row and ignores height and stride. It has
    // a visible effect, so a display transform built on it must not report itself as identity.
    ColorSpaceTransformCPtr m_halving = std::make_shared<FunctionTransform>(
        [](std::uint32_t width, std::uint32_t, std::int64_t, float* p) {
            for (std::uint32_t i = 0; i < width * 4; ++i)
                p[i] *= 0.5f;
        });
};

} // namespace

TEST(ColorManagementEngineTest, NamesAndDefaults)
{
    auto sink = std::make_shared<RecordingSink>();
    TestEngine engine(sink, true);
    // The list already holds sRGB, but the lookup finds it only once initializeEngine has run.
    EXPECT_FALSE(engine.hasColorSpace("sRGB")); // before initialisation
    // This special name depends on ICC support and not on initialisation; the engine without
    // support below refuses it even when initialised.
    EXPECT_TRUE(engine.hasColorSpace("[use_embedded_profile]"));
    EXPECT_EQ(engine.getThumbnailTransform(), nullptr);
    engine.initializeEngine();
    EXPECT_EQ(engine.initialisations, 1);
    EXPECT_TRUE(engine.hasColorSpace("sRGB"));
    // Names are matched with their case.
    EXPECT_FALSE(engine.hasColorSpace("srgb"));
    EXPECT_EQ(engine.getDefaultColorSpace(), "ACEScg");
    EXPECT_EQ(engine.getPassThroughColorSpace(), "raw");
    EXPECT_EQ(engine.getDefaultDisplay(), "monitor");
    EXPECT_EQ(engine.getDefaultView("monitor"), "film");
    // Default display 1 and default view 0 give monitor/film, and this is the only request logged
    // up to here.
    EXPECT_EQ(engine.requests, (std::vector<std::string>{"display monitor/film"}));
    ASSERT_NE(engine.getThumbnailTransform(), nullptr);
    EXPECT_NE(engine.getThumbnailTransform()->lut(), nullptr);
    EXPECT_EQ(ColorManagementEngine::useEmbeddedProfileName(), "[use_embedded_profile]");
    EXPECT_EQ(engine.getWorkingSpaceTransform(), nullptr);

    TestEngine withoutIcc(nullptr, false);
    withoutIcc.initializeEngine();
    EXPECT_FALSE(withoutIcc.hasColorSpace("[use_embedded_profile]"));
}

TEST(ColorManagementEngineTest, TransformRequests)
{
    TestEngine engine(nullptr, true);
    engine.initializeEngine();
    // Initialisation logs a display request of its own, which would spoil the check for an empty
    // log below.
    engine.requests.clear();
    const auto noOp = getSharedNoOpTransform();
    // Equal names, or the pass-through space raw on either side, give the shared no-op itself, so
    // comparing pointers is enough.
    EXPECT_EQ(engine.createColorSpaceTransform("sRGB", "sRGB"), noOp);
    EXPECT_EQ(engine.createColorSpaceTransform("raw", "sRGB"), noOp);
    EXPECT_EQ(engine.createColorSpaceTransform("sRGB", "raw"), noOp);
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_NE(engine.createColorSpaceTransform("sRGB", "ACEScg"), noOp);
    EXPECT_EQ(engine.requests, (std::vector<std::string>{"sRGB>ACEScg"}));

    const std::uint8_t profile[8] = {};
    // A null pointer or a size of zero gives the no-op even though this engine supports ICC
    // profiles.
    EXPECT_EQ(engine.createEmbeddedProfileTransform(nullptr, 10), noOp);
    EXPECT_EQ(engine.createEmbeddedProfileTransform(profile, 0), noOp);
    engine.createEmbeddedProfileTransform(profile, 8);
    engine.createEmbeddedProfileToTargetTransform(profile, 8);
    // The later call went to the ICC target space, entry 2 of the list; the one before it went to
    // the default space, entry 1.
    EXPECT_EQ(engine.requests.back(), "icc8>sRGB");
    EXPECT_EQ(engine.requests[engine.requests.size() - 2], "icc8>ACEScg");
    EXPECT_TRUE(engine.isValidICCProfile(profile, 8));
    EXPECT_FALSE(engine.isValidICCProfile(profile, 3));
    EXPECT_FALSE(engine.isValidICCProfile(nullptr, 8));
    EXPECT_EQ(engine.getICCProfileDescription(profile, 8), "a profile");
    // The test engine describes any input as "a profile", so the different answer for size 0 comes
    // from the base class.
    EXPECT_EQ(engine.getICCProfileDescription(profile, 0), "");

    const auto display = engine.createDisplayTransform("monitor", "plain");
    EXPECT_EQ(engine.requests.back(), "display monitor/plain");
    EXPECT_FALSE(display->isIdentity());
    EXPECT_EQ(display->getChannelView(), ChannelView::RGBA);

    TestEngine withoutIcc(nullptr, false);
    withoutIcc.initializeEngine();
    // The same 8 bytes were accepted above; here missing ICC support alone turns them down.
    EXPECT_EQ(withoutIcc.createEmbeddedProfileTransform(profile, 8), noOp);
    EXPECT_FALSE(withoutIcc.isValidICCProfile(profile, 8));
}

TEST(ColorManagementEngineTest, IccProfilesOnlyWithSupport)
{
    auto sink = std::make_shared<RecordingSink>();
    TestEngine without(sink, false);
    std::vector<std::uint8_t> profile = {1, 2, 3};
    EXPECT_FALSE(without.getICCProfile("sRGB", profile));
    // A refused call leaves the caller's vector as it was.
    EXPECT_EQ(profile, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(sink->messages,
              (std::vector<std::string>{"warning:Color Management Engine does not support ICC profiles"}));

    // This engine is never initialised and says it cannot create ICC profiles, yet the call
    // succeeds: support for ICC profiles is what decides.
    TestEngine with(sink, true);
    EXPECT_TRUE(with.getICCProfile("sRGB", profile));
    EXPECT_EQ(profile, (std::vector<std::uint8_t>{42}));

    TestEngine silent(nullptr, false);
    EXPECT_FALSE(silent.getICCProfile("sRGB", profile)); // no sink, no crash
}
