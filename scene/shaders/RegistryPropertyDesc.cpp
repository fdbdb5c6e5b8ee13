/*
 * Turns properties of shader registry nodes into module property descriptions. The entry point
 * chooses between the shader form and the plain form, and the shader form runs the plain one first
 * and then writes label, help and page onto its result. The plain form settles the module type
 * before anything else, because a property without one gets no description, and then brings the
 * default value to that type.
 */
#include "scene/shaders/RegistryPropertyDesc.h"

#include "module/ValueData.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/entities/USDModuleConversion.h"

#include "core/Log.h"
#include "module/ValueConverterBaseTypes.h"
#include "module/WidgetDescMgr.h"

namespace Ptv::SceneGraph {

std::shared_ptr<Module::PropertyDesc> createPropertyDescForRegistryProperty(const NdrProperty* const& property)
{
    // The cast also gives null for a null property, which then goes to the plain form and comes
    // back as an empty pointer.
    if (const auto* shaderProperty = dynamic_cast<const SdrShaderProperty*>(property))
        return createPropertyDescForSdrShaderProperty(shaderProperty);
    return createPropertyDescForNdrProperty(property);
}

Module::Type getModuleTypeForNdrProperty(const NdrProperty* const& property)
{
    return property ? getModuleType(property->GetTypeAsSdfType()) : Module::Type();
}

std::shared_ptr<Module::PropertyDesc> createPropertyDescForNdrProperty(const NdrProperty* const& property)
{
    if (!property)
        return nullptr;
    const NdrTokenMap& metadata = property->GetMetadata();
    const Module::Type type = getModuleTypeForNdrProperty(property);
    const QString info = QString::fromStdString(property->GetInfoString());
    if (type.getKind() == Module::Type::KindEmpty)
    {
        // A "terminal" property is dropped silently here; another type without a module kind is
        // dropped with a warning that carries the property's info text.
        if (property->GetType().GetString() != "terminal")
            Core::Log::warning(getSceneGraphLogCategory(), QStringLiteral("Undefined type for property: ") + info);
        return nullptr;
    }

    Module::Value defaultValue = toModuleValue(property->GetDefaultValue());
    // An empty default skips this branch and goes into the description as it is. Otherwise the
    // value must have exactly the property's type or it is converted.
    if (!defaultValue.isEmpty() && !(defaultValue.getType() == type))
    {
        // Both texts are taken before the conversion, since the second warning needs the original
        // value as well.
        const QString valueText = QString::fromStdString(defaultValue.toTypedString());
        const QString typeText = QString::fromStdString(type.toString());
        Core::Log::warning(getSceneGraphLogCategory(),
                           QStringLiteral("Type mismatch between default value '%1' and property type '%2' for "
                                          "property '%3'")
                               .arg(valueText, typeText, info));
        Module::Value converted = Module::ValueConverterBaseTypes().convert(defaultValue, type);
        if (!converted.isEmpty())
            defaultValue = std::move(converted);
        else
        {
            // When the conversion fails, the registry's default is given up for the type's own
            // default data, and only the log keeps its text.
            defaultValue = Module::Value(Module::Value::makeDefaultData(type));
            Core::Log::warning(getSceneGraphLogCategory(),
                               QStringLiteral("Fail to convert default value '%1' to property type '%2' for property "
                                              "'%3'")
                                   .arg(valueText, typeText, info));
        }
    }

    auto desc = std::make_shared<Module::PropertyDesc>(property->GetName().GetString(), type, defaultValue);
    copyNdrTokenMapToMetadata(desc->getMetadata(), metadata);
    desc->setWidgetDesc(Module::WidgetDescMgr::instance().getDefaultWidgetDesc(type));
    return desc;
}

std::shared_ptr<Module::PropertyDesc> createPropertyDescForSdrShaderProperty(const SdrShaderProperty* property)
{
    const NdrProperty* const plain = property;
    std::shared_ptr<Module::PropertyDesc> desc = createPropertyDescForNdrProperty(plain);
    if (!desc)
        return nullptr;
    // The plain form has already copied the registry's metadata, so these three setters come last
    // and win over entries copied under the same keys. An empty label, help or page removes such
    // an entry.
    Module::Metadata& metadata = desc->getMetadata();
    metadata.setDisplayName(property->GetLabel().GetString());
    metadata.setDescription(property->GetHelp());
    metadata.setGroup(property->GetPage().GetString());
    return desc;
}

void copyNdrTokenMapToMetadata(Module::Metadata& metadata, const NdrTokenMap& map)
{
    for (const auto& [key, value] : map)
        metadata.set(key.GetString(), value);
}

} // namespace Ptv::SceneGraph
