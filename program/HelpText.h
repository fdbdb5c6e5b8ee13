#pragma once

// The text help of the program: usage blocks, option categories and options,
// word-wrapped to a width with an indentation.

#include "program/CommandDescription.h"
#include "program/OptionCategory.h"
#include "program/TypedCommandLineOption.h"

#include <QList>
#include <QString>

namespace Ptv::Program {

/// Columns and rows of the console window of standard output; false (and
/// the outputs untouched) when there is none, as when output is redirected.
bool getConsoleSize(int& width, int& height);

/// Wraps every line of `text` into lines of at most `width` characters that
/// start with `indentation` blanks; every output line ends with a line feed.
QString wrapText(const QString& text, int width, int indentation);
/// Places one word after the indentation text, cutting it into pieces of the
/// free width when it is too long; `lineLength` receives the length of the
/// last line.
QString wrapFirstWord(const QString& indentation, const QString& word, int width, int& lineLength);

QString helpUsageText(const QString& programName, const QList<const CommandDescription*>& commands, int width,
                      int indentation);
QString helpCommandUsageText(const QString& programName, const CommandDescription& command, int width,
                             int indentation);
QString helpCommandOptionsText(const CommandDescription& command, int width, int indentation, bool showHidden);
QString helpCategoryText(const OptionCategory& category, int width, int indentation, bool showHidden);
QString helpOptionText(const TypedCommandLineOption& option, int width, int indentation);

/// The option's names, each with one dash when one character long and two
/// otherwise, joined with ", ".
QString dashedOptionNames(const TypedCommandLineOption& option);

} // namespace Ptv::Program
