// Test doubles of the image resolver tests: a colour-management engine and
// its provider, a codec whose files carry an ICC profile and that can be
// told to fail, an archive whose entries carry full-frame properties, and
// helpers that write small image files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "colormanagement/ColorManagementEngine.h"
#include "image/surfaces/Surface.h"
#include "mvxdatacontrol/resources/IColorManagementEngineProvider.h"

namespace ResolverTest {

/// Registers the FreeImage codecs and the test codec in the process-wide
/// codec manager (once).
void registerResolverCodecs();

/// PNG bytes of an image of one colour.
QByteArray pngOfColor(const QColor& color, int width = 4, int height = 3);
/// PNG bytes of the image.
QByteArray pngOf(const QImage& image);
/// Raw surface file bytes of the surface.
QByteArray rawSurfaceBytes(const std::shared_ptr<Ptv::Surfaces::Surface>& surface);
/// A surface of the size and format whose every pixel is the colour.
std::shared_ptr<Ptv::Surfaces::Surface> filledSurface(std::uint32_t width, std::uint32_t height,
                                                      Ptv::Surfaces::SurfaceFormat format, float r, float g,
                                                      float b, float a);
/// The pixel as four floats (red, green, blue, alpha, whatever the layout).
std::vector<float> pixelOf(const Ptv::Surfaces::Surface& surface, std::uint32_t x, std::uint32_t y);

/// Files of the test codec ("resolvertest"): "RTC1", a profile length byte,
/// the profile bytes; they decode to a 2 by 2 mid-grey RGBA8 image.
QByteArray testCodecFile(const QByteArray& profile);
/// When set, the test codec fails to write.
extern bool testCodecFailsToWrite;
/// How many times the test codec was asked to decode.
extern int testCodecReads;

/// An engine whose "sRGB" converts to its default "linear" by halving the
/// colour channels (so does every ICC profile); "raw" passes through.
class ResolverTestEngine : public Ptv::ColorManagement::ColorManagementEngine
{
public:
    ResolverTestEngine(bool icc, bool highPrecision);

    const std::string& getName() const override { return m_name; }
    const std::vector<std::string>& getColorSpaces() const override { return m_spaces; }
    int getDefaultColorSpaceIndex() const override { return 2; }
    std::string getColorSpaceFamily(const std::string&) const override { return "family"; }
    std::string getColorSpaceDescription(const std::string& name) const override { return name; }
    const std::string& getICCTargetColorSpace() const override { return m_spaces[2]; }
    int getPassThroughColorSpaceIndex() const override { return 0; }
    const std::vector<std::string>& getDisplays() const override { return m_views; }
    int getDefaultDisplayIndex() const override { return 0; }
    const std::vector<std::string>& getViews(const std::string&) const override { return m_views; }
    int getDefaultViewIndex(const std::string&) const override { return 0; }
    const std::vector<std::string>& getLooks() const override { return m_views; }
    bool supportsICCProfiles() const override { return m_icc; }
    bool canCreateICCProfiles() const override { return false; }
    bool hasWorkingSpaceTransform() const override { return false; }
    Ptv::ColorManagement::ColorSpaceTransformCPtr createTransform(const std::string& source,
                                                                  const std::string& destination) const override;
    Ptv::ColorManagement::ColorSpaceTransformCPtr createICCTransform(const std::uint8_t* profile, unsigned size,
                                                                     const std::string& destination) const override;
    Ptv::ColorManagement::ColorSpaceTransformCPtr
    createDisplayColorSpaceTransform(const std::string& display, const std::string& view) const override;
    bool checkICCProfile(const std::uint8_t*, unsigned size) const override { return size > 4; }
    std::string describeICCProfile(const std::uint8_t*, unsigned size) const override
    {
        return "Test profile of " + std::to_string(size) + " bytes";
    }
    bool writeICCProfile(const std::string&, std::vector<std::uint8_t>&) const override { return false; }

    mutable std::vector<std::string> requests;

protected:
    void onInitialize() override {}
    Ptv::ColorManagement::ColorSpaceTransformCPtr doCreateLookTransform(const std::string&,
                                                                        const std::string&) const override;
    std::string doGetColorSpaceAlias(const std::string& name, const std::string&) const override { return name; }
    bool doIsSameColorSpace(const std::string& a, const std::string& b) const override { return a == b; }
    Ptv::ColorManagement::ColorSpaceTransformCPtr doCreateFileTransform(const std::string&, const std::string&,
                                                                        bool) const override;
    Ptv::ColorManagement::ColorSpaceTransformCPtr doCreateWorkingSpaceTransform() const override;

private:
    bool m_icc;
    std::string m_name = "resolver test";
    std::vector<std::string> m_spaces = {"raw", "sRGB", "linear"};
    std::vector<std::string> m_views = {"plain"};
    Ptv::ColorManagement::ColorSpaceTransformCPtr m_halving;
};

/// A component that offers a test engine.
class ResolverTestProvider : public QObject, public Ptv::MVXDataControl::IColorManagementEngineProvider
{
public:
    explicit ResolverTestProvider(std::shared_ptr<ResolverTestEngine> engine)
        : m_engine(std::move(engine))
    {
    }
    std::shared_ptr<Ptv::ColorManagement::ColorManagementEngine> getColorManagementEngine() const override
    {
        return m_engine;
    }

private:
    std::shared_ptr<ResolverTestEngine> m_engine;
};

/// Serves "frametest://" URLs from memory: entries with their bytes and
/// property maps. Registered once; `setEntry` replaces an entry.
class FrameTestArchive
{
public:
    static void registerOnce();
    static void setEntry(const QString& name, const QByteArray& bytes, const QVariantMap& properties);
    /// The URL of an entry.
    static QString url(const QString& name);
};

} // namespace ResolverTest
