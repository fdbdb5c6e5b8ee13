/*
 * Checks the help output from small parts to the whole: wrapping of words, the text of an option,
 * a category and a command, and then the complete help on standard output. The complete texts come
 * from one helper, which connects global options and commands to a help handler of fixed width, so
 * they do not depend on the console. The last tests cover the indented line output, including the
 * order in which lines are written and flushed.
 */
#include "OutputCapture.h"
#include "ProgramTestTools.h"
#include "TestCommand.h"

#include "program/ClassicProgramOptions.h"
#include "program/HelpOptionHandler.h"
#include "program/HelpText.h"
#include "program/IndentedOutput.h"

#include <gtest/gtest.h>

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

using namespace Ptv::Program;

namespace {

const QString blanks12(12, ' ');

// Help of a program with the standard global options and the given commands,
// printed at width 80 with indentation 12.
QString helpOf(const QList<QSharedPointer<ProgramCommand>>& commands, const QString& commandName)
{
    // This program object is never run; it supplies the global options, and the separate handler
    // below does the printing.
    ClassicProgramOptions options("kestrune", 15, 0, 3, 2112, "ce35c36e");
    for (const auto& command : commands)
        options.addCommand(command);
    HelpOptionHandler help("kestrune", 80, 12);
    // The handler gets the global options and the descriptions by address. The program object and
    // the commands therefore have to stay alive until handle has returned, as they do here.
    help.setGlobalOptions(options.globalOptions().data());
    for (const auto& command : commands)
        help.setCommandDescription(command->name(), &command->commandDescription());
    OutputCapture out(std::cout);
    bool consumed = false;
    EXPECT_EQ(help.handle(commandName, "help", true, consumed), 0);
    EXPECT_TRUE(consumed);
    return out.text();
}

// The update command of the golden texts: two categories, an option with a
// default, a flag without description.
QSharedPointer<TestCommand> updateCommand()
{
    auto command = QSharedPointer<TestCommand>::create("update", "Rewrites packages in the latest file format.");
    CommandDescription& description = command->commandDescription();
    // The description is replaced as a whole because a TestCommand brings categories of its own,
    // which would otherwise appear in the golden texts. The variable is a reference, so the
    // assignment changes the command itself.
    description = CommandDescription("update", "Rewrites packages in the latest file format.");
    OptionCategory input("Input file options");
    // recursive is added before inputs, but the help lists inputs first, sorted by name.
    input.addOption(TypedCommandLineOption(QStringList{"recursive"}, "Search folders recursively."));
    input.addOption(TypedCommandLineOption(QStringList{"inputs", "input"}, QMetaType::QStringList,
                                           "Input package files or folders."));
    description.addCategory(input);
    OptionCategory output("Output file options");
    // The blank at the end is not doubled: the help shows one blank in front of "[default: ", just
    // as for a description without it.
    TypedCommandLineOption path(QStringList{"output-path", "o"}, QMetaType::QString, "Output folder. ");
    path.setDefaultValue("{inputPath}");
    output.addOption(path);
    output.addOption(TypedCommandLineOption(QStringLiteral("no-dependency")));
    description.addCategory(output);
    return command;
}

using ProgramTest::globalOptionsText;

// The underline is as long as the heading with its colon. A list type is shown as its element
// type, so inputs takes <string>. A flag without description still gets a line of 12 blanks, an
// option with a default is followed by such a line, and an empty line closes each category.
const QString updateOptionsText = "Input file options:\n"
                                  "-------------------\n"
                                  "\n"
                                  "--inputs, --input <string>\n"
                                  "            Input package files or folders.\n"
                                  "--recursive\n"
                                  "            Search folders recursively.\n"
                                  "\n"
                                  "Output file options:\n"
                                  "--------------------\n"
                                  "\n"
                                  "--no-dependency\n"
                                  "            \n"
                                  "--output-path, -o <string>\n"
                                  "            Output folder. [default: {inputPath}]\n"
                                  "            \n"
                                  "\n";

} // namespace

TEST(WrapText, WordsFillLinesUpToTheWidth)
{
    // A line break at the end starts one more, empty line consisting of the indentation alone.
    // With indentation 0 nothing of it is left; with 12, as further below, a line of blanks
    // appears.
    EXPECT_EQ(wrapText("Usage:\n", 80, 0), QStringLiteral("Usage:\n"));
    EXPECT_EQ(wrapText("aa bb cc", 5, 0), QStringLiteral("aa bb\ncc\n"));
    // The width includes the indentation: 1 blank and the 5 characters of "aa bb" just fill 6.
    EXPECT_EQ(wrapText("aa bb cc", 6, 1), QStringLiteral(" aa bb\n cc\n"));
    // Two blanks in a row survive when they fit.
    EXPECT_EQ(wrapText("a.  Run", 80, 0), QStringLiteral("a.  Run\n"));
    // An empty line inside the text becomes a line of indentation.
    EXPECT_EQ(wrapText("one\n\ntwo", 80, 12), blanks12 + "one\n" + blanks12 + "\n" + blanks12 + "two\n");
    EXPECT_EQ(wrapText("one\n", 80, 12), blanks12 + "one\n" + blanks12 + "\n");
    EXPECT_EQ(wrapText(QString(), 80, 12), blanks12 + "\n");
    EXPECT_EQ(wrapText(QString(), 80, 0), QString());
}

TEST(WrapText, LongWordsAreCut)
{
    // Width 80 less 12 blanks leaves room for 68 letters, so the word of 90 is cut into 68 and 22.
    // "next" would fit beside the 22 letters but starts a new line.
    const QString word = QString(68, 'a') + QString(22, 'b');
    EXPECT_EQ(wrapText(word + " next", 80, 12),
              blanks12 + QString(68, 'a') + "\n" + blanks12 + QString(22, 'b') + "\n" + blanks12 + "next\n");

    int length = 0;
    // Width 5 less 2 blanks gives pieces of 3 letters: abc, def, gh.
    EXPECT_EQ(wrapFirstWord("  ", "abcdefgh", 5, length), QStringLiteral("  abc\n  def\n  gh"));
    // The reported length is that of the last line with its indentation, 2 + 2 = 4, and not of the
    // whole text.
    EXPECT_EQ(length, 4);
    // An indentation wider than the width is dropped.
    EXPECT_EQ(wrapFirstWord("      ", "abc", 5, length), QStringLiteral("abc"));
    EXPECT_EQ(length, 3);
}

// With width and indentation both 12 the room for letters is 0, and cutting off 0 letters at a
// time would never use up a word. The indentation is given up instead, and the full width serves
// the letters.
TEST(WrapText, WidthEqualToIndentationEnds)
{
    // No room beside the indentation: words are placed without it.
    int length = -1;
    EXPECT_EQ(wrapFirstWord(blanks12, "word", 12, length), QStringLiteral("word"));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(wrapText("abc def", 12, 12), QStringLiteral("abc def\n"));
    // Without the indentation 12 letters fit on a line, so 20 are cut into 12 and 8.
    EXPECT_EQ(wrapText(QString(20, 'x'), 12, 12), QString(12, 'x') + "\n" + QString(8, 'x') + "\n");
    EXPECT_EQ(wrapText("ab", 0, 0), QStringLiteral("ab\n"));
    // Width 0 does not cut words to nothing: each stays whole on a line of its own, and the 4
    // blanks are dropped.
    EXPECT_EQ(wrapText("ab cd", 0, 4), QStringLiteral("ab\ncd\n"));
}

TEST(HelpText, OptionTexts)
{
    TypedCommandLineOption path(QStringList{"output-path", "o"}, QMetaType::QString, "Output folder.");
    EXPECT_EQ(helpOptionText(path, 80, 12), "--output-path, -o <string>\n" + blanks12 + "Output folder.\n");
    path.setDefaultValue("x");
    // The default follows the description on the same line and brings a closing line of blanks,
    // which the option without a default above does not have.
    EXPECT_EQ(helpOptionText(path, 80, 12),
              "--output-path, -o <string>\n" + blanks12 + "Output folder. [default: x]\n" + blanks12 + "\n");
    TypedCommandLineOption count(QStringLiteral("count"), QMetaType::Int);
    count.setDefaultValues(QStringList{"1", "2"});
    EXPECT_EQ(helpOptionText(count, 80, 12),
              "--count <int>\n" + blanks12 + "[default: 1\", \"2]\n" + blanks12 + "\n");
}

TEST(HelpText, CategoryHeadingAndHiddenParts)
{
    OptionCategory category("Input file options");
    category.setDescription("About inputs.");
    TypedCommandLineOption hidden(QStringLiteral("secret"));
    // The flag hides this one option. The last argument of the help functions decides whether
    // hidden parts are shown all the same.
    hidden.setFlags(QCommandLineOption::HiddenFromHelp);
    category.addOption(hidden);
    category.addOption(TypedCommandLineOption(QStringLiteral("b"), "B."));
    // The category's description is indented like the option descriptions and set off from the
    // first option by an empty line.
    const QString head = "Input file options:\n-------------------\n\n" + blanks12 + "About inputs.\n\n";
    EXPECT_EQ(helpCategoryText(category, 80, 12, false), head + "-b\n" + blanks12 + "B.\n");
    // With hidden parts shown, secret comes after b, in sorted order and not in the order of
    // adding. Having no description, it gets a line of blanks.
    EXPECT_EQ(helpCategoryText(category, 80, 12, true),
              head + "-b\n" + blanks12 + "B.\n--secret\n" + blanks12 + "\n");

    CommandDescription command("c");
    // Must come before addCategory, which stores a copy: hiding the category afterwards would not
    // change the command.
    category.setHidden(true);
    command.addCategory(category);
    EXPECT_EQ(helpCommandOptionsText(command, 80, 12, false), QString());
    // The command text puts one empty line behind the category text, which separates it from
    // whatever follows.
    EXPECT_EQ(helpCommandOptionsText(command, 80, 12, true), helpCategoryText(category, 80, 12, true) + "\n");
}

TEST(HelpText, ProgramWithSeveralCommands)
{
    auto info = QSharedPointer<TestCommand>::create(
        "info", "Prints the inputs, outputs and parameters of every graph of each input package, one line per item.");
    // The first description line ends after "each": 12 blanks and 64 characters make 76, and "
    // input" would bring it to 82, beyond the width of 80. info is listed before update although
    // it was added second, and the options of the commands are left out.
    const QString expected = "Usage:\n"
                             "------\n"
                             "      kestrune [<global_option>...] <command> [<option>...] <inputs>...\n"
                             "      kestrune [<global_option>...]\n"
                             "      \n"
                             "Available commands:\n"
                             "-------------------\n"
                             "      info\n"
                             "            Prints the inputs, outputs and parameters of every graph of each\n"
                             "            input package, one line per item.\n"
                             "      update\n"
                             "            Rewrites packages in the latest file format.\n"
                           + globalOptionsText;
    EXPECT_EQ(helpOf({updateCommand(), info}, QString()), expected);
}

TEST(HelpText, OneCommandOfSeveral)
{
    auto info = QSharedPointer<TestCommand>::create("info", "Describes.");
    // For a named command the usage holds its name, the description is indented by 6 instead of
    // 12, and the command's own options take the place of the global ones.
    const QString expected = "Usage:\n"
                             "------\n"
                             "      kestrune [<global_option>...] update [<option>...] <inputs>...\n"
                             "      \n"
                             "Description:\n"
                             "------------\n"
                             "      Rewrites packages in the latest file format.\n"
                           + updateOptionsText;
    EXPECT_EQ(helpOf({updateCommand(), info}, "update"), expected);
}

TEST(HelpText, ProgramWithOneCommand)
{
    // A single command is treated as the program itself: the usage leaves out its name, the
    // heading of its description has no underline, and its options follow the global ones.
    const QString expected = "Usage:\n"
                             "------\n"
                             "      kestrune [<global_option>...] [<option>...] <inputs>...\n"
                             "      \n"
                             "Description:\n"
                             "            Rewrites packages in the latest file format.\n"
                           + globalOptionsText + updateOptionsText;
    EXPECT_EQ(helpOf({updateCommand()}, QString()), expected);
    // With one command the given name is not looked up, so an unknown one gives the same text and
    // no error.
    EXPECT_EQ(helpOf({updateCommand()}, "whatever"), expected);
}

TEST(HelpText, ProgramWithoutCommands)
{
    const QString expected = "Usage:\n"
                             "------\n"
                             "      kestrune [<global_option>...] [<option>...] <inputs>...\n"
                             "      \n"
                           + globalOptionsText;
    EXPECT_EQ(helpOf({}, QString()), expected);
}

TEST(HelpText, UnknownCommandIsAnError)
{
    OutputCapture out(std::cout);
    HelpOptionHandler help("kestrune", 80, 12);
    // Two commands are needed here, since a single one would make the help ignore the name. Null
    // descriptions are enough because the name c matches neither entry.
    help.setCommandDescription("a", nullptr);
    help.setCommandDescription("b", nullptr);
    EXPECT_EQ(help.printHelp("c", false), 1);
    EXPECT_TRUE(out.text().isEmpty());

    bool consumed = false;
    // When the flag is not given, the handler reports success, prints nothing and leaves the
    // option unconsumed, so that the program can go on.
    EXPECT_EQ(help.handle(QString(), "help", false, consumed), 0);
    EXPECT_FALSE(consumed);
}

TEST(HelpOptionHandler, RedirectedOutputGivesWidth80)
{
    // Under the test runner standard output is not a terminal.
    int width = -1, height = -1;
    // On a terminal the width would follow the window and the value of 80 could not be expected,
    // so the test is skipped there.
    if (getConsoleSize(width, height)) {
        GTEST_SKIP() << "standard output is a terminal";
    }
    // A failed query leaves its arguments untouched; the 80 comes from the handler and not from
    // getConsoleSize.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(HelpOptionHandler("kestrune").width(), 80);
    EXPECT_EQ(HelpOptionHandler("kestrune").indentation(), 12);
}

TEST(IndentedOutput, LinesAndDepth)
{
    OutputCapture out(std::cout);
    IndentedOutput output;
    // At depth 0 this has no effect. If the depth became negative, the later increase would bring
    // it back to 0 and "b" would lose its indentation.
    output.decreaseIndent();
    EXPECT_EQ(output.depth(), 0);
    output.printLines("a");
    output.increaseIndent();
    // The line break at the end closes line c and does not start a third one. An empty text, in
    // contrast, prints one line of indentation.
    output.printLines("b\nc\n");
    output.printLines(QString());
    // The new unit counts from the next line on, for the depth already reached: one "-" at depth
    // 1.
    output.setUnit("-");
    output.printIndent();
    output.endLine();
    EXPECT_EQ(out.text(), QStringLiteral("a\n  b\n  c\n  \n  \n-\n"));
}

/// Records what reaches a stream: each write as one piece, each flush as
/// an empty piece.
class IndentedOutputRecorder : public std::streambuf
{
public:
    std::vector<std::string> pieces;

protected:
    // Sets up no buffer, so text reaches the recorder directly, blocks here and single characters
    // in overflow. A line written in two parts would therefore show up as two pieces.
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        pieces.emplace_back(text, std::size_t(count));
        // Returning the full count tells the stream that all was taken; a smaller number would put
        // it into an error state.
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            pieces.emplace_back(1, traits_type::to_char_type(c));
        // Any value other than eof means success. not_eof makes sure of that even when it was
        // called with eof, where there is no character to record.
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        // A flush of the stream ends up here. The empty piece marks its place between the lines.
        pieces.emplace_back();
        return 0;
    }
};

TEST(IndentedOutput, EachLineIsWrittenWholeThenFlushed)
{
    // Lines of standard output must be out before anything written to
    // standard error after them: every line leaves whole and is flushed
    // before the next begins. Text beyond ASCII keeps its UTF-8 form,
    // whether the line starts with ASCII or not.
    IndentedOutputRecorder recorder;
    // From here until the old buffer is put back, standard output goes to the recorder. The old
    // buffer must return before the recorder is destroyed, or std::cout would keep a dangling
    // pointer; nothing in between may leave the test early.
    std::streambuf* old = std::cout.rdbuf(&recorder);
    IndentedOutput output;
    output.increaseIndent();
    output.printLines(QStringLiteral("plain\nna\u00efve \u00e9t\u00e9\n\u4e2d\U0001F600 x"));
    output.increaseIndent();
    output.printLines(QString());
    output.printLines(QStringLiteral("\u00e9"));
    std::cout.rdbuf(old);
    // Five lines give ten pieces, text and flush in turn. The accented e is the two bytes C3 A9
    // and the last symbol of the third line before "x" the four bytes F0 9F 98 80. The fourth line
    // is the empty text at depth 2, hence four blanks.
    const std::vector<std::string> expected = {
        "  plain\n", "", "  na\xc3\xafve \xc3\xa9t\xc3\xa9\n", "", "  \xe4\xb8\xad\xf0\x9f\x98\x80 x\n", "",
        "    \n",    "", "    \xc3\xa9\n",                       "",
    };
    EXPECT_EQ(recorder.pieces, expected);
}
