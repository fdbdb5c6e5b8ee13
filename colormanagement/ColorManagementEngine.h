#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "colormanagement/ColorSpaceTransform.h"

namespace Ptv::ColorManagement {

class DisplayTransform;
class MessageSink;
class ThumbnailTransform;

/// The interface through which the rest of the system asks colour-management
/// questions (colour spaces, displays and views, ICC profiles) and obtains
/// colour-space, embedded-profile and display transforms. Concrete engines
/// derive from it and call `initializeEngine` once their state is ready.
class ColorManagementEngine
{
public:
    explicit ColorManagementEngine(std::shared_ptr<MessageSink> sink);
    virtual ~ColorManagementEngine();
    ColorManagementEngine(const ColorManagementEngine&) = delete;
    ColorManagementEngine& operator=(const ColorManagementEngine&) = delete;

    virtual const std::string& getName() const = 0;
    virtual const std::vector<std::string>& getColorSpaces() const = 0;
    virtual int getDefaultColorSpaceIndex() const = 0;
    /// Family (grouping) of a colour space, for menus.
    virtual std::string getColorSpaceFamily(const std::string& colorSpace) const = 0;
    /// Human-readable description of a colour space.
    virtual std::string getColorSpaceDescription(const std::string& colorSpace) const = 0;
    /// Destination of the embedded-profile-to-target transforms.
    virtual const std::string& getICCTargetColorSpace() const = 0;
    /// Index of the colour space for which no conversion is ever made.
    virtual int getPassThroughColorSpaceIndex() const = 0;
    virtual bool isConfigurationFromEnvironment() const;
    virtual std::string getConfigurationPath() const;
    virtual const std::vector<std::string>& getDisplays() const = 0;
    virtual int getDefaultDisplayIndex() const = 0;
    virtual const std::vector<std::string>& getViews(const std::string& display) const = 0;
    virtual int getDefaultViewIndex(const std::string& display) const = 0;
    virtual const std::vector<std::string>& getLooks() const = 0;
    virtual bool supportsICCProfiles() const = 0;
    virtual bool canCreateICCProfiles() const = 0;
    virtual bool hasWorkingSpaceTransform() const = 0;

protected:
    /// Runs first in `initializeEngine`.
    virtual void onInitialize() = 0;

public:
    virtual ColorSpaceTransformCPtr createTransform(const std::string& source, const std::string& destination) const = 0;
    virtual ColorSpaceTransformCPtr createICCTransform(const std::uint8_t* profile, unsigned size,
                                                       const std::string& destination) const = 0;
    /// Never empty: an engine with nothing to do answers the shared no-op.
    virtual ColorSpaceTransformCPtr createDisplayColorSpaceTransform(const std::string& display,
                                                                     const std::string& view) const = 0;

protected:
    virtual ColorSpaceTransformCPtr doCreateLookTransform(const std::string& look,
                                                          const std::string& colorSpace) const = 0;
    virtual std::string doGetColorSpaceAlias(const std::string& name, const std::string& family) const = 0;
    virtual bool doIsSameColorSpace(const std::string& first, const std::string& second) const = 0;

public:
    virtual bool checkICCProfile(const std::uint8_t* profile, unsigned size) const = 0;
    virtual std::string describeICCProfile(const std::uint8_t* profile, unsigned size) const = 0;
    virtual bool writeICCProfile(const std::string& colorSpace, std::vector<std::uint8_t>& profile) const = 0;

protected:
    virtual ColorSpaceTransformCPtr doCreateFileTransform(const std::string& file, const std::string& colorSpace,
                                                          bool inverse) const = 0;
    virtual ColorSpaceTransformCPtr doCreateWorkingSpaceTransform() const = 0;

public:
    /// The reserved colour-space name "[use_embedded_profile]".
    static const std::string& useEmbeddedProfileName();

    /// Runs `onInitialize`, records the listed colour-space names and builds
    /// the thumbnail transform of the default display and view.
    void initializeEngine();
    bool hasColorSpace(const std::string& name) const;
    const std::string& getDefaultColorSpace() const;
    const std::string& getPassThroughColorSpace() const;
    const std::string& getDefaultDisplay() const;
    const std::string& getDefaultView(const std::string& display) const;
    /// The shared no-op for equal names or the pass-through space, else
    /// `createTransform`.
    ColorSpaceTransformCPtr createColorSpaceTransform(const std::string& source, const std::string& destination) const;
    /// From an ICC profile to the default colour space; the shared no-op
    /// without profile bytes or ICC support.
    ColorSpaceTransformCPtr createEmbeddedProfileTransform(const std::uint8_t* profile, unsigned size) const;
    ColorSpaceTransformCPtr createEmbeddedProfileToTargetTransform(const std::uint8_t* profile, unsigned size) const;
    std::shared_ptr<DisplayTransform> createDisplayTransform(const std::string& display,
                                                             const std::string& view) const;
    bool isValidICCProfile(const std::uint8_t* profile, unsigned size) const;
    std::string getICCProfileDescription(const std::uint8_t* profile, unsigned size) const;
    /// Fills `profile` for a colour space when the engine handles ICC
    /// profiles; otherwise reports through the sink and leaves it untouched.
    bool getICCProfile(const std::string& colorSpace, std::vector<std::uint8_t>& profile) const;
    std::shared_ptr<const ThumbnailTransform> getThumbnailTransform() const;
    const std::shared_ptr<MessageSink>& getMessageSink() const;
    /// Empty unless the engine has a working-space transform.
    ColorSpaceTransformCPtr getWorkingSpaceTransform() const;

    ColorSpaceTransformCPtr createLookTransform(const std::string& look, const std::string& colorSpace) const;
    std::string getColorSpaceAlias(const std::string& name, const std::string& family) const;
    bool isSameColorSpace(const std::string& first, const std::string& second) const;
    ColorSpaceTransformCPtr createFileTransform(const std::string& file, const std::string& colorSpace,
                                                bool inverse) const;

protected:
    void sendDebug(const std::string& text) const;
    void sendInfo(const std::string& text) const;
    void sendWarning(const std::string& text) const;
    void sendError(const std::string& text) const;

private:
    std::shared_ptr<MessageSink> m_messageSink;
    std::shared_ptr<const ThumbnailTransform> m_thumbnailTransform;
    std::unordered_set<std::string> m_colorSpaceNames;
};

} // namespace Ptv::ColorManagement
