#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/Metadata.h"
#include "module/Type.h"
#include "module/TypeList.h"
#include "module/Value.h"

namespace Ptv::Module {

class WidgetDesc;

/// Description of one input or output of a node kind: its name, its type,
/// its default value, the types it accepts, its descriptive metadata and
/// the editor widget that shows it. Built by a node library, then shared
/// read-only by the property tables of a plug-in description.
class PropertyDesc
{
public:
    /// Without a default (an empty `defaultValue`), a property of any kind
    /// but 0 and 35 "custom" gets the default value of its type. A list
    /// type's element default is kept besides.
    PropertyDesc(std::string name, Type type, Value defaultValue = Value());
    /// The first accepted type (the empty type for none) becomes the type;
    /// the default is that type's.
    PropertyDesc(std::string name, std::vector<Type> acceptedTypes);
    virtual ~PropertyDesc();
    PropertyDesc(const PropertyDesc&) = delete;
    PropertyDesc& operator=(const PropertyDesc&) = delete;

    const std::string& getName() const { return m_name; }
    const Type& getType() const { return m_type; }
    const Value& getDefaultValue() const { return m_defaultValue; }
    /// The default of one element of a list type; empty for other types.
    const Value& getElementDefault() const { return m_elementDefault; }
    Metadata& getMetadata() { return m_metadata; }
    const Metadata& getMetadata() const { return m_metadata; }
    TypeList& getAcceptedTypes() { return m_acceptedTypes; }
    const TypeList& getAcceptedTypes() const { return m_acceptedTypes; }
    const std::shared_ptr<const WidgetDesc>& getWidgetDesc() const { return m_widgetDesc; }
    void setWidgetDesc(std::shared_ptr<const WidgetDesc> widgetDesc);

    /// Whether the value may stand for this property (`Type::isCompatibleWith`
    /// of the value's type): same kind, and for a list of non-zero size the
    /// same size.
    bool isCompatible(const Value& value) const;
    /// Keeps a copy of a non-empty compatible value as the default; anything
    /// else changes nothing.
    void setDefaultValue(const Value& value);

    /// The "usage" metadata when set, else the name.
    std::string getUsageOrName() const;

private:
    std::string m_name;
    Type m_type;
    Value m_defaultValue;
    Value m_elementDefault;
    Metadata m_metadata;
    TypeList m_acceptedTypes;
    std::shared_ptr<const WidgetDesc> m_widgetDesc;
};

} // namespace Ptv::Module
