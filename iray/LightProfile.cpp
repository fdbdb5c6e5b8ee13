/*
 * Wraps a light profile element whose name, file query and file loading are all delegated to one
 * ResourceFileElement held in the private Data.
 */
#include "iray/LightProfile.h"

#include "iray/ResourceFileElement.h"
#include "iray/runtime/IRayContext.h"
#include "platform/rsdk/Resources.h"

#include <QPointer>

namespace Ptv::IRay {

class LightProfile::Data
{
public:
    Data(Context* context_, const std::string& name)
        : context(dynamic_cast<IRayContext*>(context_)), resource(context_, name, "Lightprofile")
    {
    }

    QPointer<IRayContext> context;
    ResourceFileElement<rsdk::ILightprofile> resource;
};

LightProfile::LightProfile(Context* context, const std::string& name) : m_data(new Data(context, name))
{
}

LightProfile::~LightProfile()
{
    delete m_data;
}

const std::string& LightProfile::getName() const
{
    return m_data->resource.element.getName();
}

bool LightProfile::getFilename(std::string& fileName) const
{
    return m_data->resource.getFilename(fileName);
}

bool LightProfile::resetFile(const std::string& path)
{
    // The callback supplies the part specific to light profiles: the reset_file call with its
    // fixed arguments, whose result is handed back to the resource.
    return m_data->resource.resetFile(path, [](rsdk::ILightprofile* element, const char* file) {
        return element->reset_file(file, 0, 0, 1, rsdk::LIGHTPROFILE_COUNTER_CLOCKWISE);
    });
}

} // namespace Ptv::IRay
