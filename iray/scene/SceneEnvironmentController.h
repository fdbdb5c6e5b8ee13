#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class Image;
class Texture;

/// How a renderer scene is lit by its environment: the environment
/// function (0 sun and sky, 1 a spherical texture), its intensity and
/// lighting resolution, and the environment dome with its optional ground.
/// All are attributes of the scene's options element. The controller keeps
/// the value it last wrote of each: a setter given the value in place
/// writes nothing and answers true; a failed write keeps the old value.
class SceneEnvironmentController
{
public:
    using Float3 = std::array<float, 3>;
    using Float4 = std::array<float, 4>;

    /// Writes nothing: the values start at their defaults.
    SceneEnvironmentController(Context* context, const std::string& sceneName);
    SceneEnvironmentController(const SceneEnvironmentController&) = delete;
    SceneEnvironmentController& operator=(const SceneEnvironmentController&) = delete;
    ~SceneEnvironmentController();

    /// 0 sun and sky, 1 spherical texture, any other index no function.
    /// False when the function's definition is not loaded or the reference
    /// is refused (logged).
    bool setEnvironmentFunction(std::int32_t index);
    bool setEnvironmentFunctionIntensity(float intensity);
    bool setEnvironmentLightingResolution(std::uint32_t resolution);
    bool setEnvironmentLightingBlur(bool blur);
    /// 0 "infinite", 1 "ground", 2 "sphere", 3 "box", 4
    /// "sphere_with_ground", 5 "box_with_ground"; others are refused.
    bool setEnvironmentDomeMode(std::int32_t mode);
    bool setEnvironmentDomePosition(float x, float y, float z);
    bool setEnvironmentDomeRadius(float radius);
    bool setEnvironmentDomeWidth(float width);
    bool setEnvironmentDomeHeight(float height);
    bool setEnvironmentDomeDepth(float depth);
    bool setEnvironmentDomeRotationAxis(float x, float y, float z);
    bool setEnvironmentDomeRotationAngle(float angle);
    bool setEnvironmentDomeVisualize(bool visualize);
    bool setEnvironmentDomeGround(bool ground);
    bool setEnvironmentDomeGroundPosition(float x, float y, float z);
    bool setEnvironmentDomeGroundReflectivity(float red, float green, float blue, float alpha);
    bool setEnvironmentDomeGroundGlossiness(float glossiness);
    bool setEnvironmentDomeGroundShadowIntensity(float intensity);
    bool setEnvironmentDomeGroundTextureScale(float scale);
    bool setEnvironmentDomeGroundVisibleFromBelow(bool visible);
    bool setEnvironmentDomeGroundLegacyReflection(bool legacy);

    /// Gives the image to the spherical environment's "texture"; false when
    /// that function cannot be made or does not take the image. The
    /// function becomes the environment only through
    /// `setEnvironmentFunction(1)`.
    bool setEnvironmentTexture(const std::shared_ptr<Image>& image);
    /// The spherical environment's texture, empty when there is none.
    std::shared_ptr<Texture> getEnvironmentTexture() const;

    /// Restores every default and writes all twenty-one attributes, each
    /// in its own transaction; the result is that of the last write.
    bool resetToDefaults();

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
