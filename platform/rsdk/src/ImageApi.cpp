// The image API component: canvases the stand-in owns.

#include "platform/rsdk/src/OwnedCanvas.h"
#include "platform/rsdk/src/SceneComponents.h"
#include "platform/rsdk/src/Object.h"

namespace rsdk::impl {

namespace {

class ImageApi final : public Object<IImage_api>
{
public:
    // Gives null for a missing pixel type and for any cubemap, which is not offered here. The
    // sizes, layers and gamma go on to makeOwnedCanvas as given, and its result is returned
    // unchanged.
    ICanvas* create_canvas(const char* pixelType, std::uint32_t width, std::uint32_t height, std::uint32_t layers,
                           bool isCubemap, float gamma) const override
    {
        if (!pixelType || isCubemap)
            return nullptr;
        return makeOwnedCanvas(pixelType, width, height, layers, gamma);
    }
};

} // namespace

IInterface* makeImageApi()
{
    return new ImageApi();
}

} // namespace rsdk::impl
