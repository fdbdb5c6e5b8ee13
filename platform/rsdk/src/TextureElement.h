#pragma once

// The texture element ("Texture"): an image name and a gamma.

#include "platform/rsdk/Scene.h"
#include "platform/rsdk/src/Element.h"

namespace rsdk::impl {

class TextureElement final : public ElementData
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_TEXTURE; }
    const std::string& typeName() const override;
    std::shared_ptr<ElementData> clone() const override;
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;

    bool hasImage = false;
    std::string image;
    float gamma = 0.0f;
};

} // namespace rsdk::impl
