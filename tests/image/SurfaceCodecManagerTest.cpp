/*
 * Checks how the codec registry merges its factories' format lists and picks the factory that
 * makes a codec. Stub factories with fixed answers are registered behind the raw factory that a
 * new registry starts with, and their counters show which of them a request reached. Registration
 * order carries the results: it sets the order of the merged lists and who is asked first.
 */
#include <QBuffer>

#include <gtest/gtest.h>

#include "image/codec/RawSurfaceCodecFactory.h"
#include "image/codec/SurfaceCodecManager.h"

using namespace Ptv::Image::Codec;

namespace {

// The pair that the raw factory contributes. Entries are told apart by both strings, so
// {"surface", "Other"} is a different entry and not a duplicate of this one.
const QPair<QString, QString> RawPair{"surface", "Raw surface"};

/// A factory answering for one format text with fixed pairs; counts the
/// questions it was asked.
class StubFactory : public SurfaceCodecFactory
{
public:
    // With nullCodec set, the factory still claims its format in capabilities() but create() hands
    // back a null pointer.
    StubFactory(QByteArray format, FormatList readable, FormatList writable, bool nullCodec = false)
        : m_format(std::move(format)), m_readable(std::move(readable)), m_writable(std::move(writable)),
          m_nullCodec(nullCodec)
    {
    }

    // The device is ignored, so the tests can pass a buffer that was never opened; only an exact
    // match of the format text counts.
    int capabilities(QIODevice*, const QByteArray& format) override
    {
        ++asked;
        return format == m_format ? CanRead | CanWrite : 0;
    }
    SurfaceCodec::SPtr create(QIODevice*, const QByteArray&) override
    {
        ++created;
        if (m_nullCodec)
            return {};
        return SurfaceCodec::SPtr(new NullCodec());
    }
    FormatList readableFormats() override { return m_readable; }
    FormatList writableFormats() override { return m_writable; }
    QByteArray formatForSuffix(const QByteArray& suffix) override
    {
        return suffix == m_format ? m_format : QByteArray();
    }

    int asked = 0;
    int created = 0;

private:
    // Every read and write fails; the tests only look at whether a codec was handed out.
    class NullCodec : public SurfaceCodec
    {
    public:
        bool read(std::shared_ptr<Ptv::Surfaces::Surface>&, SurfaceCodecOptions*) override { return false; }
        bool write(const std::shared_ptr<Ptv::Surfaces::Surface>&, SurfaceCodecOptions*) override { return false; }
    };

    QByteArray m_format;
    FormatList m_readable;
    FormatList m_writable;
    bool m_nullCodec;
};

} // namespace

TEST(SurfaceCodecManagerTest, StartsWithTheRawFactory)
{
    SurfaceCodecManager manager;
    EXPECT_EQ(manager.readableFormats(), FormatList{RawPair});
    EXPECT_EQ(manager.writableFormats(), FormatList{RawPair});
    EXPECT_EQ(manager.factories().size(), 1);
    EXPECT_TRUE(manager.formatForSuffix("surface").isEmpty());
    EXPECT_TRUE(manager.suffixesForFormat("surface").isEmpty());
    SurfaceCodecOptions out;
    out.setValue("kept", 1);
    // No option table exists for this format: the call answers false and leaves the target's
    // earlier entry in place.
    EXPECT_FALSE(manager.getOptionValues(out, 1, "png"));
    EXPECT_EQ(out.value("kept"), QVariant(1));

    // The process-wide registry lists the raw pair first whatever was added after it.
    ASSERT_FALSE(SurfaceCodecManager::instance().readableFormats().isEmpty());
    EXPECT_EQ(SurfaceCodecManager::instance().readableFormats().first(), RawPair);
    EXPECT_EQ(SurfaceCodecManager::instance().writableFormats().first(), RawPair);
    EXPECT_EQ(&SurfaceCodecManager::instance(), &SurfaceCodecManager::instance());
}

TEST(SurfaceCodecManagerTest, RegistrationMergesListsInOrder)
{
    SurfaceCodecManager manager;
    int changes = 0;
    QObject::connect(&manager, &SurfaceCodecManager::formatsChanged, [&changes]() { ++changes; });

    auto jpeg = QSharedPointer<StubFactory>::create(
        "jpg", FormatList{{"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"surface", "Other"}}, FormatList{{"jpg", "JPEG"}});
    manager.registerFactory(jpeg);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(manager.readableFormats(),
              (FormatList{RawPair, {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"surface", "Other"}}));
    EXPECT_EQ(manager.writableFormats(), (FormatList{RawPair, {"jpg", "JPEG"}}));

    // Registering the same factory again adds a further entry and signals again (raw + 2 = 3
    // factories), but its pairs are already listed, so the readable list stays at 1 + 3 = 4.
    manager.registerFactory(jpeg);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(manager.factories().size(), 3);
    EXPECT_EQ(manager.readableFormats().size(), 4);
    EXPECT_EQ(manager.formatForSuffix("jpg"), QByteArray("jpg"));
}

TEST(SurfaceCodecManagerTest, CodecChoiceFollowsRegistrationOrder)
{
    SurfaceCodecManager manager;
    auto shadow = QSharedPointer<StubFactory>::create("surface", FormatList{}, FormatList{});
    auto broken = QSharedPointer<StubFactory>::create("png", FormatList{}, FormatList{}, true);
    auto working = QSharedPointer<StubFactory>::create("png", FormatList{}, FormatList{});
    manager.registerFactory(shadow);
    manager.registerFactory(broken);
    manager.registerFactory(working);

    QBuffer buffer;
    // "surface" always reaches the raw factory first.
    EXPECT_TRUE(manager.createReadCodec(&buffer, "surface"));
    EXPECT_EQ(shadow->created, 0);
    // A factory that answers but makes no codec ends the request.
    EXPECT_FALSE(manager.createWriteCodec(&buffer, "png"));
    EXPECT_EQ(broken->created, 1);
    // Zero here covers both requests so far: neither went past the factory that claimed its
    // format. It has to be checked before the "xyz" request, which no factory claims and which may
    // therefore ask this one too.
    EXPECT_EQ(working->asked, 0);
    EXPECT_FALSE(manager.createReadCodec(&buffer, "xyz"));
}
