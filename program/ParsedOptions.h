#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Ptv::Program {

/// Result of parsing a command line: the typed value of each option by its
/// first name (every flag present, false when not given; defaults filled
/// in) and the positional arguments in command-line order.
struct ParsedOptions
{
    QHash<QString, QVariant> values;
    QStringList positionalArguments;

    bool contains(const QString& name) const { return values.contains(name); }
    QVariant value(const QString& name) const { return values.value(name); }
};

} // namespace Ptv::Program
