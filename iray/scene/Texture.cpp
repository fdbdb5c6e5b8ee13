#include "iray/scene/Texture.h"

#include "core/LifeGuard.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/scene/Image.h"
#include "iray/scene/TextureData.h"

namespace Ptv::IRay {

namespace {

std::string uniqueTextureName(Context& context, const std::string& prefix)
{
    const auto database = context.getDatabase().lock();
    return database ? database->makeUniqueElementName(prefix) : prefix;
}

} // namespace

Texture::Data::Data(Context* context_, const std::string& name)
    : context(context_), element(context_, name, "Texture")
{
    ensureElement();
}

Texture::Data::~Data() = default;

bool Texture::Data::ensureElement()
{
    if (!context)
        return false;
    bool found = false;
    std::string imageName;
    element.readElement([&](const rsdk::ITexture* texture) {
        found = true;
        if (const char* name = texture->get_image())
            imageName = name;
        return true;
    });
    if (found) {
        // An existing element is attached to, with or without an image.
        if (!imageName.empty())
            image = std::make_shared<Image>(context, imageName);
        return true;
    }
    // Opened for the element: a slot of the opening may end it (and the
    // texture with it).
    TransactionGuard guard = element.openCounted();
    if (!guard.isValid())
        return false;
    if (element.create(guard.get()) && element.store(guard.get()))
        return true;
    guard.abort();
    return false;
}

bool Texture::Data::setImage(const std::shared_ptr<Image>& image_)
{
    if (!image_ || image_ == image || !context)
        return false;
    // A slot may let go of the texture (or close its context): it goes on
    // only while both live, with its own reference on the image.
    const std::shared_ptr<Image> wanted = image_;
    const Core::LifeGuard alive(this);
    Q_EMIT signalImageAboutToChanged();
    if (!alive)
        return false;
    // Announces the transaction: not valid when a slot ended the texture
    // or its context.
    TransactionGuard guard = element.openCounted();
    if (!guard.isValid())
        return false;
    const rsdk::Handle<rsdk::IInterface> edited(guard->edit(element.getName().c_str()));
    const auto texture = edited.as<rsdk::ITexture>();
    if (!texture)
        return false;
    if (texture->set_image(wanted->getName().c_str()) != 0) {
        guard.abort();
        return false;
    }
    image = wanted;
    guard.end();
    Q_EMIT signalImageChanged();
    return true;
}

Texture::Texture(Context& context, const std::string& name) : m_data(new Data(&context, name))
{
    connect(m_data, &Data::signalImageAboutToChanged, this, &Texture::signalImageAboutToChanged);
    connect(m_data, &Data::signalImageChanged, this, &Texture::signalImageChanged);
}

Texture::~Texture()
{
    delete m_data;
}

Texture::SPtr Texture::create(Context& context)
{
    return std::make_shared<Texture>(context, uniqueTextureName(context, "texture"));
}

Texture::SPtr Texture::create(Context& context, const std::shared_ptr<Image>& image)
{
    if (!image)
        return nullptr;
    auto texture = std::make_shared<Texture>(context, uniqueTextureName(context, "texture_" + image->getName()));
    texture->setImage(image);
    return texture;
}

Texture::SPtr Texture::create(Context& context, const std::string& name)
{
    return std::make_shared<Texture>(context, name);
}

Texture::SPtr Texture::clone() const
{
    Context* context = m_data->context;
    if (!context)
        return nullptr;
    const std::string target = uniqueTextureName(*context, getName());
    {
        // Opened for the element: a slot of the opening may end it (and
        // the texture with it).
        TransactionGuard guard = m_data->element.openCounted();
        if (!guard.isValid())
            return nullptr;
        const std::int32_t result = guard->copy(getName().c_str(), target.c_str(), 0);
        if (result != 0) {
            m_data->element.logError(SceneElementBase::copyErrorText(result));
            return nullptr;
        }
    }
    auto copy = std::make_shared<Texture>(*context, target);
    // The copy was made for the clone: it goes with it.
    copy->m_data->element.takeStored();
    copy->setImage(m_data->image);
    return copy;
}

const std::string& Texture::getName() const
{
    return m_data->element.getName();
}

std::shared_ptr<Image> Texture::getImage() const
{
    return m_data->image;
}

bool Texture::setImage(const std::shared_ptr<Image>& image)
{
    return m_data->setImage(image);
}

float Texture::getGamma() const
{
    float gamma = 0.0f;
    m_data->element.readElement([&](const rsdk::ITexture* texture) {
        gamma = texture->get_gamma();
        return true;
    });
    return gamma;
}

bool Texture::setGamma(float gamma)
{
    const float current = getGamma();
    if (current == gamma)
        return true;
    return m_data->element.writeElement([&](rsdk::ITexture* texture) {
        texture->set_gamma(gamma);
        return true;
    });
}

bool Texture::setGammaMode(std::int32_t mode)
{
    switch (mode) {
    case 0:
        return setGamma(0.0f);
    case 1:
        return setGamma(2.2f);
    case 2:
        return setGamma(1.0f);
    default:
        return false;
    }
}

} // namespace Ptv::IRay
