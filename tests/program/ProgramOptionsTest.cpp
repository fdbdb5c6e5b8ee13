/*
 * Drives the whole option framework through run() with test commands, checking exit codes, console
 * text and the options a command receives. Global options are offered to their handlers before the
 * command executes, and a handler can consume the run so that the command is skipped. Error texts
 * reach the captured standard error through a console delegate that lives as long as the
 * framework's handlers. The captures keep collecting until cleared, so a test that compares whole
 * texts clears them between runs.
 */
#include "OutputCapture.h"
#include "TestCommand.h"

#include "core/Log.h"
#include "program/ClassicProgramOptions.h"
#include "program/GlobalOptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ptv::Program;

namespace {

// The console writes the level and the category in brackets directly before the message, and ends
// it with one newline.
const QString missingSubcommand =
    "[ERROR][CLIParser]A subcommand must be provided.  Run 'kestrune --help' to see available subcommands.\n";

QString unknownSubcommand(const QString& name)
{
    return QStringLiteral("[ERROR][CLIParser]Unknown subcommand '%1'.  Run 'kestrune --help' to see available "
                          "subcommands.\n")
        .arg(name);
}

// The program's option framework with two test commands; standard output and
// standard error are captured.
class ProgramOptionsTest : public ::testing::Test
{
protected:
    // Two commands are registered because a lone command runs without being named, and the tests
    // for missing and unknown subcommands would then not apply.
    void SetUp() override
    {
        options = std::make_unique<ClassicProgramOptions>("kestrune", 15, 0, 3, 2112, "ce35c36e");
        edit = QSharedPointer<TestCommand>::create("edit", "Edits graphs.");
        info = QSharedPointer<TestCommand>::create("info", "Describes graphs.");
        options->addCommand(edit);
        options->addCommand(info);
    }
    void TearDown() override { options.reset(); }

    // A full path is passed as the program argument, while the expected messages show the plain
    // name.
    int run(const QStringList& arguments) { return options->run(QStringList{"/bin/kestrune"} + arguments); }

    // Both captures are declared before the framework and the commands, so they are destroyed
    // after them and the streams stay redirected until those are gone.
    OutputCapture out{std::cout};
    OutputCapture err{std::cerr};
    std::unique_ptr<ClassicProgramOptions> options;
    QSharedPointer<TestCommand> edit;
    QSharedPointer<TestCommand> info;
};

} // namespace

TEST_F(ProgramOptionsTest, MissingAndUnknownSubcommands)
{
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(err.text(), missingSubcommand);
    err.clear();

    EXPECT_EQ(run({"foo"}), 1);
    EXPECT_EQ(err.text(), unknownSubcommand("foo"));
    err.clear();

    EXPECT_EQ(run({"EDIT", "a.mvx"}), 1); // names match case-sensitively
    EXPECT_EQ(err.text(), unknownSubcommand("EDIT"));
    err.clear();

    // A verbosity flag is handled without consuming the run, so the missing subcommand is still
    // reported afterwards.
    EXPECT_EQ(run({"--verbose"}), 1);
    EXPECT_EQ(err.text(), missingSubcommand);
    EXPECT_EQ(edit->calls + info->calls, 0);
    EXPECT_TRUE(out.text().isEmpty());
}

TEST_F(ProgramOptionsTest, UnknownOptionWithoutSubcommand)
{
    // The error is followed by an info line with the positional arguments.
    struct Recorder : Ptv::Core::Log::AbstractDelegate
    {
        void log(int level, const QString& category, const QString& text) override
        {
            // Passing category and text in one call keeps a "%1" inside the category from being
            // replaced by the text.
            lines << QStringLiteral("%1 %2 %3").arg(level).arg(category, text);
        }
        QStringList lines;
    };
    auto recorder = QSharedPointer<Recorder>::create();
    // Pushing a delegate adds a listener and does not silence the console, which is why the error
    // shows up in both places below.
    Ptv::Core::Log::ScopedPushLogDelegate scope(recorder);

    EXPECT_EQ(run({"--bogus", "x", "y"}), 1);
    EXPECT_EQ(err.text(), QStringLiteral("[ERROR][CLIParser]Unknown option 'bogus'.\n"));
    // Level 2 is the error and 0 the info line. The console shows only the error, because info
    // lines are hidden there without --verbose.
    EXPECT_EQ(recorder->lines, (QStringList{"2 CLIParser Unknown option 'bogus'.", "0 CLIParser x y"}));
}

TEST_F(ProgramOptionsTest, PositionalArgumentsBecomeInputs)
{
    EXPECT_EQ(run({"edit", "a.mvx", "b.mvx"}), 0);
    ASSERT_EQ(edit->calls, 1);
    // Positional arguments arrive twice: as the value of the command's positional option and in
    // the positional list.
    EXPECT_EQ(edit->last.value("inputs"), QVariant(QStringList{"a.mvx", "b.mvx"}));
    EXPECT_EQ(edit->last.positionalArguments, (QStringList{"a.mvx", "b.mvx"}));
    EXPECT_EQ(edit->last.value("recursive"), QVariant(false));
    EXPECT_EQ(edit->last.value("help"), QVariant(false));

    // Values given through the option come first and positional ones are appended. "a.mvx" is last
    // on the command line but leads the list.
    EXPECT_EQ(run({"edit", "b.mvx", "c.mvx", "--inputs", "a.mvx"}), 0);
    EXPECT_EQ(edit->last.value("inputs"), QVariant(QStringList{"a.mvx", "b.mvx", "c.mvx"}));

    EXPECT_EQ(run({"edit"}), 0);
    // Without any inputs the key still exists and holds an empty list, although the parser alone
    // leaves out a value option that was not given.
    EXPECT_TRUE(edit->last.contains("inputs"));
    EXPECT_EQ(edit->last.value("inputs"), QVariant(QStringList{}));
    EXPECT_EQ(info->calls, 0);
}

TEST_F(ProgramOptionsTest, CommandErrorsAndExitCodes)
{
    EXPECT_EQ(run({"edit", "--no-such-option", "a.mvx"}), 1);
    EXPECT_EQ(err.text(), QStringLiteral("[ERROR][CLIParser]Unknown option 'no-such-option'.\n"));
    err.clear();

    EXPECT_EQ(run({"edit", "--count", "many"}), 1);
    EXPECT_EQ(err.text(),
              QStringLiteral("[ERROR][CLIParser]Option count expected a value of type int, but received "
                             "non-convertible \"many\".\n"));
    // Both errors end the run before the command executes.
    EXPECT_EQ(edit->calls, 0);

    auto failing = QSharedPointer<TestCommand>::create("fail", "Fails.", "inputs", 1);
    options->addCommand(failing);
    EXPECT_EQ(run({"fail", "a.mvx"}), 1);
    // The exit code is 1 as in the failures above, but here the count shows that the command did
    // run and that its own result was passed on.
    EXPECT_EQ(failing->calls, 1);
}

TEST_F(ProgramOptionsTest, GlobalOptionsInsideACommand)
{
    EXPECT_EQ(run({"edit", "--version", "a.mvx"}), 0);
    // The three version numbers are joined with dots, and the commit text gets its "0x" in front
    // only when printed.
    EXPECT_EQ(out.text(), QStringLiteral("version 15.0.3 (build 2112 commit 0xce35c36e)\n"));
    out.clear();

    EXPECT_EQ(run({"edit", "--help"}), 0);
    EXPECT_TRUE(out.text().contains("kestrune [<global_option>...] edit [<option>...] <inputs>..."));
    EXPECT_FALSE(out.text().contains("Global options"));
    // Covers both runs above: version and help each consume the run, so the command is skipped
    // while the exit code is still 0.
    EXPECT_EQ(edit->calls, 0);
    out.clear();

    // The page is the same inside a command.
    EXPECT_EQ(run({"--doc-html"}), 0);
    const QString page = out.text();
    out.clear();
    // --doc is the second name of --doc-html, so both runs ask for the same page.
    EXPECT_EQ(run({"info", "--doc"}), 0);
    EXPECT_EQ(out.text(), page);
    EXPECT_EQ(info->calls, 0);
}

TEST_F(ProgramOptionsTest, GlobalOptionOrder)
{
    // Help wins although version comes first on the command line, and it consumes the run before
    // any version is printed.
    EXPECT_EQ(run({"--version", "--help"}), 0);
    EXPECT_TRUE(out.text().startsWith("Usage:\n"));
    EXPECT_FALSE(out.text().contains("version 15"));
    out.clear();

    EXPECT_EQ(run({"--verbose", "--version"}), 0);
    EXPECT_EQ(out.text(), QStringLiteral("version 15.0.3 (build 2112 commit 0xce35c36e)\n"));
    // The verbosity was chosen before the version consumed the run.
    Ptv::Core::Log::info("Kestrune", "shown");
    // The log call comes after run() has returned, so the chosen verbosity outlasts the run.
    EXPECT_EQ(err.text(), QStringLiteral("[INFO][Kestrune]shown\n"));

    // These names are sorted and hold only the first name of each option. The options() list below
    // has an order of its own, starting with help, and carries the aliases.
    EXPECT_EQ(options->globalOptions()->optionNames(),
              (QStringList{"doc-html", "help", "opt-descr", "quiet", "verbose", "version"}));
    QStringList order;
    for (const TypedCommandLineOption& option : options->globalOptions()->options())
        order << option.names().join('/');
    EXPECT_EQ(order, (QStringList{"help/h/?", "doc-html/doc", "opt-descr", "version/V", "quiet/q", "verbose/v"}));
}

TEST_F(ProgramOptionsTest, PositionalOptionForms)
{
    // Not an option of the command: the list goes under that name.
    auto plain = QSharedPointer<TestCommand>::create("plain", "", "files");
    options->addCommand(plain);
    EXPECT_EQ(run({"plain", "a", "b"}), 0);
    EXPECT_EQ(plain->last.value("files"), QVariant(QStringList{"a", "b"}));
    EXPECT_FALSE(plain->last.contains("inputs"));

    // No positional option: the arguments stay in the positional list only.
    auto none = QSharedPointer<TestCommand>::create("none", "", "");
    options->addCommand(none);
    EXPECT_EQ(run({"none", "a"}), 0);
    EXPECT_EQ(none->last.positionalArguments, QStringList{"a"});
    EXPECT_FALSE(none->last.contains("inputs"));

    // A one-letter option of another type takes the last positional argument.
    auto indexed = QSharedPointer<TestCommand>::create("indexed", "", "i");
    options->addCommand(indexed);
    // Positional arguments beat the explicit option: "-i 1" is given, but the last of 5 and 7 is
    // stored. Without positional arguments the explicit 1 stands, as the next run shows.
    EXPECT_EQ(run({"indexed", "-i", "1", "5", "7"}), 0);
    EXPECT_EQ(indexed->last.value("i"), QVariant(7));
    EXPECT_EQ(run({"indexed", "-i", "1"}), 0);
    EXPECT_EQ(indexed->last.value("i"), QVariant(1));
    // "x" is not an integer, yet the run succeeds and the command gets an invalid value under the
    // key. A command has to test the value, not just that the key is there.
    EXPECT_EQ(run({"indexed", "x"}), 0);
    EXPECT_TRUE(indexed->last.contains("i"));
    EXPECT_FALSE(indexed->last.value("i").isValid());
}

TEST_F(ProgramOptionsTest, FirstOfTwoEqualNamesRuns)
{
    auto twin = QSharedPointer<TestCommand>::create("edit", "Second edit.");
    options->addCommand(twin);
    EXPECT_EQ(run({"edit", "a"}), 0);
    EXPECT_EQ(edit->calls, 1);
    EXPECT_EQ(twin->calls, 0);
    // This lookup ignores case, unlike the match on the command line, where "EDIT" is refused.
    // Both lookups prefer the command added first.
    EXPECT_EQ(options->findCommand("EDIT"), edit);
    // The second command is not refused; it stays listed but is not reached by its name.
    EXPECT_EQ(options->commandNames(), (QStringList{"edit", "edit", "info"}));
}

TEST_F(ProgramOptionsTest, DescribingAnUnknownCommandFails)
{
    // A command renamed after registration is missing from the describing
    // handlers' tables: asking them about it is an error with exit code 1.
    info->setName("renamed");
    EXPECT_EQ(run({"renamed", "--opt-descr"}), 1);
    EXPECT_EQ(err.text(), QStringLiteral("[ERROR][CLIParser]Unknown command \"renamed\".\n"));
    EXPECT_TRUE(out.text().isEmpty());
    err.clear();

    // The same error again is held back by the console's repeat filter.
    EXPECT_EQ(run({"renamed", "--help"}), 1);
    EXPECT_TRUE(out.text().isEmpty());
    // A describing handler that fails keeps the command from executing, just as a successful one
    // does.
    EXPECT_EQ(info->calls, 0);
}

TEST_F(ProgramOptionsTest, VerbosityChoosesConsoleLevels)
{
    struct Case
    {
        QStringList flags;
        QString expected;
    };
    // The two flags work separately: --verbose adds info lines and -q removes warnings. Given
    // together they leave info and error without warning, and "-qv" is the short form of the same
    // pair.
    const QList<Case> cases{
        {{}, "[WARNING][Test]w\n[ERROR][Test]e\n"},
        {{"--verbose"}, "[INFO][Test]i\n[WARNING][Test]w\n[ERROR][Test]e\n"},
        {{"-q"}, "[ERROR][Test]e\n"},
        {{"-q", "-v"}, "[INFO][Test]i\n[ERROR][Test]e\n"},
        {{"-qv"}, "[INFO][Test]i\n[ERROR][Test]e\n"},
    };
    // Commands share the global options: the framework's handlers (and its
    // console delegate) live until the commands are released too.
    edit.reset();
    info.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        // Each case needs a fresh framework: the handler remembers the flags.
        options.reset();
        // Assignment alone would build the new framework while the old one still existed, so two
        // console delegates would overlap. The reset above prevents that.
        options = std::make_unique<ClassicProgramOptions>("kestrune", 15, 0, 3, 2112, "ce35c36e");
        auto command = QSharedPointer<TestCommand>::create("edit", "");
        // Logging from inside the command shows the levels in force once the flags have been
        // handled.
        command->onExecute = [] {
            Ptv::Core::Log::info("Test", "i");
            Ptv::Core::Log::warning("Test", "w");
            Ptv::Core::Log::error("Test", "e");
        };
        options->addCommand(command);
        // With a second command present, "edit" is read as a subcommand. Alone, the first command
        // would receive that word as an input.
        options->addCommand(QSharedPointer<TestCommand>::create("other", ""));
        err.clear();
        EXPECT_EQ(run(QStringList{"edit"} + c.flags + QStringList{"a.mvx"}), 0);
        EXPECT_EQ(err.text(), c.expected);
    }

    // Once the framework is gone nothing reaches the console.
    options.reset();
    err.clear();
    Ptv::Core::Log::error("Test", "after");
    EXPECT_TRUE(err.text().isEmpty());
}

TEST(ProgramOptions, SingleCommandRunsWithoutItsName)
{
    OutputCapture err(std::cerr);
    ClassicProgramOptions options("kestrune", 1, 2, 3, 4, "ab");
    auto only = QSharedPointer<TestCommand>::create("update", "Updates.");
    options.addCommand(only);

    EXPECT_EQ(options.run({"kestrune", "a.mvx"}), 0);
    EXPECT_EQ(only->last.value("inputs"), QVariant(QStringList{"a.mvx"}));
    EXPECT_EQ(options.run({"kestrune", "update", "a.mvx"}), 0);
    // A lone command is never looked up by name, so the word "update" itself becomes the first
    // input.
    EXPECT_EQ(only->last.value("inputs"), QVariant(QStringList{"update", "a.mvx"}));
    // An empty command line is no error here, while with two commands it is reported as a missing
    // subcommand.
    EXPECT_EQ(options.run({"kestrune"}), 0);
    EXPECT_EQ(only->calls, 3);
    EXPECT_TRUE(err.text().isEmpty());
}

TEST(ProgramOptions, WithoutCommandsEverythingGoesThroughGlobalOptions)
{
    OutputCapture out(std::cout);
    OutputCapture err(std::cerr);
    ClassicProgramOptions options("tool", 1, 2, 3, 4, "ab");
    EXPECT_EQ(options.run({"tool", "--version"}), 0);
    EXPECT_EQ(out.text(), QStringLiteral("version 1.2.3 (build 4 commit 0xab)\n"));
    // Even with no commands registered, a positional argument is read as a subcommand name and
    // refused.
    EXPECT_EQ(options.run({"tool", "x"}), 1);
    EXPECT_EQ(err.text(),
              QStringLiteral("[ERROR][CLIParser]Unknown subcommand 'x'.  Run 'tool --help' to see available "
                             "subcommands.\n"));
}

TEST(GlobalOptions, OptionWithoutHandlerIsReported)
{
    OutputCapture err(std::cerr);
    ClassicProgramOptions options("tool", 1, 2, 3, 4, "ab"); // pushes the console delegate
    GlobalOptions global;
    // Adding an option directly registers no handler for it, which is the state this test needs.
    global.addOption(TypedCommandLineOption(QStringLiteral("orphan")));
    global.addOption(TypedCommandLineOption(QStringLiteral("x")));
    ParsedOptions parsed;
    // The value is false, yet the option is reported below: options are dispatched by being
    // present in the values, not by being switched on.
    parsed.values.insert("orphan", false);
    parsed.values.insert("x", true);
    bool consumed = false;
    EXPECT_EQ(global.handleOptions(QString(), parsed, consumed), 0);
    EXPECT_FALSE(consumed);
    // A longer name is shown with two dashes and a single letter with one.
    EXPECT_EQ(err.text(), QStringLiteral("[ERROR][CLIParser]No handler for global option --orphan\n"
                                         "[ERROR][CLIParser]No handler for global option -x\n"));
    // Dispatching one option reports the missing handler as 1, while handleOptions above logs the
    // same problem and still returns 0.
    EXPECT_EQ(global.dispatchOption(QString(), "x", true, consumed), 1);
}
