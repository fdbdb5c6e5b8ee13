/*
 * Keeps the pixel source of one Image element, a canvas or a file path, in step with the database.
 * Both setters take the same path: return early when nothing changes, emit the about-to-change
 * signal, open a transaction, edit the element, end the transaction and emit the changed signal.
 * Slots running in between may destroy the object, so a life guard and the transaction's validity
 * are checked before members are used again. Image itself forwards to Data and passes on its two
 * signals.
 */
#include "iray/scene/Image.h"

#include "core/LifeGuard.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/modules/MDLFiles.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/scene/IRayCanvas.h"
#include "iray/scene/ImageData.h"

namespace Ptv::IRay {

namespace {

// In an element name that starts with this, elementFilename() takes the rest as a file path.
const std::string DefaultImagePrefix = "MI_default_image_";

} // namespace

Image::Data::Data(Context* context_, const std::string& name)
    : context(dynamic_cast<IRayContext*>(context_)), element(context_, name, "Image")
{
    ensureElement();
}

Image::Data::~Data() = default;

bool Image::Data::ensureElement()
{
    return element.ensureElement([&](const rsdk::IScene_element*) { file = elementFilename(); });
}

// Tries the original file name, then the name at (0, 0), then a path embedded in the element's
// name: "MI_default_image_/tex/a.png" gives "/tex/a.png" if that file exists. Returns an empty
// string when none of them applies.
std::string Image::Data::elementFilename() const
{
    std::string name;
    element.readElement([&](const rsdk::IImage* image) {
        if (const char* original = image->get_original_filename(); original && *original)
            name = original;
        else if (const char* first = image->get_filename(0, 0); first && *first)
            name = first;
        return true;
    });
    if (!name.empty())
        return name;
    const std::string& elementName = element.getName();
    if (elementName.size() > DefaultImagePrefix.size() && elementName.starts_with(DefaultImagePrefix)) {
        const std::string path = elementName.substr(DefaultImagePrefix.size());
        std::string absolute;
        if (fileExists(path) && getAbsoluteFilePath(path, absolute))
            return absolute;
    }
    return {};
}

bool Image::Data::setCanvas(const std::shared_ptr<Canvas>& canvas_)
{
    // Compares pointers, not pixels: a canvas whose contents changed in place is not set again.
    if (canvas_ == canvas)
        return true;
    // A slot may let go of the image (and of what the argument refers to):
    // the image goes on only while it lives, and with its own copy.
    const std::shared_ptr<Canvas> wanted = canvas_;
    const Core::LifeGuard alive(this);
    Q_EMIT signalCanvasAboutToChanged();
    if (!alive)
        return false;
    // Announces the transaction: not valid when a slot ended the image. The
    // image takes the canvas once the element is open for the write: a
    // slot's exception leaves what it had, and the next call tries again.
    TransactionGuard guard = element.openCounted();
    if (!guard.isValid())
        return false;
    const rsdk::Handle<rsdk::IInterface> edited(guard->edit(element.getName().c_str()));
    const auto image = edited.as<rsdk::IImage>();
    if (!image)
        return false;
    canvas = wanted;
    file.clear();
    sdkCanvas = {};
    // A null canvas leaves the handle empty, and the renderer is then given a null canvas; a
    // refusal of that is not logged.
    rsdk::Handle<IRayCanvas> built(canvas ? new IRayCanvas(canvas) : nullptr);
    if (!image->set_from_canvas(built.get(), true)) {
        if (built)
            element.logError("Fail to set a canvas to an Image");
        return false;
    }
    sdkCanvas = std::move(built);
    // Ended before the signal, so that slots of signalCanvasChanged run after this transaction is
    // finished.
    guard.end();
    Q_EMIT signalCanvasChanged();
    return true;
}

bool Image::Data::setFile(const std::string& path_)
{
    if (path_ == file)
        return true;
    // Copied because the reference may point into something a slot changes or destroys during the
    // signals.
    const std::string path = path_;
    const Core::LifeGuard alive(this);
    Q_EMIT signalCanvasAboutToChanged();
    if (!alive)
        return false;
    // Announces the transaction: not valid when a slot ended the image.
    TransactionGuard guard = element.openCounted();
    if (!guard.isValid())
        return false;
    const rsdk::Handle<rsdk::IInterface> edited(guard->edit(element.getName().c_str()));
    const auto image = edited.as<rsdk::IImage>();
    if (!image)
        return false;
    if (image->reset_file(path.c_str(), nullptr) != 0) {
        element.logError("Fail to set a canvas to an Image from file '" + path + "'");
        guard.abort();
        return false;
    }
    guard.end();
    // The members change only after the file was accepted, so a failed load leaves both canvas and
    // path as they were.
    canvas.reset();
    sdkCanvas = {};
    file = path;
    Q_EMIT signalCanvasChanged();
    return true;
}

Image::Image(Context* context, const std::string& name) : m_data(new Data(context, name))
{
    connect(m_data, &Data::signalCanvasAboutToChanged, this, &Image::signalCanvasAboutToChanged);
    connect(m_data, &Data::signalCanvasChanged, this, &Image::signalCanvasChanged);
}

Image::~Image()
{
    delete m_data;
}

const std::string& Image::getName() const
{
    return m_data->element.getName();
}

std::shared_ptr<Canvas> Image::getCanvas() const
{
    return m_data->canvas;
}

std::string Image::getFilename() const
{
    return m_data->file.empty() ? m_data->elementFilename() : m_data->file;
}

bool Image::setCanvas(const std::shared_ptr<Canvas>& canvas)
{
    return m_data->setCanvas(canvas);
}

bool Image::setFile(const std::string& path)
{
    return m_data->setFile(path);
}

} // namespace Ptv::IRay
