/*
 * Gives the describing handlers a repeatable command order, since QHash returns its keys in no
 * fixed one.
 */
#include "program/CommandOptionDependentOptionHandler.h"

#include <algorithm>

namespace Ptv::Program {

QStringList CommandOptionDependentOptionHandler::sortedCommandNames() const
{
    QStringList names = m_commands.keys();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Ptv::Program
