#pragma once

#include "mvxdata/content/PresetInput.h"

namespace Ptv::MVXData::Content {

/// A named set of input values of a graph.
class Preset : public ContainerStruct
{
public:
    PTV_DATA_META(PresetLabelMeta_, "label", false);
    PTV_DATA_META(UserTagsMeta_, "usertags", true);

    MetaBinder<Attribute<std::string>, PresetLabelMeta_> label;
    PresetInputList presetInputs;
    MetaBinder<Attribute<std::string>, UserTagsMeta_> userTags;

    Preset();
    PTV_DATA_XML_NAME("mvxpreset", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The presets of a graph.
class GraphPresetsList : public ContainerList<Preset>
{
public:
    PTV_DATA_XML_NAME("mvxpresets", true)
};

} // namespace Ptv::MVXData::Content
