/*
 * Wraps one named BSDF measurement element of the renderer and lets its source file be read or
 * replaced, with the work delegated to a ResourceFileElement.
 */
#include "iray/BSDFMeasurement.h"

#include "iray/ResourceFileElement.h"
#include "iray/runtime/IRayContext.h"
#include "platform/rsdk/Resources.h"

#include <QPointer>

namespace Ptv::IRay {

class BSDFMeasurement::Data
{
public:
    // The cast leaves the context null when the one passed in is not an IRayContext; the resource
    // receives the original pointer either way.
    Data(Context* context_, const std::string& name)
        : context(dynamic_cast<IRayContext*>(context_)), resource(context_, name, "Bsdf_measurement")
    {
    }

    QPointer<IRayContext> context;
    ResourceFileElement<rsdk::IBsdf_measurement> resource;
};

BSDFMeasurement::BSDFMeasurement(Context* context, const std::string& name) : m_data(new Data(context, name))
{
}

BSDFMeasurement::~BSDFMeasurement()
{
    delete m_data;
}

const std::string& BSDFMeasurement::getName() const
{
    return m_data->resource.element.getName();
}

bool BSDFMeasurement::getFilename(std::string& fileName) const
{
    return m_data->resource.getFilename(fileName);
}

bool BSDFMeasurement::resetFile(const std::string& path)
{
    // The shared helper does not know the element's own reset call, so the lambda supplies it.
    return m_data->resource.resetFile(path, [](rsdk::IBsdf_measurement* element, const char* file) {
        return element->reset_file(file);
    });
}

} // namespace Ptv::IRay
