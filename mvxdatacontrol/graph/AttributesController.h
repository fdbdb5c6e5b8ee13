#pragma once

#include <string>

#include "core/LazySignal.h"

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/Vec.h"

namespace Ptv::MVXData::Content {
class Attributes;
}

namespace Ptv::MVXDataControl {

/// Controller of the descriptive attributes of a graph, function or
/// resource: reads each member live and sets each as one undoable edit; it
/// announces changes of the physical size.
class AttributesController
{
public:
    explicit AttributesController(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Attributes>& attributes);
    ~AttributesController();
    AttributesController(const AttributesController&) = delete;
    AttributesController& operator=(const AttributesController&) = delete;

    std::string getCategory() const;
    std::string getLabel() const;
    std::string getAuthor() const;
    std::string getAuthorURL() const;
    std::string getTags() const;
    std::string getDescription() const;
    std::string getUserTags() const;
    bool getHideInLibrary() const;
    /// False (output untouched) when the stored size equals the default.
    bool getPhysicalSize(Ptv::Data::Vec<float, 3>& size) const;

    void setCategory(const std::string& value);
    void setLabel(const std::string& value);
    void setAuthor(const std::string& value);
    void setAuthorURL(const std::string& value);
    void setTags(const std::string& value);
    void setDescription(const std::string& value);
    void setUserTags(const std::string& value);
    void setHideInLibrary(bool value);
    void setPhysicalSize(const Ptv::Data::Vec<float, 3>& value);

    Ptv::Core::LazySignal<void()> physicalSizeChanged;
    /// Any member changed (label, description and the others).
    Ptv::Core::LazySignal<void()> changed;

private:
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Attributes> m_attributes;
    Ptv::Data::ListenerBridge<5, 159> m_physicalSizeListener;
    Ptv::Data::ListenerBridge<5, 1> m_changeListener;
};

} // namespace Ptv::MVXDataControl
