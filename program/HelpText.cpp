/*
 * Builds the text help as strings; nothing is printed here. The help functions assemble usage,
 * category and option blocks and pass their running text through wrapText(), which in turn uses
 * wrapFirstWord() to start each output line. Headings and option names sit at column 0, usage
 * lines and command names at half the indentation, and most descriptions at the full indentation.
 * The width counts QString characters and includes the indentation.
 */
#include "program/HelpText.h"

#include "platform/ConsoleSize.h"

#include <algorithm>

namespace Ptv::Program {

namespace {

const QLatin1Char blank(' ');
const QLatin1Char lineFeed('\n');

QList<TypedCommandLineOption> sortedByFirstName(QList<TypedCommandLineOption> options)
{
    // Works on the by-value copy, so the category keeps its own order. Every option needs at least
    // one name, since first() must not be called on an empty list.
    std::stable_sort(options.begin(), options.end(),
                     [](const TypedCommandLineOption& a, const TypedCommandLineOption& b) {
                         return a.names().first() < b.names().first();
                     });
    return options;
}

} // namespace

bool getConsoleSize(int& width, int& height)
{
    return Ptv::Platform::consoleWindowSize(width, height);
}

// Cuts by recursion, each call placing one piece. With 2 blanks, width 6 and "abcdefghij", 4
// characters fit beside the blanks: the lines hold "abcd", "efgh" and "ij", and `lineLength` ends
// as 4, the length of the last line alone.
QString wrapFirstWord(const QString& indentation, const QString& word, int width, int& lineLength)
{
    QString indent = indentation;
    // An indentation wider than the whole line is dropped, for this piece and for those that
    // follow.
    if (indent.size() > width)
        indent.clear();
    if (indent.size() + word.size() <= width) {
        lineLength = static_cast<int>(indent.size() + word.size());
        return indent + word;
    }
    const int freeWidth = width - static_cast<int>(indent.size());
    // Reached when the indentation fills the line exactly, as with 12 blanks and width 12, or when
    // the width is zero or negative. Cutting here would take pieces of no length and never finish.
    if (freeWidth <= 0) {
        // No room beside the indentation: the word goes without it, and a
        // width without any room places the word whole.
        if (indent.isEmpty()) {
            lineLength = static_cast<int>(word.size());
            return word;
        }
        return wrapFirstWord(QString(), word, width, lineLength);
    }
    return indent + word.left(freeWidth) + lineFeed + wrapFirstWord(indent, word.mid(freeWidth), width, lineLength);
}

// Fills lines greedily. With width 10 and indentation 2, "aa bb cc dd" becomes "  aa bb cc",
// exactly 10 long, and then "  dd". Line feeds in the text are kept as breaks, because each part
// between them is wrapped on its own.
QString wrapText(const QString& text, int width, int indentation)
{
    QString result;
    const QString indent(qMax(0, indentation), blank);
    for (const QString& part : text.split(lineFeed, Qt::KeepEmptyParts)) {
        // Keeping empty parts preserves runs of blanks: each empty word adds one blank to the line
        // as long as it fits.
        QStringList words = part.split(blank, Qt::KeepEmptyParts);
        while (!words.isEmpty()) {
            int lineLength = 0;
            QString line = wrapFirstWord(indent, words.takeFirst(), width, lineLength);
            if (!words.isEmpty() && lineLength < width) {
                while (!words.isEmpty()) {
                    QString next = words.takeFirst();
                    // Strictly less, because the joining blank takes one column too.
                    if (next.size() + line.size() < width) {
                        line += blank;
                        line += next;
                    } else if (!next.isEmpty()) {
                        // Put back so that the outer loop starts the next line with it. An empty
                        // word that does not fit is dropped instead.
                        words.prepend(next);
                        break;
                    }
                }
            }
            // Without indentation an empty part yields no line, so the line feed ending "Usage:\n"
            // adds nothing. With indentation it yields a line of blanks, which callers use as a
            // spacer.
            if (!line.isEmpty()) {
                result += line;
                result += lineFeed;
            }
        }
    }
    return result;
}

QString helpUsageText(const QString& programName, const QList<const CommandDescription*>& commands, int width,
                      int indentation)
{
    const bool several = commands.size() > 1;
    QString usage = programName + QStringLiteral(" [<global_option>...]");
    if (several)
        usage += QStringLiteral(" <command>");
    usage += QStringLiteral(" [<option>...] <inputs>...\n");
    // The second usage form shows that global options also work without a command.
    if (several)
        usage += programName + QStringLiteral(" [<global_option>...]") + lineFeed;

    // The usage text ends with a line feed and is indented, so a line of blanks follows it; with
    // indentation 12 that is 6 blanks.
    QString block = wrapText(QStringLiteral("Usage:\n"), width, 0) + wrapText(QStringLiteral("------\n"), width, 0)
                  + wrapText(usage, width, indentation / 2);

    if (several) {
        block += wrapText(QStringLiteral("Available commands:\n"), width, 0);
        block += wrapText(QStringLiteral("-------------------\n"), width, 0);
        // Sorts a copy of the pointer list, by the name in each description and not by the key it
        // was registered under.
        QList<const CommandDescription*> sorted = commands;
        std::stable_sort(sorted.begin(), sorted.end(), [](const CommandDescription* a, const CommandDescription* b) {
            return a->name() < b->name();
        });
        for (const CommandDescription* command : sorted) {
            block += wrapText(command->name(), width, indentation / 2);
            if (!command->description().isEmpty())
                block += wrapText(command->description(), width, indentation);
        }
    } else if (commands.size() == 1 && !commands.first()->description().isEmpty()) {
        block += wrapText(QStringLiteral("Description:\n"), width, 0);
        block += wrapText(commands.first()->description(), width, indentation);
    }
    return block;
}

QString helpCommandUsageText(const QString& programName, const CommandDescription& command, int width,
                             int indentation)
{
    const QString usage = programName + QStringLiteral(" [<global_option>...] ") + command.name()
                        + QStringLiteral(" [<option>...] <inputs>...\n");
    return wrapText(QStringLiteral("Usage:\n"), width, 0) + wrapText(QStringLiteral("------\n"), width, 0)
         + wrapText(usage, width, indentation / 2) + wrapText(QStringLiteral("Description:\n"), width, 0)
         + wrapText(QStringLiteral("------------\n"), width, 0)
         + wrapText(command.description(), width, indentation / 2);
}

QString helpCommandOptionsText(const CommandDescription& command, int width, int indentation, bool showHidden)
{
    QString text;
    for (const OptionCategory& category : command.categories()) {
        // Hidden categories are filtered only here. The global category goes straight to
        // helpCategoryText(), where just the flags of its single options count.
        if (category.isHidden() && !showHidden)
            continue;
        text += helpCategoryText(category, width, indentation, showHidden);
        text += lineFeed;
    }
    return text;
}

QString helpCategoryText(const OptionCategory& category, int width, int indentation, bool showHidden)
{
    QString text;
    if (!category.name().isEmpty()) {
        text += category.name() + QLatin1Char(':') + lineFeed;
        // One dash more than the name has characters, to cover the colon: "Global options" has 14
        // and gets 15 dashes.
        text += QString(category.name().size() + 1, QLatin1Char('-')) + lineFeed + lineFeed;
    }
    if (!category.description().isEmpty())
        text += wrapText(category.description(), width, indentation) + lineFeed;
    for (const TypedCommandLineOption& option : sortedByFirstName(category.options())) {
        if ((option.flags() & QCommandLineOption::HiddenFromHelp) && !showHidden)
            continue;
        text += helpOptionText(option, width, indentation);
    }
    return text;
}

QString dashedOptionNames(const TypedCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    return names.join(QStringLiteral(", "));
}

QString helpOptionText(const TypedCommandLineOption& option, int width, int indentation)
{
    // For the help option this gives "--help, -h, -?", which stays at column 0 while the
    // description below it is indented.
    QString head = dashedOptionNames(option);
    if (!option.isFlag())
        head += QStringLiteral(" <%1>").arg(option.valueName());

    QString body = option.description();
    const QStringList defaults = option.defaultValues();
    if (!defaults.isEmpty()) {
        // Adds a blank only when the description does not already end in white space, so a default
        // can follow a line feed and start its own line.
        if (!body.isEmpty() && !body.back().isSpace())
            body += blank;
        body += QStringLiteral("[default: ") + defaults.join(QStringLiteral("\", \"")) + QStringLiteral("]\n");
    }
    return wrapText(head, width, 0) + wrapText(body, width, indentation);
}

} // namespace Ptv::Program
