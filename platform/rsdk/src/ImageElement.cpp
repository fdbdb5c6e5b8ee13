// The image element ("Image"): the name of a file, or a canvas.

#include "platform/rsdk/Image.h"
#include "platform/rsdk/src/OwnedCanvas.h"
#include "platform/rsdk/src/SceneKinds.h"

namespace rsdk::impl {

namespace {

// An image has one source at a time: with hasFile set the two names count and canvas is empty,
// otherwise the names are empty and canvas may be set. Both setters of ImageView clear the other
// source to keep this so.
class ImageElement final : public SceneKindElement
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_IMAGE; }
    const std::string& typeName() const override
    {
        static const std::string name = "Image";
        return name;
    }
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<ImageElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;

    bool hasFile = false;
    std::string originalFile;
    std::string file;
    Handle<ICanvas> canvas;
};

class ImageView final : public ElementView<IImage>
{
public:
    using ElementView::ElementView;

    std::int32_t reset_file(const char* path, const char*) override
    {
        if (!path || !editable())
            return -1;
        // Resolved before anything is changed, so a path that can't be found gives -3 and leaves
        // the earlier source in place.
        const std::string resolved = resolveResourceFile(*this, path);
        if (resolved.empty())
            return -3;
        image().hasFile = true;
        // The path is kept as the caller wrote it, beside the resolved one that get_filename()
        // returns.
        image().originalFile = path;
        image().file = resolved;
        image().canvas.reset();
        return 0;
    }
    bool set_from_canvas(ICanvas* canvas, bool shared) override
    {
        if (!canvas || !editable())
            return false;
        // A shared canvas gets one more reference and stays the caller's object as well; otherwise
        // the image holds a copy. If no copy can be made, the image keeps its earlier source.
        Handle<ICanvas> kept = shared ? Handle<ICanvas>::retained(canvas) : Handle<ICanvas>(copyCanvas(*canvas));
        if (!kept)
            return false;
        image().canvas = std::move(kept);
        image().hasFile = false;
        image().originalFile.clear();
        image().file.clear();
        return true;
    }
    const char* get_original_filename() const override
    {
        return image().hasFile ? image().originalFile.c_str() : nullptr;
    }
    const char* get_filename(std::uint32_t frame, std::uint32_t tile) const override
    {
        // A file image has a single frame and tile, so any index but 0, 0 gives null.
        return image().hasFile && frame == 0 && tile == 0 ? image().file.c_str() : nullptr;
    }
    // Hands out a new reference, which the caller has to release.
    const ICanvas* get_canvas() const override { return retained(image().canvas.get()); }

private:
    ImageElement& image() const { return static_cast<ImageElement&>(*data()); }
};

IInterface* ImageElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                   bool editable) const
{
    return new ImageView(self, name, editable);
}

} // namespace

std::shared_ptr<SceneKindElement> makeImageElement()
{
    return std::make_shared<ImageElement>();
}

} // namespace rsdk::impl
