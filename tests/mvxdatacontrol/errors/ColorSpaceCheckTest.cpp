// The colour-space check of bitmap resources against the engine of the
// registered colour-management provider (the test engine knows "raw",
// "sRGB" and "linear"), and when it is switched on at all.
#include <gtest/gtest.h>

#include "core/Msg.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckColorSpace.h"

#include "ErrorsFixture.h"
#include "../resources/ImageTestDoubles.h"

using Ptv::MVXData::Content::Resource;
using Ptv::MVXDataControl::Errors::isColorManagementEnabled;
using Ptv::MVXDataControl::Errors::resetColorManagementMode;

namespace {

// Key under which the check files its message. A listener keeps one message per key, so looking up
// this key leaves out what other checks report on the same object.
const std::string colorKey = "ResourceErrorProviderCheckColorSpace";

/// The test engine under the legacy configuration's name.
class LegacyTestEngine : public ResolverTest::ResolverTestEngine
{
public:
    // The flags are the same as in the embedded-profile test, so the name is the only thing that
    // sets this engine apart there.
    LegacyTestEngine()
        : ResolverTestEngine(true, true)
    {
    }
    const std::string& getName() const override { return m_legacy; }

private:
    // Held as a member because getName() returns a reference, which must not point at a temporary.
    std::string m_legacy = "legacy";
};

class ColorSpaceCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The mode is decided once and kept for the whole process. It is reset before and after
        // each test so that no decision leaks in from an earlier test or out into a later one.
        resetColorManagementMode();
        package = s.base.addPackage("pkg", s.path(QStringLiteral("pkg.mvx")));
    }
    void TearDown() override { resetColorManagementMode(); }

    // Call this before the first bitmap is added if the check is meant to run; the first bitmap
    // fixes the mode, and a later engine no longer changes it.
    void addEngine(std::shared_ptr<ResolverTest::ResolverTestEngine> engine)
    {
        engines.add(new ResolverTest::ResolverTestProvider(std::move(engine)));
    }

    // The fields are filled while the resource is still outside the package, and only the
    // insertion is an edit with a context. After settle() the check's result can be read at once
    // through on().
    Resource* addResource(const std::string& type, const std::string& colorSpace)
    {
        auto* resource = new Resource();
        // Counts up from the package content, giving r0, r1 and so on; the names stay distinct
        // because these tests remove nothing.
        resource->identifier.setValueNoHistory("r" + std::to_string(package->content.size()));
        resource->type.setValueNoHistory(type);
        resource->colorSpace.setValueNoHistory(colorSpace);
        auto* embedded = new Ptv::MVXData::Content::BinEmbedded();
        resource->source.setNoHistory(embedded);
        s.edit([&](Ptv::Data::ModificationContext& context) {
            package->content.pushBack(context, resource);
            return true;
        });
        s.settle();
        return resource;
    }

    QStringList on(Resource* resource) const
    {
        return ErrorsFixture::textsOf(ErrorsFixture::providerMessage(&resource->colorSpace, colorKey));
    }

    ErrorsFixture::Services s;
    IoTest::Registration engines;
    Ptv::MVXData::Content::Package* package = nullptr;
};

} // namespace

TEST_F(ColorSpaceCheckTest, NamesTheEngineDoesNotKnow)
{
    // The first flag says whether the engine reads embedded profiles. Here it is false, which is
    // why the "[use_embedded_profile]" name is reported below as an unknown one.
    addEngine(std::make_shared<ResolverTest::ResolverTestEngine>(false, true));
    EXPECT_TRUE(isColorManagementEnabled());
    EXPECT_TRUE(on(addResource("bitmap", "sRGB")).isEmpty());
    EXPECT_TRUE(on(addResource("bitmap", "")).isEmpty());
    Resource* unknown = addResource("bitmap", "ACEScg <x>");
    // The name comes from the package, so it is escaped before it goes into the message: "<x>"
    // arrives as "&lt;x&gt;".
    EXPECT_EQ(on(unknown), QStringList{"Color Space not found: ACEScg &lt;x&gt;"});
    // Stops the test on a null message, which the next line would dereference. Type 3 is a
    // warning, not an error (4).
    ASSERT_TRUE(ErrorsFixture::providerMessage(&unknown->colorSpace, colorKey));
    EXPECT_EQ(ErrorsFixture::providerMessage(&unknown->colorSpace, colorKey)->type(), 3);
    EXPECT_EQ(on(addResource("bitmap", "[use_embedded_profile]")),
              QStringList{"Color Space not found: [use_embedded_profile]"})
        << "this engine reads no profiles";
    EXPECT_TRUE(on(addResource("svg", "ACEScg")).isEmpty()) << "only bitmaps are checked";

    // Mended: checked again when the name changes.
    s.edit([&](Ptv::Data::ModificationContext& context) {
        // Set through the context, unlike the setup values, so that the change is seen and the
        // check runs again. "linear" is known to the engine, so the old message has to go.
        unknown->colorSpace.setValue(context, "linear");
        return true;
    });
    EXPECT_TRUE(on(unknown).isEmpty());
}

TEST_F(ColorSpaceCheckTest, EmbeddedProfileWithAnEngineThatReadsThem)
{
    addEngine(std::make_shared<ResolverTest::ResolverTestEngine>(true, true));
    // The same name that failed with the first flag false passes here, so the profile name is
    // judged by the engine's ability and not by its list of names.
    EXPECT_TRUE(on(addResource("bitmap", "[use_embedded_profile]")).isEmpty());
}

TEST_F(ColorSpaceCheckTest, LegacyEngineChecksNothing)
{
    addEngine(std::make_shared<LegacyTestEngine>());
    EXPECT_FALSE(isColorManagementEnabled());
    EXPECT_TRUE(on(addResource("bitmap", "ACEScg")).isEmpty());
}

TEST_F(ColorSpaceCheckTest, ModeIsDecidedOnceForTheProcess)
{
    // No provider when the first bitmap comes: off, even once one comes.
    EXPECT_TRUE(on(addResource("bitmap", "ACEScg")).isEmpty());
    addEngine(std::make_shared<ResolverTest::ResolverTestEngine>(false, true));
    // The first bitmap above already fixed the mode as off, so neither this query nor the next
    // bitmap looks at the engine that has come since.
    EXPECT_FALSE(isColorManagementEnabled());
    EXPECT_TRUE(on(addResource("bitmap", "ACEScg")).isEmpty());
}
