/*
 * Checks how WidgetDescMgr hands out widget descriptors: by key, as the default of a type, as a
 * list for a type, and through a visiting walk. Lookups go to the shared instance(), while
 * registration is tried on a separate manager so that the shared one stays unchanged. Pointer
 * equality tells a registered, shared descriptor from one built for the call. The enum combo box
 * is the special case: it is built anew around the requested type, whereas the other descriptors
 * are returned as registered.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "module/EnumDesc.h"
#include "module/IWidgetDescSlider.h"
#include "module/WidgetDescComboBoxEnum.h"
#include "module/WidgetDescMgr.h"
#include "module/WidgetDescSliderFloat.h"
#include "module/WidgetDescUrl.h"

namespace {

using namespace Ptv::Module;

std::vector<std::string> widgetKeys(const std::vector<WidgetDescMgr::WidgetDescPtr>& list)
{
    std::vector<std::string> keys;
    for (const auto& desc : list)
        keys.push_back(desc->getKey());
    return keys;
}

/// The registered descriptor of every key (resolved for the empty type).
std::vector<WidgetDescMgr::WidgetDescPtr> widgetAll(const WidgetDescMgr& mgr, const std::vector<std::string>& keys)
{
    // The result runs parallel to keys: a key that resolves to null still takes a slot, so index i
    // means the same entry in both vectors.
    std::vector<WidgetDescMgr::WidgetDescPtr> all;
    for (const std::string& key : keys)
        all.push_back(mgr.getWidgetDesc(key, Type()));
    return all;
}

const std::vector<std::string> widgetKeyList = {
    "pushbutton_bool", "pushbutton_bool2", "pushbutton_bool3", "pushbutton_bool4", "checkbox_bool",
    "checkbox_bool2",  "checkbox_bool3",   "checkbox_bool4",   "slider_int",      "slider_int2",
    "slider_int3",     "slider_int4",      "slider_uint",      "slider_uint2",    "slider_uint3",
    "slider_uint4",    "slider_float",     "slider_float2",    "slider_float3",   "slider_float4",
    "slider_double",   "slider_double2",   "slider_double3",   "slider_double4",  "color_lum_float",
    "color_rgb_float", "color_rgba_float", "combobox_enum",    "angle_float",     "color_space",
    "singleline_text", "multiline_text",   "path_expression",  "url"};

TEST(ModuleWidgetDescTest, Descriptors)
{
    const WidgetDescMgr& mgr = WidgetDescMgr::instance();
    // A set drops duplicates, so replacing one key with a copy of another would leave 33. A
    // doubled key would also distort the per-kind counts below.
    EXPECT_EQ(std::set<std::string>(widgetKeyList.begin(), widgetKeyList.end()).size(), 34u);
    const auto all = widgetAll(mgr, widgetKeyList);
    std::map<int, int> acceptingKind; // kind -> number of descriptors accepting it
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_NE(all[i], nullptr) << widgetKeyList[i];
        EXPECT_EQ(all[i]->getKey(), widgetKeyList[i]);
        const auto& accepted = all[i]->getAcceptedTypes();
        // The two colour descriptors accept a colour kind and the float vector of the same size:
        // color_rgb_float takes KindColorRGB and KindFloat3, hence 2 instead of 1.
        const bool colour = widgetKeyList[i] == "color_rgb_float" || widgetKeyList[i] == "color_rgba_float";
        EXPECT_EQ(accepted.size(), colour ? 2u : 1u) << widgetKeyList[i];
        for (const Type& type : accepted) {
            EXPECT_EQ(type.getModifier(), Type::ModifierNone);
            ++acceptingKind[type.getKind()];
            // A null from createForType means that the registered descriptor serves as it is. The
            // combo box is left out because it needs a new object for each enum type, which
            // ListsAndEnums covers.
            if (widgetKeyList[i] != "combobox_enum") {
                EXPECT_EQ(type.getMeta(), nullptr);
                // Every class but the combo box serves every type itself.
                EXPECT_EQ(all[i]->createForType(type), nullptr);
                EXPECT_EQ(all[i]->createForType(Type(Type::KindVoid)), nullptr);
                EXPECT_EQ(all[i]->createForType(Type::makeEnum(std::make_shared<EnumDesc>("E"))), nullptr);
            }
        }
    }
    // These are slider_float, color_lum_float and angle_float. operator[] yields 0 for a kind that
    // nothing accepts, so a lost descriptor shows up as a wrong count.
    EXPECT_EQ(acceptingKind[Type::KindFloat], 3);
    EXPECT_EQ(acceptingKind[Type::KindBool3], 2);
    EXPECT_EQ(acceptingKind[Type::KindFloat3], 2);
    EXPECT_EQ(acceptingKind[Type::KindFloat4], 2);
    EXPECT_EQ(acceptingKind[Type::KindString], 5);
    EXPECT_EQ(acceptingKind[Type::KindEnum], 1);

    const auto rgb = mgr.getWidgetDesc("color_rgb_float", Type());
    EXPECT_EQ(rgb->getAcceptedTypes(), (std::vector<Type>{Type(Type::KindColorRGB), Type(Type::KindFloat3)}));
    EXPECT_EQ(rgb->getDisplayName(), "Color RGB");
    EXPECT_EQ(mgr.getWidgetDesc("color_lum_float", Type())->getDisplayName(), "Color Grayscale");
    EXPECT_EQ(mgr.getWidgetDesc("slider_uint2", Type())->getDisplayName(), "Slider UInt2");
    EXPECT_EQ(mgr.getWidgetDesc("pushbutton_bool3", Type())->getDisplayName(), "Push Button3");
    EXPECT_NE(dynamic_cast<const IWidgetDescSlider*>(mgr.getWidgetDesc("slider_double4", Type()).get()), nullptr);

    const WidgetDescUrl url;
    EXPECT_EQ(url.getIntOption(), 0);
    EXPECT_EQ(url.getTextOption(), "");
    const WidgetDescUrl urlWithOptions(2, "x");
    EXPECT_EQ(urlWithOptions.getIntOption(), 2);
    EXPECT_EQ(urlWithOptions.getTextOption(), "x");
    EXPECT_EQ(urlWithOptions.getKey(), "url");
    EXPECT_EQ(urlWithOptions.getDisplayName(), "Url");
    EXPECT_EQ(urlWithOptions.getAcceptedTypes(), std::vector<Type>{Type(Type::KindString)});

    // Destroyed once through a pointer typed for the base.
    std::weak_ptr<const WidgetDesc> watch;
    {
        const std::shared_ptr<const WidgetDesc> base = std::make_shared<WidgetDescSliderFloat>();
        watch = base;
    }
    EXPECT_TRUE(watch.expired());
}

TEST(ModuleWidgetDescTest, Defaults)
{
    const WidgetDescMgr& mgr = WidgetDescMgr::instance();
    // Each row pairs an unmodified kind with its default key. The default is a registered choice,
    // not the first match: the list for KindString starts with color_space, yet its default is
    // singleline_text.
    const struct
    {
        int kind;
        const char* key;
    } defaults[] = {{Type::KindBool, "pushbutton_bool"},   {Type::KindBool4, "pushbutton_bool4"},
                    {Type::KindInt2, "slider_int2"},       {Type::KindUInt, "slider_uint"},
                    {Type::KindFloat3, "slider_float3"},   {Type::KindDouble4, "slider_double4"},
                    {Type::KindColorRGB, "color_rgb_float"}, {Type::KindColorRGBA, "color_rgba_float"},
                    {Type::KindString, "singleline_text"}};
    for (const auto& d : defaults) {
        const auto desc = mgr.getDefaultWidgetDesc(Type(d.kind));
        ASSERT_NE(desc, nullptr) << d.key;
        EXPECT_EQ(desc->getKey(), d.key);
        EXPECT_EQ(desc, mgr.getDefaultWidgetDesc(Type(d.kind))); // the shared instance
        EXPECT_EQ(desc, mgr.getWidgetDesc(d.key, Type(d.kind)));
    }
    for (const int kind : {Type::KindVoid, Type::KindSpotColor, Type::KindMatrix3f, Type::KindMatrix4d,
                           Type::KindTransform, Type::KindPlugin, Type::KindList, Type::KindEnum, Type::KindStruct,
                           Type::KindMatrix, Type::KindCustom})
        EXPECT_EQ(mgr.getDefaultWidgetDesc(Type(kind)), nullptr) << kind;
    // The modifier is part of the lookup: a plain float defaults to slider_float, while the same
    // kind marked uniform or varying has no default.
    EXPECT_EQ(mgr.getDefaultWidgetDesc(Type(Type::KindFloat, Type::ModifierUniform)), nullptr);
    EXPECT_EQ(mgr.getDefaultWidgetDesc(Type(Type::KindFloat, Type::ModifierVarying)), nullptr);
    EXPECT_EQ(mgr.getDefaultWidgetDesc(Type::makeEnum(std::make_shared<EnumDesc>("E"))), nullptr);

    // Registration refuses taken keys and types; the first stays.
    WidgetDescMgr own;
    // A newly built manager already holds the standard descriptors. Keeping this pointer lets the
    // test compare identity, not just the key, after the refused insertion.
    const auto before = own.getWidgetDesc("slider_float", Type());
    EXPECT_FALSE(own.addWidgetDesc(std::make_shared<WidgetDescSliderFloat>()));
    EXPECT_EQ(own.getWidgetDesc("slider_float", Type()), before);
    EXPECT_FALSE(own.setDefaultWidgetDesc(Type(Type::KindFloat), "angle_float"));
    EXPECT_EQ(own.getDefaultWidgetDesc(Type(Type::KindFloat))->getKey(), "slider_float");
    // KindVoid has no default yet, so this refusal comes from the unknown key and not from a taken
    // type.
    EXPECT_FALSE(own.setDefaultWidgetDesc(Type(Type::KindVoid), "no_such_key"));
    // Accepted because only the unmodified float had a default. The descriptor's own accepted type
    // has no modifier, so setting a default does not require the modifiers to match.
    EXPECT_TRUE(own.setDefaultWidgetDesc(Type(Type::KindFloat, Type::ModifierUniform), "angle_float"));
    EXPECT_EQ(own.getDefaultWidgetDesc(Type(Type::KindFloat, Type::ModifierUniform))->getKey(), "angle_float");
}

TEST(ModuleWidgetDescTest, ListsAndEnums)
{
    const WidgetDescMgr& mgr = WidgetDescMgr::instance();
    const struct
    {
        // The uniform float row expects an empty list although the plain float row has three keys.
        // The vectors are compared element by element, so the ascending key order counts too.
        Type type;
        std::vector<std::string> keys;
    } lists[] = {
        {Type(Type::KindFloat), {"angle_float", "color_lum_float", "slider_float"}},
        {Type(Type::KindFloat3), {"color_rgb_float", "slider_float3"}},
        {Type(Type::KindFloat4), {"color_rgba_float", "slider_float4"}},
        {Type(Type::KindBool), {"checkbox_bool", "pushbutton_bool"}},
        {Type(Type::KindString), {"color_space", "multiline_text", "path_expression", "singleline_text", "url"}},
        {Type(Type::KindFloat, Type::ModifierUniform), {}},
        {Type(Type::KindSpotColor), {}},
        {Type(), {}},
    };
    for (const auto& l : lists)
        EXPECT_EQ(widgetKeys(mgr.getWidgetDescList(l.type)), l.keys) << l.type.toString();

    // An enum type gets a new combo box bound to its own description, on
    // every call and whatever its modifier.
    const auto modes = std::make_shared<EnumDesc>("Modes");
    modes->addItem("a", 0);
    // A uniform float gets an empty list above, but an enum type keeps its combo box in spite of a
    // modifier.
    const Type modeType = Type::makeEnum(modes, Type::ModifierVarying);
    const auto first = mgr.getWidgetDescList(modeType);
    const auto second = mgr.getWidgetDescList(modeType);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(first[0]->getKey(), "combobox_enum");
    ASSERT_EQ(first[0]->getAcceptedTypes().size(), 1u);
    EXPECT_EQ(first[0]->getAcceptedTypes()[0].getEnumDesc(), modes);
    EXPECT_NE(first[0], mgr.getWidgetDesc("combobox_enum", Type()));

    // By key: the combo box resolves for any non-empty type.
    const auto forFloat = mgr.getWidgetDesc("combobox_enum", Type(Type::KindFloat));
    // A type without an enum description still yields a new combo box, bound to an empty enum
    // named "dummy", so its accepted type has a description to read.
    ASSERT_NE(forFloat, nullptr);
    EXPECT_NE(forFloat, mgr.getWidgetDesc("combobox_enum", Type()));
    const auto dummy = forFloat->getAcceptedTypes()[0].getEnumDesc();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->getName(), "dummy");
    EXPECT_EQ(dummy->getItemCount(), 0u);
    EXPECT_EQ(mgr.getWidgetDesc("combobox_enum", Type()), mgr.getWidgetDesc("combobox_enum", Type()));
    // Lookup by key does not ask whether the descriptor accepts the type: slider_float comes back
    // for an enum type as well.
    EXPECT_EQ(mgr.getWidgetDesc("slider_float", modeType), mgr.getWidgetDesc("slider_float", Type()));
    EXPECT_EQ(mgr.getWidgetDesc("no_such_key", Type(Type::KindFloat)), nullptr);

    // The walk hands out the registered descriptors and stops on false.
    std::vector<std::string> visited;
    // For KindFloat the walk would meet angle_float, color_lum_float and slider_float; returning
    // false after the first leaves a single entry in visited.
    mgr.forAllWidgetDescs(Type(Type::KindFloat), [&visited](const WidgetDescMgr::WidgetDescPtr& desc) {
        visited.push_back(desc->getKey());
        return false;
    });
    EXPECT_EQ(visited, std::vector<std::string>{"angle_float"});
    WidgetDescMgr::WidgetDescPtr registered;
    mgr.forAllWidgetDescs(modeType, [&registered](const WidgetDescMgr::WidgetDescPtr& desc) {
        registered = desc;
        return true;
    });
    // Unlike getWidgetDescList, the walk passes the registered combo box for an enum type, so what
    // it hands out is not bound to modes.
    EXPECT_EQ(registered, mgr.getWidgetDesc("combobox_enum", Type()));
}

} // namespace
