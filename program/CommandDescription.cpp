/*
 * Collects the option categories of one subcommand and flattens them on demand, either into a full
 * option list or into a list of first names.
 */
#include "program/CommandDescription.h"

#include <set>

namespace Ptv::Program {

CommandDescription::CommandDescription(const QString& name, const QString& description)
    : m_name(name)
    , m_description(description)
{
}

void CommandDescription::addCategory(const OptionCategory& category)
{
    m_categories.append(category);
}

QList<TypedCommandLineOption> CommandDescription::toCommandLineOptions() const
{
    // An option held by two categories appears twice in this list; only optionNames() merges
    // repeats.
    QList<TypedCommandLineOption> options;
    for (const OptionCategory& category : m_categories)
        options.append(category.options());
    return options;
}

QStringList CommandDescription::optionNames() const
{
    // The set sorts and drops repeats in one go: categories with "b", "a" and "a" give "a", "b".
    std::set<QString> names;
    for (const OptionCategory& category : m_categories) {
        for (const QString& name : category.optionNames())
            names.insert(name);
    }
    return QStringList(names.begin(), names.end());
}

} // namespace Ptv::Program
