/*
 * Registers the widget descriptors by key and answers which of them can edit a given type. The
 * constructor first fills the key map, then builds the list of defaults from it, so registration
 * has to come before the defaults. List queries filter the map through accepts, while lookups by
 * key or by default go straight to their entry. These answers then pass through resolve, which
 * swaps the shared descriptor for one made for the type when createForType supplies it;
 * forAllWidgetDescs alone hands out the shared ones.
 */
#include "module/WidgetDescMgr.h"

#include "module/WidgetDescAngleFloat.h"
#include "module/WidgetDescCheckbox.h"
#include "module/WidgetDescCheckbox2.h"
#include "module/WidgetDescCheckbox3.h"
#include "module/WidgetDescCheckbox4.h"
#include "module/WidgetDescColorLumFloat.h"
#include "module/WidgetDescColorRGBAFloat.h"
#include "module/WidgetDescColorRGBFloat.h"
#include "module/WidgetDescColorSpace.h"
#include "module/WidgetDescComboBoxEnum.h"
#include "module/WidgetDescMultilineText.h"
#include "module/WidgetDescPathExpression.h"
#include "module/WidgetDescPushButton.h"
#include "module/WidgetDescPushButton2.h"
#include "module/WidgetDescPushButton3.h"
#include "module/WidgetDescPushButton4.h"
#include "module/WidgetDescSinglelineText.h"
#include "module/WidgetDescSliderDouble.h"
#include "module/WidgetDescSliderDouble2.h"
#include "module/WidgetDescSliderDouble3.h"
#include "module/WidgetDescSliderDouble4.h"
#include "module/WidgetDescSliderFloat.h"
#include "module/WidgetDescSliderFloat2.h"
#include "module/WidgetDescSliderFloat3.h"
#include "module/WidgetDescSliderFloat4.h"
#include "module/WidgetDescSliderInt.h"
#include "module/WidgetDescSliderInt2.h"
#include "module/WidgetDescSliderInt3.h"
#include "module/WidgetDescSliderInt4.h"
#include "module/WidgetDescSliderUInt.h"
#include "module/WidgetDescSliderUInt2.h"
#include "module/WidgetDescSliderUInt3.h"
#include "module/WidgetDescSliderUInt4.h"
#include "module/WidgetDescUrl.h"

#include <algorithm>

namespace Ptv::Module {

WidgetDescMgr& WidgetDescMgr::instance()
{
    // A function-local static is constructed once, even when several threads make the first call
    // together.
    static WidgetDescMgr manager;
    return manager;
}

// The order of the registrations does not affect query results, since the map sorts by key; it
// would matter only if two descriptors had the same key, where the first wins.
WidgetDescMgr::WidgetDescMgr()
{
    addWidgetDesc(std::make_shared<WidgetDescPushButton>());
    addWidgetDesc(std::make_shared<WidgetDescPushButton2>());
    addWidgetDesc(std::make_shared<WidgetDescPushButton3>());
    addWidgetDesc(std::make_shared<WidgetDescPushButton4>());
    addWidgetDesc(std::make_shared<WidgetDescCheckbox>());
    addWidgetDesc(std::make_shared<WidgetDescCheckbox2>());
    addWidgetDesc(std::make_shared<WidgetDescCheckbox3>());
    addWidgetDesc(std::make_shared<WidgetDescCheckbox4>());
    addWidgetDesc(std::make_shared<WidgetDescSliderInt>());
    addWidgetDesc(std::make_shared<WidgetDescSliderInt2>());
    addWidgetDesc(std::make_shared<WidgetDescSliderInt3>());
    addWidgetDesc(std::make_shared<WidgetDescSliderInt4>());
    addWidgetDesc(std::make_shared<WidgetDescSliderUInt>());
    addWidgetDesc(std::make_shared<WidgetDescSliderUInt2>());
    addWidgetDesc(std::make_shared<WidgetDescSliderUInt3>());
    addWidgetDesc(std::make_shared<WidgetDescSliderUInt4>());
    addWidgetDesc(std::make_shared<WidgetDescSliderFloat>());
    addWidgetDesc(std::make_shared<WidgetDescSliderFloat2>());
    addWidgetDesc(std::make_shared<WidgetDescSliderFloat3>());
    addWidgetDesc(std::make_shared<WidgetDescSliderFloat4>());
    addWidgetDesc(std::make_shared<WidgetDescSliderDouble>());
    addWidgetDesc(std::make_shared<WidgetDescSliderDouble2>());
    addWidgetDesc(std::make_shared<WidgetDescSliderDouble3>());
    addWidgetDesc(std::make_shared<WidgetDescSliderDouble4>());
    addWidgetDesc(std::make_shared<WidgetDescColorLumFloat>());
    addWidgetDesc(std::make_shared<WidgetDescColorRGBFloat>());
    addWidgetDesc(std::make_shared<WidgetDescColorRGBAFloat>());
    // Registered over the "dummy" enum as a prototype: accepts matches it to any enum type, and
    // resolve then replaces it with a combo box for the real enum.
    addWidgetDesc(std::make_shared<WidgetDescComboBoxEnum>());
    addWidgetDesc(std::make_shared<WidgetDescAngleFloat>());
    addWidgetDesc(std::make_shared<WidgetDescColorSpace>());
    addWidgetDesc(std::make_shared<WidgetDescSinglelineText>());
    addWidgetDesc(std::make_shared<WidgetDescMultilineText>());
    addWidgetDesc(std::make_shared<WidgetDescPathExpression>());
    addWidgetDesc(std::make_shared<WidgetDescUrl>());

    // Where several widgets edit a kind, this table decides: float3 starts with slider_float3
    // although color_rgb_float accepts it too. Enum kinds have no row, so getDefaultWidgetDesc
    // returns null for an enum type unless a default is set for it later.
    const std::pair<int, const char*> defaults[] = {
        {Type::KindBool, "pushbutton_bool"},   {Type::KindBool2, "pushbutton_bool2"},
        {Type::KindBool3, "pushbutton_bool3"}, {Type::KindBool4, "pushbutton_bool4"},
        {Type::KindInt, "slider_int"},         {Type::KindInt2, "slider_int2"},
        {Type::KindInt3, "slider_int3"},       {Type::KindInt4, "slider_int4"},
        {Type::KindUInt, "slider_uint"},       {Type::KindUInt2, "slider_uint2"},
        {Type::KindUInt3, "slider_uint3"},     {Type::KindUInt4, "slider_uint4"},
        {Type::KindFloat, "slider_float"},     {Type::KindFloat2, "slider_float2"},
        {Type::KindFloat3, "slider_float3"},   {Type::KindFloat4, "slider_float4"},
        {Type::KindDouble, "slider_double"},   {Type::KindDouble2, "slider_double2"},
        {Type::KindDouble3, "slider_double3"}, {Type::KindDouble4, "slider_double4"},
        {Type::KindColorRGB, "color_rgb_float"}, {Type::KindColorRGBA, "color_rgba_float"},
        {Type::KindString, "singleline_text"},
    };
    // The result is not checked: a key that matches no registered descriptor leaves its kind
    // without a default.
    for (const auto& [kind, key] : defaults)
        setDefaultWidgetDesc(Type(kind), key);
}

WidgetDescMgr::~WidgetDescMgr() = default;

bool WidgetDescMgr::accepts(const WidgetDesc& desc, const Type& type)
{
    const std::vector<Type>& accepted = desc.getAcceptedTypes();
    // Enums are compared by kind alone, because the registered combo box holds the "dummy" enum
    // and would not equal a type with another enum. The other kinds need full equality with an
    // accepted type.
    if (type.getKind() == Type::KindEnum) {
        return std::any_of(accepted.begin(), accepted.end(),
                           [](const Type& held) { return held.getKind() == Type::KindEnum; });
    }
    return std::find(accepted.begin(), accepted.end(), type) != accepted.end();
}

WidgetDescMgr::WidgetDescPtr WidgetDescMgr::resolve(const WidgetDescPtr& desc, const Type& type)
{
    // An empty type gives nothing to specialize for, so the shared descriptor is returned as it
    // is; the same happens when createForType yields null.
    if (type.getKind() != Type::KindEmpty) {
        if (WidgetDescPtr own = desc->createForType(type))
            return own;
    }
    return desc;
}

bool WidgetDescMgr::addWidgetDesc(WidgetDescPtr desc)
{
    if (!desc)
        return false;
    // Indexing creates a null entry for a new key, so a non-null entry means the key is taken. The
    // earlier descriptor then stays and the new one is dropped.
    WidgetDescPtr& entry = m_widgetDescs[desc->getKey()];
    if (entry)
        return false;
    entry = std::move(desc);
    return true;
}

bool WidgetDescMgr::setDefaultWidgetDesc(const Type& type, const std::string& key)
{
    // The first default set for a type is kept; a later call for an equal type changes nothing,
    // even with another key.
    for (const auto& [held, desc] : m_defaultWidgetDescs) {
        if (held == type)
            return false;
    }
    const auto it = m_widgetDescs.find(key);
    if (it == m_widgetDescs.end() || !it->second)
        return false;
    // Stores the descriptor already resolved, but getDefaultWidgetDesc resolves it again on each
    // request, so an enum default can yield a new object per call.
    m_defaultWidgetDescs.emplace_back(type, resolve(it->second, type));
    return true;
}

WidgetDescMgr::WidgetDescPtr WidgetDescMgr::getDefaultWidgetDesc(const Type& type) const
{
    for (const auto& [held, desc] : m_defaultWidgetDescs) {
        if (held == type)
            return resolve(desc, type);
    }
    return nullptr;
}

// The key alone selects the descriptor: accepts is not consulted, so asking for "slider_int" with
// a string type is not rejected here. Callers that need a matching widget check accepts
// themselves.
WidgetDescMgr::WidgetDescPtr WidgetDescMgr::getWidgetDesc(const std::string& key, const Type& type) const
{
    const auto it = m_widgetDescs.find(key);
    if (it == m_widgetDescs.end() || !it->second)
        return nullptr;
    return resolve(it->second, type);
}

std::vector<WidgetDescMgr::WidgetDescPtr> WidgetDescMgr::getWidgetDescList(const Type& type) const
{
    std::vector<WidgetDescPtr> result;
    result.reserve(8);
    // Returning true each time keeps the walk going to the last match; for bool4, checkbox_bool4
    // lands before pushbutton_bool4.
    forAllWidgetDescs(type, [&result, type](const WidgetDescPtr& desc) {
        result.push_back(resolve(desc, type));
        return true;
    });
    return result;
}

void WidgetDescMgr::forAllWidgetDescs(const Type& type, const std::function<bool(const WidgetDescPtr&)>& function) const
{
    // No widget edits the empty type, and calling an empty std::function would throw.
    if (type.getKind() == Type::KindEmpty || !function)
        return;
    for (const auto& [key, desc] : m_widgetDescs) {
        // The callback comes last in the condition, so it runs only for accepted descriptors, and
        // its false result is what ends the walk.
        if (desc && accepts(*desc, type) && !function(desc))
            return;
    }
}

} // namespace Ptv::Module
