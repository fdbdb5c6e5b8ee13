/*
 * Works out the per-component conversion between two normal-map formats, and applies it to
 * constant values. Finding a conversion and applying it are separate steps: an empty result from
 * the first means there is nothing to apply. The channel-order helpers exchange red and blue,
 * either in a value or in the name of a texture output. All functions are free of shared mutable
 * state.
 */
#include "scene/sync/TextureEncoding.h"

#include "scene/sync/USDMaterialTokens.h"

namespace Ptv::SceneGraph {

namespace {

ScaleBias makeScaleBias(GfVec4f scale, GfVec4f bias)
{
    return ScaleBias{scale, bias};
}

const TfToken& blueChannelToken()
{
    static const TfToken b("b");
    return b;
}

} // namespace

std::optional<ScaleBias> computeTextureEncodingScaleBias(const TextureEncoding& from, const TextureEncoding& to)
{
    if (!from.normalMapFormat || !to.normalMapFormat)
        return std::nullopt;
    return computeNormalMapScaleBias(*from.normalMapFormat, *to.normalMapFormat);
}

std::optional<ScaleBias> computeNormalMapScaleBias(const NormalMapFormat& from, const NormalMapFormat& to)
{
    // Past this test the formats differ, so two equal ranges imply opposite orientations; the
    // branches for equal ranges flip green without testing `flip`.
    if (from == to)
        return std::nullopt;
    const bool flip = from.orientation != to.orientation;
    // Green becomes 1 - g, so 0.25 turns into 0.75.
    if (from.range == 0 && to.range == 0)
        return makeScaleBias({1, -1, 1, 1}, {0, 1, 0, 0}); // formats differ: orientation only
    // Stored 0.25 becomes 2 * 0.25 - 1 = -0.5, or 0.5 for a flipped green; the fourth component
    // passes unchanged.
    if (from.range == 0 && to.range == 1)
        return flip ? makeScaleBias({2, -2, 2, 1}, {-1, 1, -1, 0}) : makeScaleBias({2, 2, 2, 1}, {-1, -1, -1, 0});
    // The inverse mapping: -0.5 becomes 0.25, or 0.75 for a flipped green.
    if (from.range == 1 && to.range == 0)
        return flip ? makeScaleBias({0.5f, -0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0})
                    : makeScaleBias({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0});
    if (from.range == 1 && to.range == 1)
        return makeScaleBias({1, -1, 1, 1}, {0, 0, 0, 0});
    return std::nullopt;
}

std::optional<VtValue> applyScaleBias(const VtValue& value, const ScaleBias& scaleBias)
{
    // The type test is what permits the unchecked read after it.
    if (value.IsHolding<GfVec3f>())
        return VtValue(applyScaleBias(value.UncheckedGet<GfVec3f>(), scaleBias));
    if (value.IsHolding<GfVec4f>())
        return VtValue(applyScaleBias(value.UncheckedGet<GfVec4f>(), scaleBias));
    return std::nullopt;
}

GfVec3f applyScaleBias(const GfVec3f& value, const ScaleBias& scaleBias)
{
    GfVec3f result;
    for (std::size_t i = 0; i < 3; ++i)
        result[i] = value[i] * scaleBias.scale[i] + scaleBias.bias[i];
    return result;
}

GfVec4f applyScaleBias(const GfVec4f& value, const ScaleBias& scaleBias)
{
    GfVec4f result;
    for (std::size_t i = 0; i < 4; ++i)
        result[i] = value[i] * scaleBias.scale[i] + scaleBias.bias[i];
    return result;
}

GfVec4f swapRedBlue(const GfVec4f& value, int channelOrderA, int channelOrderB)
{
    if (channelOrderA == channelOrderB)
        return value;
    return GfVec4f(value[2], value[1], value[0], value[3]);
}

TfToken swapRedBlueChannelToken(const TfToken& outputName, int channelOrderA, int channelOrderB)
{
    if (channelOrderA == channelOrderB)
        return outputName;
    const auto& tokens = USDMaterialTokens;
    // The pairs hold references, so each token must outlive the loop; that is why "b" comes from a
    // static and not a temporary.
    const std::pair<const TfToken&, const TfToken&> swaps[] = {
        {tokens->r, blueChannelToken()}, {tokens->rgb, tokens->bgr}, {tokens->rgba, tokens->bgra}};
    for (const auto& [first, second] : swaps) {
        if (outputName == first)
            return second;
        if (outputName == second)
            return first;
    }
    return outputName;
}

TfToken makePrefixedUSDToken(const TfToken& prefix, const TfToken& name)
{
    if (prefix.IsEmpty())
        return name;
    return TfToken(prefix.GetString() + "_" + name.GetString());
}

} // namespace Ptv::SceneGraph
