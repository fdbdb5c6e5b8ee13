#pragma once

#include "iray/types/Data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// Read access to the MDL annotations the renderer database holds for one
/// element (a definition, or a call or instance standing for its
/// definition): those of the definition, of its return value or of one
/// named parameter. Standard annotations read as typed results, any other
/// through the generic reads by signature and argument. Annotations added
/// through the controller stay local: they only answer presence and name
/// listings. Presence answers are remembered per signature, each read once
/// and whole whichever threads ask first; every other read opens its own
/// plain transaction.
class AnnotationsController
{
public:
    using SPtr = std::shared_ptr<AnnotationsController>;

    enum Target : std::int32_t { Definition = 0, ReturnValue = 1, Parameter = 2, None = 3 };

    /// Year, month and day with notes (created, modified), or major, minor
    /// and patch with a prerelease text (version).
    struct Stamp
    {
        std::int32_t first = 0;
        std::int32_t second = 0;
        std::int32_t third = 0;
        std::string text;
    };

    AnnotationsController(Context& context, Target target, const std::string& elementName,
                          const std::string& parameterName);
    ~AnnotationsController();

    static SPtr createForDefinition(Context& context, const std::string& elementName);
    static SPtr createForReturnValue(Context& context, const std::string& elementName);
    static SPtr createForParameter(Context& context, const std::string& elementName,
                                   const std::string& parameterName);

    /// Added, remembered or stored.
    bool hasAnnotation(const std::string& signature) const;
    /// A local entry without arguments; false for an empty signature or one
    /// present already.
    bool addAnnotation(const std::string& signature);
    /// False when the signature was not added here.
    bool setAnnotationArgument(const std::string& signature, const std::string& argumentName,
                               const Data::SPtr& value);
    /// Appends the added signatures, then the stored names.
    void getAnnotationNames(std::vector<std::string>& names) const;
    /// The full name of the first stored annotation beginning with the
    /// prefix; empty for none or an empty prefix.
    std::string findAnnotationName(const std::string& prefix) const;

    std::uint32_t getAnnotationArgumentCount(const std::string& signature) const;
    std::uint32_t getAnnotationArgumentCount(const char* signature) const;
    std::int32_t getAnnotationArgumentIndex(const std::string& signature, const std::string& argumentName) const;
    std::string getAnnotationArgumentName(const std::string& signature, std::uint32_t index) const;
    Data::SPtr getAnnotationArgument(const std::string& signature, std::uint32_t index) const;
    Data::SPtr getAnnotationArgument(const std::string& signature, const std::string& argumentName) const;
    bool getStringAnnotation(std::string& text, const std::string& signature, std::uint32_t index) const;
    bool getIntAnnotation(std::int32_t& number, const std::string& signature, std::uint32_t index) const;
    bool getStringArrayAnnotation(std::vector<std::string>& texts, const std::string& signature,
                                  std::uint32_t index) const;
    /// The first argument of every usage and sampler-usage annotation, in
    /// block order.
    std::vector<std::string> getUsages() const;

    bool getAuthor(std::string& text) const;
    bool getContributor(std::string& text) const;
    bool getCopyrightNotice(std::string& text) const;
    bool getCreated(Stamp& stamp) const;
    bool getDescription(std::string& text) const;
    bool getDisplayName(std::string& text) const;
    bool getEnableIf(std::string& text) const;
    /// True only when both bounds are read; a missing one becomes empty.
    bool getHardRange(Data::SPtr& minimum, Data::SPtr& maximum) const;
    bool isHidden(bool& hidden) const;
    bool getInGroup(std::vector<std::string>& groups) const;
    bool getKeyWords(std::vector<std::string>& words) const;
    bool getModified(Stamp& stamp) const;
    bool getSoftRange(Data::SPtr& minimum, Data::SPtr& maximum) const;
    bool getThumbnail(std::string& text) const;
    bool getUiOrder(std::int32_t& order) const;
    bool isUnused(bool& unused, std::string& message) const;
    bool getUsage(std::string& text) const;
    bool getVersion(Stamp& stamp) const;

    Target getTarget() const;
    const std::string& getElementName() const;
    const std::string& getParameterName() const;

    class Private;

private:
    bool readStamp(Stamp& stamp, const std::string& signature, bool textRequired) const;
    bool readRange(Data::SPtr& minimum, Data::SPtr& maximum, const std::string& base) const;

    std::unique_ptr<Private> d;
};

} // namespace Ptv::IRay
