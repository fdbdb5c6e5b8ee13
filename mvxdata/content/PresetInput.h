#pragma once

#include "mvxdata/content/ParamValue.h"
#include "mvxdata/content/SpotColorInfo.h"

namespace Ptv::MVXData::Content {

/// One value of a preset: the graph input it is for and the value.
class PresetInput : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(IdentifierMeta_, "identifier", false);
    PTV_DATA_META(TypeMeta_, "type", false);

    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attribute<std::string>, IdentifierMeta_> identifier;
    ParamValue paramValue;
    SpotColorInfo spotColorInfo;
    MetaBinder<Attribute<unsigned int>, TypeMeta_> type;

    PresetInput();
    PTV_DATA_XML_NAME("presetinput", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The values of a preset.
class PresetInputList : public ContainerList<PresetInput>
{
public:
    PTV_DATA_XML_NAME("presetinputs", false)
};

} // namespace Ptv::MVXData::Content
