#pragma once

#include "iray/Image.h"
#include "iray/SceneElement.h"
#include "platform/rsdk/Image.h"

#include <QObject>
#include <QPointer>

namespace Ptv::IRay {

class IRayCanvas;
class IRayContext;

/// The state of an `Image`: the buffer or file it shows and its element.
class Image::Data : public QObject
{
    Q_OBJECT

public:
    Data(Context* context, const std::string& name);
    ~Data() override;

    bool ensureElement();
    std::string elementFilename() const;
    bool setCanvas(const std::shared_ptr<Canvas>& canvas);
    bool setFile(const std::string& path);

    QPointer<IRayContext> context;
    std::shared_ptr<Canvas> canvas;
    /// One reference on the canvas handed to the renderer.
    rsdk::Handle<IRayCanvas> sdkCanvas;
    std::string file;
    SceneElement<rsdk::IImage> element;

Q_SIGNALS:
    void signalCanvasAboutToChanged();
    void signalCanvasChanged();
};

} // namespace Ptv::IRay
