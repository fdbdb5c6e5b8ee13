#include "mvxdata/desc/filters/BuilderSupport.h"

#include <QObject>

#include "mvxdata/desc/ParametersSet.h"

namespace Ptv::MVXData::Desc::BuilderSupport {

std::shared_ptr<ParametersSet> makeMainSet(const std::string& description)
{
    // Kind 1 always takes the identifier "__main__"; the name passed here is
    // not kept.
    return std::make_shared<ParametersSet>(1, "Filters_parameters", "Specific Parameters",
                                           description, 0, std::string());
}

Properties properties(std::initializer_list<std::pair<const char*, QString>> entries)
{
    Properties result;
    for (const auto& [key, value] : entries)
        setProperty(result, key, value, true);
    return result;
}

Properties colorModeProperties()
{
    return properties({{"label0", QObject::tr("Grayscale")},
                       {"label1", QObject::tr("Color")},
                       {"disableFunction", QStringLiteral("1")},
                       {"booleditortype", QStringLiteral("enumbuttons")}});
}

Properties addressingProperties()
{
    return properties({{"label0", QObject::tr("Clamp")},
                       {"label1", QObject::tr("Repeat")},
                       {"disableFunction", QStringLiteral("1")},
                       {"booleditortype", QStringLiteral("enumbuttons")}});
}

} // namespace Ptv::MVXData::Desc::BuilderSupport
