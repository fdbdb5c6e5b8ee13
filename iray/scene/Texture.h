#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class Image;

/// A "Texture" element of the renderer database: the image it shows (by
/// the image element's name) and its gamma. Built under a name, it attaches
/// to the element of that name (and to its image) or creates one, which it
/// then removes at its end.
class Texture : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<Texture>;

    Texture(Context& context, const std::string& name);
    ~Texture() override;

    /// A new texture without an image, named from "texture". Returned even
    /// when its element could not be made (its setters then fail).
    static SPtr create(Context& context);
    /// A new texture showing the image, named from "texture_" and the
    /// image's name; empty for no image.
    static SPtr create(Context& context, const std::shared_ptr<Image>& image);
    /// The texture of that name, attached or created.
    static SPtr create(Context& context, const std::string& name);

    /// A copy of the element under a new unique name made from this one's,
    /// sharing this texture's image object; the copy belongs to the clone
    /// and goes with it. Empty, with the copy's error logged, when the
    /// database refuses.
    SPtr clone() const;

    const std::string& getName() const;
    std::shared_ptr<Image> getImage() const;
    /// False for no image, the image already held, or an element that
    /// refuses it; the two signals bracket an accepted change.
    bool setImage(const std::shared_ptr<Image>& image);
    /// 0.0 when the element cannot be read.
    float getGamma() const;
    /// A gamma equal to the stored one answers true without a transaction.
    bool setGamma(float gamma);
    /// 0 the image's own gamma (0.0), 1 sRGB (2.2), 2 linear (1.0); any
    /// other mode changes nothing and answers false.
    bool setGammaMode(std::int32_t mode);

    class Data;

Q_SIGNALS:
    void signalImageAboutToChanged();
    void signalImageChanged();

private:
    Data* m_data;
};

} // namespace Ptv::IRay
