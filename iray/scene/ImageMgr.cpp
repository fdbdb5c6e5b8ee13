/*
 * Keeps a table from key to weakly held image and fills an image on request, from a file path or
 * from the first source that returns a canvas. Both public getters end in Data::get(), and file
 * paths and buffer keys share the one table. Invalidating only marks an entry; the work is left to
 * the next get. An entry outlives its image and is then reused for a new one.
 */
#include "iray/scene/ImageMgr.h"

#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/scene/Image.h"
#include "iray/scene/ImageProvider.h"

#include <QPointer>

#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

class ImageMgr::Data
{
public:
    struct ImageData
    {
        std::weak_ptr<Image> image;
        bool dirty = true;
    };

    explicit Data(Context* context_) : context(context_) {}

    std::shared_ptr<Image> get(const std::string& key, bool file);

    QPointer<Context> context;
    std::vector<std::shared_ptr<ImageProvider>> imageSources;
    std::unordered_map<std::string, std::shared_ptr<ImageData>> images;
};

std::shared_ptr<Image> ImageMgr::Data::get(const std::string& key, bool file)
{
    // The reference stays valid if a nested get() adds other keys, since growing an unordered_map
    // does not move its elements.
    std::shared_ptr<ImageData>& entry = images[key];
    if (entry && !entry->dirty) {
        // An image showing a file holds no canvas, so a file request falls through to setFile(),
        // which returns at once for an unchanged path.
        if (auto image = entry->image.lock(); image && image->getCanvas())
            return image;
    }
    if (!entry)
        entry = std::make_shared<ImageData>();
    std::shared_ptr<Image> image = entry->image.lock();
    if (!image) {
        const auto database = context ? context->getDatabase().lock() : nullptr;
        const std::string prefix = file ? "image_file_" + key : std::string("image_buffer");
        // Buffer images share one prefix and rely on the database to tell their names apart.
        const std::string name = database ? database->makeUniqueElementName(prefix) : prefix;
        image = std::make_shared<Image>(context, name);
        entry->image = image;
    }
    if (file) {
        image->setFile(key);
    } else {
        // A source may add another from inside its call: this search asks
        // the sources there were when it began.
        const std::vector<std::shared_ptr<ImageProvider>> sources = imageSources;
        for (const auto& source : sources) {
            if (auto canvas = source ? source->getCanvas(key) : nullptr) {
                image->setCanvas(canvas);
                break;
            }
        }
    }
    // Cleared even when no source had pixels. Such an image still has no canvas, so the test at
    // the top sends the next get to the sources again.
    entry->dirty = false;
    return image;
}

ImageMgr::ImageMgr(Context* context) : m_data(new Data(context))
{
}

ImageMgr::~ImageMgr()
{
    delete m_data;
}

Context* ImageMgr::getContext() const
{
    return m_data->context;
}

std::shared_ptr<Image> ImageMgr::getImageFromFile(const std::string& path)
{
    return m_data->get(path, true);
}

std::shared_ptr<Image> ImageMgr::getImageFromBuffer(const std::string& key)
{
    return m_data->get(key, false);
}

void ImageMgr::invalidate(const std::string& key)
{
    if (const auto found = m_data->images.find(key); found != m_data->images.end() && found->second)
        found->second->dirty = true;
}

bool ImageMgr::hasImage(const std::string& key) const
{
    const auto found = m_data->images.find(key);
    return found != m_data->images.end() && found->second && !found->second->image.expired();
}

void ImageMgr::addImageProvider(std::shared_ptr<ImageProvider> provider)
{
    if (provider)
        m_data->imageSources.push_back(std::move(provider));
}

} // namespace Ptv::IRay
