#pragma once

#include <string>

#include "core/LazySignal.h"

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class Usage;
}

namespace Ptv::MVXDataControl {

/// Controller of one usage of a graph input or output (usage name,
/// components, colour space), read live and set as undoable edits.
class UsageController
{
public:
    /// Name, components, colour space as stored.
    struct UsageRecord
    {
        std::string name;
        std::string components;
        std::string colorSpace;
    };

    explicit UsageController(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Usage>& usage);
    ~UsageController();
    UsageController(const UsageController&) = delete;
    UsageController& operator=(const UsageController&) = delete;

    std::string getName() const;
    std::string getComponents() const;
    std::string getStoredColorSpace() const;
    /// The stored colour space, or the default one of the usage name.
    std::string getColorSpace(int flag) const;
    UsageRecord getUsage() const;

    void setName(const std::string& name);
    void setComponents(const std::string& components);
    void setColorSpace(const std::string& colorSpace);

    Ptv::Core::LazySignal<void()> componentsChanged;
    Ptv::Core::LazySignal<void()> nameChanged;
    Ptv::Core::LazySignal<void()> colorSpaceChanged;

private:
    Ptv::Data::ListenerBridge<7, 2> m_componentsListener;
    Ptv::Data::ListenerBridge<7, 2> m_nameListener;
    Ptv::Data::ListenerBridge<7, 2> m_colorSpaceListener;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Usage> m_usage;
};

} // namespace Ptv::MVXDataControl
