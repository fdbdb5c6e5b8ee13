/*
 * Translates normal-map formats and colour spaces between codes, texts and USD tokens, and builds
 * the value space that offers two of the formats. The conversions are stateless table lookups; the
 * "auto" token and the value space are made once and shared.
 */
#include "scene/entities/TextureEncodingValues.h"

#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/sync/USDPrivateTokens.h"

#include "module/ValueDataT.h"

#include <QCoreApplication>

namespace Ptv::SceneGraph {

namespace {

Module::Value makeNormalMapFormatItemValue(int value)
{
    return Module::Value(std::make_unique<Module::Value::DataT<int>>(value));
}

const TfToken& autoColorSpaceToken()
{
    static const TfToken token("auto");
    return token;
}

} // namespace

const std::string& toString(const NormalMapFormat& format)
{
    return getNormalMapValueSpaceName(NormalMapValueSpace{format.range, format.orientation});
}

template <>
std::optional<NormalMapFormat> fromString<NormalMapFormat>(const std::string& text)
{
    const std::optional<NormalMapValueSpace> valueSpace = parseNormalMapValueSpaceName(text);
    if (!valueSpace)
        return std::nullopt;
    return NormalMapFormat{valueSpace->first, valueSpace->second};
}

// Stricter than the texts: orientation 2 gives nothing here instead of counting as y negative.
std::optional<std::int32_t> toYNegativeFlag(const NormalMapFormat& format)
{
    if (format.range != 0)
        return std::nullopt;
    if (format.orientation == 0)
        return 0;
    if (format.orientation == 1)
        return 1;
    return std::nullopt;
}

// Undoes toYNegativeFlag for 0 and 1; other flags, such as 2, fall back to y positive.
NormalMapFormat fromYNegativeFlag(std::int32_t flag)
{
    return NormalMapFormat{0, flag == 1 ? 1 : 0};
}

bool isYNegativeFlag(std::int32_t flag)
{
    return flag == 1;
}

// "auto" gives nothing as well, so a code written as "auto" does not come back through this
// function.
std::optional<std::int32_t> fromUSDColorSpaceToken(const TfToken& token)
{
    if (token == USDPrivateTokens->raw)
        return 1;
    if (token == USDPrivateTokens->sRGB)
        return 2;
    return std::nullopt;
}

const TfToken& toUSDColorSpaceToken(std::int32_t colorSpace)
{
    switch (colorSpace)
    {
    case 1: return USDPrivateTokens->raw;
    case 2: return USDPrivateTokens->sRGB;
    default: return autoColorSpaceToken();
    }
}

const TfToken& alternateColorSpaceToUSDToken(std::int32_t alternate)
{
    switch (alternate)
    {
    case 0: return USDPrivateTokens->raw;
    case 1: return USDPrivateTokens->sRGB;
    default: return autoColorSpaceToken();
    }
}

// Going through this and alternateColorSpaceToUSDToken ends at the same token as
// toUSDColorSpaceToken: 2 gives 1, then "sRGB".
std::int32_t toAlternateColorSpace(std::int32_t colorSpace)
{
    switch (colorSpace)
    {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
    }
}

const std::shared_ptr<ValueSpaceListDesc>& getNormalMapFormatValueSpace()
{
    // Built on the first call, so the translated labels keep the language active then. All callers
    // share the one object, and a change to it shows everywhere.
    static const std::shared_ptr<ValueSpaceListDesc> valueSpace = [] {
        auto enumDesc = std::make_shared<Module::EnumDesc>("normal_map_format");
        // Item values run opposite to toYNegativeFlag: y negative is 0 here but 1 there, so an
        // item value must not be passed on as a flag.
        enumDesc->addItem(Module::EnumDesc::Item{
            getNormalMapValueSpaceName(NormalMapValueSpace{0, 1}), makeNormalMapFormatItemValue(0),
            QCoreApplication::translate("Ptv::SceneGraph", "DirectX").toStdString(), std::string()});
        enumDesc->addItem(Module::EnumDesc::Item{
            getNormalMapValueSpaceName(NormalMapValueSpace{0, 0}), makeNormalMapFormatItemValue(1),
            QCoreApplication::translate("Ptv::SceneGraph", "OpenGL").toStdString(), std::string()});
        auto made = std::make_shared<ValueSpaceListDesc>();
        made->label = QCoreApplication::translate("Ptv::SceneGraph", "Normal map format").toStdString();
        made->enumDesc = std::move(enumDesc);
        return made;
    }();
    return valueSpace;
}

} // namespace Ptv::SceneGraph
