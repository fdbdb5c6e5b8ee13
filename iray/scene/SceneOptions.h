#pragma once

#include "iray/materials/MetadataDict.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// One section (clipping) plane of the scene options.
struct SectionPlane
{
    std::array<float, 3> origin{};
    std::array<float, 3> normal{};
    bool clipLight = false;
    bool disabled = false;
    bool operator==(const SectionPlane&) const = default;
};

/// The render settings of a preview scene: the renderer's "Options"
/// element of the given name, read and written directly in the database.
/// A new element gets the defaults; an existing one keeps its settings.
/// Setting a value equal to the stored one writes nothing.
class SceneOptions
{
public:
    SceneOptions(Context* context, const std::string& name);
    SceneOptions(const SceneOptions&) = delete;
    SceneOptions& operator=(const SceneOptions&) = delete;
    ~SceneOptions();

    const std::string& getName() const;
    /// Whether this object made the element (and removes it at the end).
    bool ownsElement() const;
    /// Free-form data of the options' owner, empty when made.
    const std::shared_ptr<MetadataDict>& getMetadataDict() const;

    bool getProgressiveRenderingMinSamples(std::int32_t& value) const;
    bool setProgressiveRenderingMinSamples(std::int32_t value);
    bool getProgressiveRenderingMaxSamples(std::int32_t& value) const;
    bool setProgressiveRenderingMaxSamples(std::int32_t value);
    bool getProgressiveRenderingMaxTime(std::int32_t& value) const;
    bool setProgressiveRenderingMaxTime(std::int32_t value);
    bool getProgressiveRenderingQualityEnabled(bool& value) const;
    bool setProgressiveRenderingQualityEnabled(bool value);
    bool getProgressiveRenderingQuality(float& value) const;
    bool setProgressiveRenderingQuality(float value);
    bool getProgressiveRenderingConvergedPixelRatio(float& value) const;
    bool setProgressiveRenderingConvergedPixelRatio(float value);
    bool getCausticSampler(bool& value) const;
    bool setCausticSampler(bool value);
    bool getFireflyFilter(bool& value) const;
    bool setFireflyFilter(bool value);
    bool getMetersPerSceneUnit(float& value) const;
    bool setMetersPerSceneUnit(float value);
    bool getPostDenoiserAvailable(bool& value) const;
    bool setPostDenoiserAvailable(bool value);
    bool getPostDenoiserEnabled(bool& value) const;
    bool setPostDenoiserEnabled(bool value);
    bool getPostDenoiserStartIteration(std::int32_t& value) const;
    bool setPostDenoiserStartIteration(std::int32_t value);

    /// The stored planes in order; entries that are no "Section_plane"
    /// structure are left out.
    std::vector<SectionPlane> getSectionPlanes() const;
    /// Replaces the planes; an empty list removes the attribute. False
    /// when the element cannot be edited.
    bool setSectionPlanes(const std::vector<SectionPlane>& planes);

    /// Generic access to one option (any attribute of the element).
    template<class V>
    bool getOption(const char* name, V& value) const;
    /// Writes the option unless it already holds the value.
    template<class V>
    bool setOption(const char* name, const V& value, const char* typeName);

private:
    class Data;
    Data* m_data;
};

} // namespace Ptv::IRay
