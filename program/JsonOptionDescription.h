#pragma once

// JSON forms of options, categories and commands for `--opt-descr`.

#include "program/CommandDescription.h"
#include "program/OptionCategory.h"
#include "program/TypedCommandLineOption.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace Ptv::Program {

QJsonArray jsonStringArray(const QStringList& strings);
/// "name", "alternate names", "description", "type", "default".
QJsonObject jsonOptionObject(const TypedCommandLineOption& option);
/// "name", "description", "options" (sorted first names).
QJsonObject jsonCategoryObject(const OptionCategory& category);
/// "name", "description", "options" (each with its "category"), "categories".
QJsonObject jsonCommandObject(const CommandDescription& command);
/// Appends the global options to the object's "options" array.
void jsonAppendGlobalOptions(QJsonObject& object, const OptionCategory& globalOptions);

} // namespace Ptv::Program
