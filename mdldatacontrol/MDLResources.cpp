/*
 * The constructor does all the work, filing one format under each resource kind in the shared
 * registry; the destructor leaves those entries in place.
 */
#include "mdldatacontrol/MDLResources.h"

#include "core/ResourceFormats.h"

namespace Zel::MDLDataControl {

MDLResources::MDLResources()
{
    using Ptv::MVXDataControl::ResourceFormats;
    ResourceFormats* formats = ResourceFormats::instance();
    // The extension is given without its leading dot.
    formats->registerFormats("lightprofile",
                             {ResourceFormats::Format(QStringLiteral("Light profile files"), {QStringLiteral("ies")})});
    formats->registerFormats(
        "bsdfmeasurement",
        {ResourceFormats::Format(QStringLiteral("BSDF measurement files"), {QStringLiteral("mbsdf")})});
}

MDLResources::~MDLResources() = default;

} // namespace Zel::MDLDataControl
