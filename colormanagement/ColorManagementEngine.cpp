/*
 * Implements the shared half of a colour engine: argument checks, defaults and fallbacks live
 * here, while the derived engine supplies the lists, indices and actual transforms through virtual
 * methods. initializeEngine fills the name set and the thumbnail transform that hasColorSpace and
 * getThumbnailTransform read later, so it has to run before them. It calls pure virtual methods,
 * so it cannot run from this class's constructor. Conversions between equal or pass-through
 * spaces, and embedded-profile requests that cannot be met, get a shared no-op transform.
 */
#include "colormanagement/ColorManagementEngine.h"

#include "colormanagement/DisplayTransform.h"
#include "colormanagement/MessageSink.h"
#include "colormanagement/NoOpColorSpaceTransform.h"
#include "colormanagement/ThumbnailTransform.h"

namespace Ptv::ColorManagement {

ColorManagementEngine::ColorManagementEngine(std::shared_ptr<MessageSink> sink)
    : m_messageSink(std::move(sink))
{
}

ColorManagementEngine::~ColorManagementEngine() = default;

bool ColorManagementEngine::isConfigurationFromEnvironment() const
{
    return false;
}

std::string ColorManagementEngine::getConfigurationPath() const
{
    return std::string();
}

const std::string& ColorManagementEngine::useEmbeddedProfileName()
{
    static const std::string name = "[use_embedded_profile]";
    return name;
}

void ColorManagementEngine::initializeEngine()
{
    // The derived engine's hook runs before its lists and defaults are queried, so it may still
    // set them up.
    onInitialize();
    // Names are only added: a second call keeps those of the first even if the engine no longer
    // lists them.
    for (const std::string& name : getColorSpaces())
        m_colorSpaceNames.insert(name);
    const std::string& display = getDefaultDisplay();
    const std::string& view = getDefaultView(display);
    const ColorSpaceTransformCPtr transform = createDisplayColorSpaceTransform(display, view);
    // The pointer is dereferenced here, so an empty answer is first replaced by the no-op.
    m_thumbnailTransform =
        std::make_shared<const ThumbnailTransform>(transform ? *transform : *getSharedNoOpTransform());
}

bool ColorManagementEngine::hasColorSpace(const std::string& name) const
{
    // The reserved name counts as a colour space without having to be in the engine's list, but
    // only with ICC support.
    if (supportsICCProfiles() && name == useEmbeddedProfileName())
        return true;
    return m_colorSpaceNames.count(name) != 0;
}

const std::string& ColorManagementEngine::getDefaultColorSpace() const
{
    // The index is not checked: it must lie inside a non-empty list, and a negative one would turn
    // into a huge std::size_t.
    return getColorSpaces()[std::size_t(getDefaultColorSpaceIndex())];
}

const std::string& ColorManagementEngine::getPassThroughColorSpace() const
{
    return getColorSpaces()[std::size_t(getPassThroughColorSpaceIndex())];
}

const std::string& ColorManagementEngine::getDefaultDisplay() const
{
    return getDisplays()[std::size_t(getDefaultDisplayIndex())];
}

const std::string& ColorManagementEngine::getDefaultView(const std::string& display) const
{
    // The index belongs to this display's own list of views, so both calls take the same display.
    return getViews(display)[std::size_t(getDefaultViewIndex(display))];
}

ColorSpaceTransformCPtr ColorManagementEngine::createColorSpaceTransform(const std::string& source,
                                                                         const std::string& destination) const
{
    // Names are compared as text, so two different names for one space are not caught here.
    if (source == destination)
        return getSharedNoOpTransform();
    const std::string& passThrough = getPassThroughColorSpace();
    // One pass-through side is enough to suppress the conversion, in either direction.
    if (source == passThrough || destination == passThrough)
        return getSharedNoOpTransform();
    return createTransform(source, destination);
}

ColorSpaceTransformCPtr ColorManagementEngine::createEmbeddedProfileTransform(const std::uint8_t* profile,
                                                                              unsigned size) const
{
    if (!profile || size == 0 || !supportsICCProfiles())
        return getSharedNoOpTransform();
    return createICCTransform(profile, size, getDefaultColorSpace());
}

ColorSpaceTransformCPtr ColorManagementEngine::createEmbeddedProfileToTargetTransform(const std::uint8_t* profile,
                                                                                      unsigned size) const
{
    if (!profile || size == 0 || !supportsICCProfiles())
        return getSharedNoOpTransform();
    // Differs from createEmbeddedProfileTransform only in the destination: the engine's ICC
    // target, not the default space.
    return createICCTransform(profile, size, getICCTargetColorSpace());
}

std::shared_ptr<DisplayTransform> ColorManagementEngine::createDisplayTransform(const std::string& display,
                                                                               const std::string& view) const
{
    return std::make_shared<DisplayTransform>(createDisplayColorSpaceTransform(display, view));
}

bool ColorManagementEngine::isValidICCProfile(const std::uint8_t* profile, unsigned size) const
{
    if (!profile || size == 0 || !supportsICCProfiles())
        return false;
    return checkICCProfile(profile, size);
}

std::string ColorManagementEngine::getICCProfileDescription(const std::uint8_t* profile, unsigned size) const
{
    if (!profile || size == 0 || !supportsICCProfiles())
        return std::string();
    return describeICCProfile(profile, size);
}

bool ColorManagementEngine::getICCProfile(const std::string& colorSpace, std::vector<std::uint8_t>& profile) const
{
    // Either ability suffices. The buffer is emptied before the hook writes, so old bytes do not
    // mix with the new profile, and a failed write does not bring them back.
    if (supportsICCProfiles() || canCreateICCProfiles()) {
        profile.clear();
        return writeICCProfile(colorSpace, profile);
    }
    sendWarning("Color Management Engine does not support ICC profiles");
    return false;
}

std::shared_ptr<const ThumbnailTransform> ColorManagementEngine::getThumbnailTransform() const
{
    // Empty until initializeEngine has run.
    return m_thumbnailTransform;
}

const std::shared_ptr<MessageSink>& ColorManagementEngine::getMessageSink() const
{
    return m_messageSink;
}

ColorSpaceTransformCPtr ColorManagementEngine::getWorkingSpaceTransform() const
{
    // An empty pointer, not the no-op, says that there is no such transform, so callers have to
    // test the result before using it.
    if (!hasWorkingSpaceTransform())
        return ColorSpaceTransformCPtr();
    return doCreateWorkingSpaceTransform();
}

ColorSpaceTransformCPtr ColorManagementEngine::createLookTransform(const std::string& look,
                                                                   const std::string& colorSpace) const
{
    return doCreateLookTransform(look, colorSpace);
}

std::string ColorManagementEngine::getColorSpaceAlias(const std::string& name, const std::string& family) const
{
    return doGetColorSpaceAlias(name, family);
}

bool ColorManagementEngine::isSameColorSpace(const std::string& first, const std::string& second) const
{
    return doIsSameColorSpace(first, second);
}

ColorSpaceTransformCPtr ColorManagementEngine::createFileTransform(const std::string& file,
                                                                   const std::string& colorSpace, bool inverse) const
{
    return doCreateFileTransform(file, colorSpace, inverse);
}

void ColorManagementEngine::sendDebug(const std::string& text) const
{
    // The sink may be null, in which case the message is dropped.
    if (m_messageSink)
        m_messageSink->debug(text);
}

void ColorManagementEngine::sendInfo(const std::string& text) const
{
    if (m_messageSink)
        m_messageSink->info(text);
}

void ColorManagementEngine::sendWarning(const std::string& text) const
{
    if (m_messageSink)
        m_messageSink->warning(text);
}

void ColorManagementEngine::sendError(const std::string& text) const
{
    if (m_messageSink)
        m_messageSink->error(text);
}

} // namespace Ptv::ColorManagement
