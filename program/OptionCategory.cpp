#include "program/OptionCategory.h"

#include <algorithm>

namespace Ptv::Program {

OptionCategory::OptionCategory(const QString& name)
    : m_name(name)
{
}

OptionCategory::OptionCategory(const QList<TypedCommandLineOption>& options)
    : m_options(options)
{
}

OptionCategory::OptionCategory(const QString& name, const QList<TypedCommandLineOption>& options)
    : m_options(options)
    , m_name(name)
{
}

void OptionCategory::addOption(const TypedCommandLineOption& option)
{
    m_options.append(option);
}

void OptionCategory::addOptions(const QList<TypedCommandLineOption>& options)
{
    m_options.append(options);
}

QStringList OptionCategory::optionNames() const
{
    QStringList names;
    names.reserve(m_options.size());
    for (const TypedCommandLineOption& option : m_options)
        names.append(option.names().first());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Ptv::Program
