/*
 * Implements the texture element and the view through which callers read and change it. A view
 * holds no texture data of its own: its methods work directly on the shared payload, so views of
 * one payload see each other's changes.
 */
#include "platform/rsdk/src/TextureElement.h"

namespace rsdk::impl {

namespace {

class TextureView final : public ElementView<ITexture>
{
public:
    TextureView(std::shared_ptr<ElementData> data, std::string name, bool editable)
        : ElementView(std::move(data), std::move(name), editable)
    {
    }

    // Null means no image was set, which differs from an empty name. The pointer refers to the
    // payload's string and may dangle after the next set_image.
    const char* get_image() const override { return texture().hasImage ? texture().image.c_str() : nullptr; }
    std::int32_t set_image(const char* name) override
    {
        texture().hasImage = name != nullptr;
        texture().image = name ? name : "";
        return 0;
    }
    float get_gamma() const override { return texture().gamma; }
    void set_gamma(float gamma) override { texture().gamma = gamma; }

private:
    TextureElement& texture() const { return static_cast<TextureElement&>(*data()); }
};

} // namespace

const std::string& TextureElement::typeName() const
{
    static const std::string name = "Texture";
    return name;
}

std::shared_ptr<ElementData> TextureElement::clone() const
{
    return std::make_shared<TextureElement>(*this);
}

IInterface* TextureElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                     bool editable) const
{
    // The view casts its payload to TextureElement without a check, so self must be one.
    return new TextureView(self, name, editable);
}

} // namespace rsdk::impl
