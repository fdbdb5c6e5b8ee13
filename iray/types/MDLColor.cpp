/*
 * Holds a colour as a list of floats and converts it to and from text and between linear and sRGB
 * encoding. The conversions return new lists and leave the stored components alone. The current
 * component count decides which texts parse, so reset, which makes it three, also changes what
 * fromString accepts.
 */
#include "iray/types/MDLColor.h"

#include "iray/types/MDLText.h"

#include <cmath>

namespace Ptv::IRay {

MDLColor::MDLColor(Type::SPtr type, std::vector<float> components)
    : Data(std::move(type)), m_components(std::move(components))
{
}

std::shared_ptr<MDLColor> MDLColor::create(Type::SPtr type, std::vector<float> components)
{
    return std::make_shared<MDLColor>(std::move(type), std::move(components));
}

std::shared_ptr<MDLColor> MDLColor::create(std::vector<float> components)
{
    return create(MDLTypeColor::create(Type::None), std::move(components));
}

namespace {

std::vector<float> convertComponents(const std::vector<float>& components, float (*convert)(float))
{
    std::vector<float> converted = components;
    // A fourth component, if present, keeps its value, and a shorter colour converts what it has.
    for (std::size_t i = 0; i < converted.size() && i < 3; ++i)
        converted[i] = convert(converted[i]);
    return converted;
}

} // namespace

std::vector<float> MDLColor::toSRGB() const
{
    return convertComponents(m_components, &linearToSRGB);
}

std::vector<float> MDLColor::toLinear() const
{
    return convertComponents(m_components, &sRGBToLinear);
}

void MDLColor::reset()
{
    m_components.assign(3, 0.0f);
}

std::string MDLColor::toString() const
{
    std::string text;
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        if (i > 0)
            text += ';';
        text += formatFixed(static_cast<double>(m_components[i]));
    }
    return text;
}

bool MDLColor::fromString(const std::string& text)
{
    const std::vector<std::string> pieces = splitString(text, ';');
    if (pieces.size() != m_components.size())
        return false;
    // Parsing fills a separate list, so a bad later piece leaves the stored components untouched.
    std::vector<float> parsed(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!parseFloat(pieces[i], parsed[i]))
            return false;
    }
    m_components = std::move(parsed);
    return true;
}

Data::SPtr MDLColor::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return create(getType()->cloneWithModifier(factory, modifier), m_components);
}

Data::SPtr MDLColor::clone() const
{
    return create(getType(), m_components);
}

float linearToSRGB(float component)
{
    // Negative components take this linear branch too, so std::pow never gets a negative base.
    if (component <= 0.0031308f)
        return 12.92f * component;
    // Linear 0.5 encodes to about 0.735; values above 1 are not clamped.
    return 1.055f * std::pow(component, 1.0f / 2.4f) - 0.055f;
}

float sRGBToLinear(float component)
{
    // The limit is the encoder's own limit after scaling, 12.92 * 0.0031308, so both functions
    // switch branches at about the same colour.
    if (component <= 0.04045f)
        return component / 12.92f;
    // Encoded 0.5 decodes to about 0.214.
    return std::pow((component + 0.055f) / 1.055f, 2.4f);
}

} // namespace Ptv::IRay
