#include "mvxdatacontrol/errors/ResourceErrorProviderCheckColorSpace.h"

#include <QCoreApplication>

#include "colormanagement/ColorManagementEngine.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"
#include "mvxdatacontrol/resources/IColorManagementEngineProvider.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::MVXData::Content::Resource;

namespace {

struct ColorManagementMode
{
    bool decided = false;
    bool enabled = false;
};

ColorManagementMode& colorManagementMode()
{
    static ColorManagementMode mode;
    return mode;
}

std::shared_ptr<Ptv::ColorManagement::ColorManagementEngine> currentColorEngine()
{
    const QSharedPointer<IColorManagementEngineProvider> provider = getColorManagementEngineProvider();
    return provider ? provider->getColorManagementEngine() : nullptr;
}

} // namespace

bool isColorManagementEnabled()
{
    ColorManagementMode& mode = colorManagementMode();
    if (!mode.decided) {
        const QSharedPointer<IColorManagementEngineProvider> provider = getColorManagementEngineProvider();
        if (!provider) {
            mode.enabled = false;
            mode.decided = true;
        } else if (const auto engine = provider->getColorManagementEngine()) {
            mode.enabled = engine->getName() != "legacy";
            mode.decided = true;
        }
        // A provider whose engine is not ready yet: asked again next time.
    }
    return mode.enabled;
}

void resetColorManagementMode()
{
    colorManagementMode() = ColorManagementMode();
}

ResourceErrorProviderCheckColorSpace::ResourceErrorProviderCheckColorSpace()
    : SingleDataErrorProvider("ResourceErrorProviderCheckColorSpace", {})
{
}

ResourceErrorProviderCheckColorSpace& ResourceErrorProviderCheckColorSpace::instance()
{
    static ResourceErrorProviderCheckColorSpace provider;
    return provider;
}

bool ResourceErrorProviderCheckColorSpace::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    // The mode is asked about bitmaps only: it is decided by the first one
    // met, and other objects cost no lookup.
    const auto* resource = dynamic_cast<const Resource*>(object);
    return resource && resource->type.value() == "bitmap" && isColorManagementEnabled();
}

Ptv::Data::Attribute<std::string>* ResourceErrorProviderCheckColorSpace::getField(Resource* resource)
{
    return resource ? &resource->colorSpace : nullptr;
}

QSharedPointer<Msg> ResourceErrorProviderCheckColorSpace::check(Ptv::Data::Attribute<std::string>* colorSpace)
{
    if (!colorSpace || colorSpace->value().empty())
        return {};
    const auto engine = currentColorEngine();
    if (!engine || engine->hasColorSpace(colorSpace->value()))
        return {};
    return QSharedPointer<Msg>::create(QCoreApplication::translate("QObject", "Color Space not found: ") +
                                           escapeForMessage(colorSpace->value()),
                                       Msg::Warning);
}

} // namespace Ptv::MVXDataControl::Errors
