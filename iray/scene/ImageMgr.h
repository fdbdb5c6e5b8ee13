#pragma once

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class Image;
class ImageProvider;

/// The context's manager of images: hands out one image per file path or
/// buffer key and reuses it while somebody holds it (the manager keeps
/// only weak references). Buffer keys are filled by the image sources, in
/// the order they were added.
class ImageMgr
{
public:
    explicit ImageMgr(Context* context);
    ImageMgr(const ImageMgr&) = delete;
    ImageMgr& operator=(const ImageMgr&) = delete;
    virtual ~ImageMgr();

    Context* getContext() const;

    /// The image of the file, loaded again when invalidated. Returned even
    /// when the file could not be loaded.
    std::shared_ptr<Image> getImageFromFile(const std::string& path);
    /// The image of the buffer key, filled from the first source that has
    /// pixels for it. Returned even when no source had any.
    std::shared_ptr<Image> getImageFromBuffer(const std::string& key);
    /// The next get of the key fills the image again.
    void invalidate(const std::string& key);
    /// Whether the key's image is alive.
    bool hasImage(const std::string& key) const;
    /// Appends a source of buffers, also from inside a source's call: the
    /// search under way asks the sources there were when it began.
    void addImageProvider(std::shared_ptr<ImageProvider> provider);

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
