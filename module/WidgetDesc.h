#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/Type.h"

namespace Ptv::Module {

/// Describes the kind of editor widget that edits a module value: its key
/// (the widget kind's identifier, such as "slider_float"), the value types
/// it edits and its display name. Complete after construction and shared as
/// a pointer to const.
class WidgetDesc
{
public:
    WidgetDesc(std::string key, std::vector<Type> acceptedTypes, std::string displayName);
    virtual ~WidgetDesc();
    WidgetDesc(const WidgetDesc&) = delete;
    WidgetDesc& operator=(const WidgetDesc&) = delete;

    const std::string& getKey() const { return m_key; }
    const std::vector<Type>& getAcceptedTypes() const { return m_acceptedTypes; }
    const std::string& getDisplayName() const { return m_displayName; }

    /// A descriptor of its own for the concrete type, or null when this one
    /// serves the type as it is (every descriptor but the enum combo box).
    virtual std::shared_ptr<const WidgetDesc> createForType(const Type& type) const;

protected:
    /// Bare types (modifier 0, no metadata) of the kind codes.
    static std::vector<Type> typesOfKinds(std::initializer_list<int> kinds);

private:
    std::string m_key;
    std::vector<Type> m_acceptedTypes;
    std::string m_displayName;
};

} // namespace Ptv::Module
