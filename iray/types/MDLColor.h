#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeColor.h"

#include <vector>

namespace Ptv::IRay {

/// A colour value: its components as floats (three in every colour the
/// program makes itself; any count when set by a caller).
class MDLColor final : public Data
{
public:
    MDLColor(Type::SPtr type, std::vector<float> components);

    /// Exactly the given components, no count check.
    static std::shared_ptr<MDLColor> create(Type::SPtr type, std::vector<float> components);
    /// The same with a new colour type of modifier none.
    static std::shared_ptr<MDLColor> create(std::vector<float> components);

    const std::vector<float>& getValue() const { return m_components; }
    void setValue(std::vector<float> components) { m_components = std::move(components); }
    static constexpr std::uint64_t getSize() { return 3; }

    /// The components with the first three (fewer for a shorter colour)
    /// encoded or decoded by the sRGB curve; further ones copied.
    std::vector<float> toSRGB() const;
    std::vector<float> toLinear() const;

    /// Exactly three zeros, whatever the count was.
    void reset() override;
    /// Each component in the "%f" form of the classic locale, joined by ";":
    /// "1.000000;0.500000;0.250000".
    std::string toString() const override;
    /// As many pieces as components, each a number; false, changing nothing,
    /// otherwise.
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    std::vector<float> m_components;
};

/// sRGB encoding of one linear component: 12.92 c up to 0.0031308, else
/// 1.055 c^(1/2.4) - 0.055.
float linearToSRGB(float component);
/// sRGB decoding: c / 12.92 up to 0.04045, else ((c + 0.055) / 1.055)^2.4.
float sRGBToLinear(float component);

} // namespace Ptv::IRay
