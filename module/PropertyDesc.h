#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/Metadata.h"
#include "module/Type.h"
#include "module/TypeList.h"

namespace Ptv::Module {

class WidgetDesc;

/// Description of one input or output of a node kind: its name, its type,
/// the types it accepts, its descriptive metadata and the editor widget
/// that shows it. Built by a node library, then shared read-only by the
/// property tables of a plug-in description.
class PropertyDesc
{
public:
    PropertyDesc(std::string name, Type type);
    /// The first accepted type (the empty type for none) becomes the type.
    PropertyDesc(std::string name, std::vector<Type> acceptedTypes);
    virtual ~PropertyDesc();
    PropertyDesc(const PropertyDesc&) = delete;
    PropertyDesc& operator=(const PropertyDesc&) = delete;

    const std::string& getName() const { return m_name; }
    const Type& getType() const { return m_type; }
    Metadata& getMetadata() { return m_metadata; }
    const Metadata& getMetadata() const { return m_metadata; }
    TypeList& getAcceptedTypes() { return m_acceptedTypes; }
    const TypeList& getAcceptedTypes() const { return m_acceptedTypes; }
    const std::shared_ptr<WidgetDesc>& getWidgetDesc() const { return m_widgetDesc; }
    void setWidgetDesc(std::shared_ptr<WidgetDesc> widgetDesc);

    /// The "usage" metadata when set, else the name.
    std::string getUsageOrName() const;

private:
    std::string m_name;
    Type m_type;
    Metadata m_metadata;
    TypeList m_acceptedTypes;
    std::shared_ptr<WidgetDesc> m_widgetDesc;
};

} // namespace Ptv::Module
