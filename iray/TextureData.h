#pragma once

#include "iray/SceneElement.h"
#include "iray/Texture.h"
#include "platform/rsdk/Scene.h"

#include <QObject>
#include <QPointer>

namespace Ptv::IRay {

/// The state of a `Texture`: its image and its element.
class Texture::Data : public QObject
{
    Q_OBJECT

public:
    Data(Context* context, const std::string& name);
    ~Data() override;

    bool ensureElement();
    bool setImage(const std::shared_ptr<Image>& image);

    QPointer<Context> context;
    std::shared_ptr<Image> image;
    /// Declared after the image: the texture element goes before the image
    /// element may.
    SceneElement<rsdk::ITexture> element;

Q_SIGNALS:
    void signalImageAboutToChanged();
    void signalImageChanged();
};

} // namespace Ptv::IRay
