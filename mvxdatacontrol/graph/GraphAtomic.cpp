/*
 * Gives node kinds their neutral default answers and turns value-type flags into module types for
 * plug-in descriptions. Subclasses override the virtual getters, while getColoredIcon is shared by
 * all and builds on whatever getIcon returns. Both property helpers pass their flags through
 * getModuleTypes, so inputs and outputs read the flags alike.
 */
#include "mvxdatacontrol/graph/GraphAtomic.h"

#include "module/PluginDesc.h"
#include "module/PropertyDesc.h"
#include "module/Type.h"
#include "mvxdatacontrol/resources/IconWithBackground.h"

namespace Ptv::MVXDataControl {

GraphAtomic::GraphAtomic(QString url)
    : m_url(std::move(url))
{
}

GraphAtomic::~GraphAtomic() = default;

QString GraphAtomic::getLabel() const
{
    return QString();
}

QColor GraphAtomic::getColor() const
{
    return QColor(Qt::black);
}

QString GraphAtomic::getDescription() const
{
    return QString();
}

QString GraphAtomic::getCategory() const
{
    return QString();
}

bool GraphAtomic::isPassthrough() const
{
    return false;
}

// The empty default can be handed to addInputProperty or addOutputProperty, which then return
// false.
std::shared_ptr<Ptv::Module::PluginDesc> GraphAtomic::createPluginDesc() const
{
    return nullptr;
}

QIcon GraphAtomic::getIcon() const
{
    return QIcon();
}

// getIcon is virtual, so a subclass that overrides only getIcon gets the matching coloured icon
// too.
QIcon GraphAtomic::getColoredIcon(const QColor& color) const
{
    return Ptv::Core::makeIconWithBackground(getIcon(), color);
}

// Tests each table row against the flags. For example 0x8102 gives a varying float (0x2), a plain
// float (0x100) and a string (0x8000). Bits without a row, such as 0x8, add nothing.
std::vector<Ptv::Module::Type> getModuleTypes(int valueTypeFlags)
{
    using Ptv::Module::Type;
    // Row order is result order, and the first type becomes the property's own type, so moving a
    // row can change what a property with several flags is.
    static const struct
    {
        int flag;
        int kind;
        int modifier;
    } table[] = {
        {0x1, Type::KindColorRGBA, Type::ModifierVarying},
        {0x2, Type::KindFloat, Type::ModifierVarying},
        {0x4, Type::KindBool, Type::ModifierNone},
        {0x10, Type::KindInt, Type::ModifierNone},
        {0x20, Type::KindInt2, Type::ModifierNone},
        {0x40, Type::KindInt3, Type::ModifierNone},
        {0x80, Type::KindInt4, Type::ModifierNone},
        {0x100, Type::KindFloat, Type::ModifierNone},
        {0x200, Type::KindFloat2, Type::ModifierNone},
        {0x400, Type::KindFloat3, Type::ModifierNone},
        {0x800, Type::KindFloat4, Type::ModifierNone},
        {0x1000, Type::KindTransform, Type::ModifierNone},
        {0x4000, Type::KindString, Type::ModifierNone},
        {0x10000, Type::KindVoid, Type::ModifierNone},
    };
    std::vector<Type> types;
    for (const auto& entry : table) {
        // The path flag 0x8000 has no row; it is checked during the 0x4000 row, which keeps the
        // string ahead of Void.
        if (valueTypeFlags & entry.flag)
            types.emplace_back(entry.kind, entry.modifier);
        // A path is a string too, listed once when both flags are set.
        if (entry.flag == 0x4000 && (valueTypeFlags & 0x8000) && !(valueTypeFlags & 0x4000))
            types.emplace_back(Type::KindString, Type::ModifierNone);
    }
    return types;
}

bool addInputProperty(const std::shared_ptr<Ptv::Module::PluginDesc>& desc, const std::string& name,
                      int valueTypeFlags)
{
    // An empty description short-circuits to false before any property is built.
    return desc && desc->addInput(std::make_shared<Ptv::Module::PropertyDesc>(name, getModuleTypes(valueTypeFlags)));
}

bool addOutputProperty(const std::shared_ptr<Ptv::Module::PluginDesc>& desc, const std::string& name,
                       int valueTypeFlags)
{
    return desc && desc->addOutput(std::make_shared<Ptv::Module::PropertyDesc>(name, getModuleTypes(valueTypeFlags)));
}

} // namespace Ptv::MVXDataControl
