#include "program/JsonOptionDescription.h"

#include "program/OptionValues.h"

namespace Ptv::Program {

QJsonArray jsonStringArray(const QStringList& strings)
{
    QJsonArray array;
    for (const QString& text : strings)
        array.append(text);
    return array;
}

QJsonObject jsonOptionObject(const TypedCommandLineOption& option)
{
    QJsonObject object;
    const QStringList names = option.names();
    object.insert(QStringLiteral("name"), names.first());
    if (names.size() > 1)
        object.insert(QStringLiteral("alternate names"), jsonStringArray(names.mid(1)));
    if (!option.description().isEmpty())
        object.insert(QStringLiteral("description"), option.description());
    object.insert(QStringLiteral("type"), documentedTypeName(option.valueType()));
    const QStringList defaults = option.defaultValues();
    if (defaults.size() == 1 && option.valueType() != QMetaType::QStringList)
        object.insert(QStringLiteral("default"), defaults.first());
    else if (!defaults.isEmpty())
        object.insert(QStringLiteral("default"), jsonStringArray(defaults));
    return object;
}

QJsonObject jsonCategoryObject(const OptionCategory& category)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), category.name());
    if (!category.description().isEmpty())
        object.insert(QStringLiteral("description"), category.description());
    object.insert(QStringLiteral("options"), jsonStringArray(category.optionNames()));
    return object;
}

QJsonObject jsonCommandObject(const CommandDescription& command)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), command.name());
    if (!command.description().isEmpty())
        object.insert(QStringLiteral("description"), command.description());
    QJsonArray options;
    QJsonArray categories;
    for (const OptionCategory& category : command.categories()) {
        for (const TypedCommandLineOption& option : category.options()) {
            QJsonObject optionObject = jsonOptionObject(option);
            optionObject.insert(QStringLiteral("category"), category.name());
            options.append(optionObject);
        }
        categories.append(jsonCategoryObject(category));
    }
    object.insert(QStringLiteral("options"), options);
    object.insert(QStringLiteral("categories"), categories);
    return object;
}

void jsonAppendGlobalOptions(QJsonObject& object, const OptionCategory& globalOptions)
{
    QJsonArray options = object.value(QStringLiteral("options")).toArray();
    for (const TypedCommandLineOption& option : globalOptions.options())
        options.append(jsonOptionObject(option));
    object.insert(QStringLiteral("options"), options);
}

} // namespace Ptv::Program
