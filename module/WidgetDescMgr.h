#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/Type.h"

namespace Ptv::Module {

class WidgetDesc;

/// The process-wide registry of editor-widget descriptors: one shared
/// instance of every descriptor class under its key, and the default widget
/// of each plain type. Every answer is resolved for the type asked
/// (`WidgetDesc::createForType`), so an enum type gets a combo box bound to
/// its own enum. Filled by the constructor, read-only afterwards.
class WidgetDescMgr
{
public:
    using WidgetDescPtr = std::shared_ptr<const WidgetDesc>;

    /// The one manager of the process, built on first use.
    static WidgetDescMgr& instance();

    /// Registers every descriptor class and the defaults of the plain types.
    WidgetDescMgr();
    ~WidgetDescMgr();
    WidgetDescMgr(const WidgetDescMgr&) = delete;
    WidgetDescMgr& operator=(const WidgetDescMgr&) = delete;

    /// False when a descriptor is registered under its key already.
    bool addWidgetDesc(WidgetDescPtr desc);
    /// Names the descriptor registered under `key` the default of `type`;
    /// false when the type has a default or nothing is registered there.
    bool setDefaultWidgetDesc(const Type& type, const std::string& key);

    /// The default widget of the type (an equal type: kind, modifier and
    /// metadata); null when it has none.
    WidgetDescPtr getDefaultWidgetDesc(const Type& type) const;
    /// The descriptor registered under `key`, resolved for the type; null
    /// when none is.
    WidgetDescPtr getWidgetDesc(const std::string& key, const Type& type) const;
    /// Every widget that edits the type, in key order, resolved for it.
    std::vector<WidgetDescPtr> getWidgetDescList(const Type& type) const;
    /// Calls `function` with every registered descriptor (not resolved)
    /// that edits the type, in key order, until it returns false.
    void forAllWidgetDescs(const Type& type, const std::function<bool(const WidgetDescPtr&)>& function) const;

    /// Whether the descriptor edits the type: for an enum type, any enum
    /// among its accepted types; otherwise an equal accepted type.
    static bool accepts(const WidgetDesc& desc, const Type& type);
    /// The descriptor's own for the type, or the descriptor itself.
    static WidgetDescPtr resolve(const WidgetDescPtr& desc, const Type& type);

private:
    std::map<std::string, WidgetDescPtr> m_widgetDescs;
    std::vector<std::pair<Type, WidgetDescPtr>> m_defaultWidgetDescs;
};

} // namespace Ptv::Module
