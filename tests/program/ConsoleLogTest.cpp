/*
 * Checks the way of a log message to standard error: the choice by level, the formatting, the
 * collapsing of repeated lines, and the option handler that keeps or replaces the console
 * delegate. The repeat filter is tested alone first, then inside the delegate, then behind the
 * global log. A filter remembers the last line and its count, so the order of the calls within a
 * test decides the expected text.
 */
#include "OutputCapture.h"

#include "core/Log.h"
#include "program/FilteredLogToConsoleDelegate.h"
#include "program/RepeatFilter.h"
#include "program/VerbosityOptionHandler.h"

#include <gtest/gtest.h>

using namespace Ptv::Program;

namespace {

// Feeds lines through a filter and returns what would be written for each.
QStringList written(const QStringList& lines)
{
    // One filter serves the whole list, because the run is counted across calls. A line held back
    // gives a null string, which compares equal to the "" in the expected lists.
    RepeatFilter filter;
    QStringList out;
    for (const QString& line : lines)
        out << (filter.accept(line) ? filter.text() : QString());
    return out;
}

} // namespace

TEST(RepeatFilter, CollapsesRunsAndReportsInFrontOfTheNextLine)
{
    // The first A is written and two are held back. Their count comes out together with B, as one
    // text, because the end of a run is known only when another line arrives.
    EXPECT_EQ(written({"A\n", "A\n", "A\n", "B\n"}),
              (QStringList{"A\n", "", "", "   ... (repeated 2 more times)\nB\n"}));
    EXPECT_EQ(written({"A\n", "A\n", "B\n", "B\n", "C\n"}),
              (QStringList{"A\n", "", "   ... (repeated 1 more times)\nB\n", "", "   ... (repeated 1 more times)\nC\n"}));
    EXPECT_EQ(written({"A\n", "B\n", "A\n"}), (QStringList{"A\n", "B\n", "A\n"}));
}

TEST(RepeatFilter, AtMostHundredCopiesAreHeldBack)
{
    QStringList lines;
    // 102 lines are one written, 100 held back and one that gets through although it is the same
    // text, carrying the count of 100.
    for (int i = 0; i < 102; ++i)
        lines << "same\n";
    const QStringList out = written(lines);
    EXPECT_EQ(out.first(), QStringLiteral("same\n"));
    EXPECT_EQ(out.mid(1, 100), QStringList(100, QString()));
    EXPECT_EQ(out.last(), QStringLiteral("   ... (repeated 100 more times)\nsame\n"));

    // 101 copies: only the first is written; the rest is never reported.
    EXPECT_EQ(written(lines.mid(0, 101)).join(QString()), QStringLiteral("same\n"));
}

TEST(ConsoleDelegate, FormatsAndFiltersLevels)
{
    OutputCapture err(std::cerr);
    // The three arguments switch levels 0, 1 and 2 on or off; here level 0 is off, so "hidden"
    // leaves no trace.
    FilteredLogToConsoleDelegate<0, 1, 1> normal;
    normal.log(0, "Kestrune", "hidden");
    normal.log(1, "Kestrune", "Done");
    normal.log(2, "CLIParser", "Unknown option 'x'.");
    // Level 3 lies beyond the three switches and is printed without a level tag. The percent signs
    // must come out unchanged, so the message may not serve as a format pattern.
    normal.log(3, "Other", "100% %1");
    EXPECT_EQ(err.text(), QStringLiteral("[WARNING][Kestrune]Done\n[ERROR][CLIParser]Unknown option 'x'.\n"
                                         "[Other]100% %1\n"));
}

TEST(ConsoleDelegate, SameTextAtOtherLevelOrCategoryIsNotARepeat)
{
    OutputCapture err(std::cerr);
    FilteredLogToConsoleDelegate<1, 1, 1> verbose;
    verbose.log(1, "A", "t");
    verbose.log(2, "A", "t");
    verbose.log(2, "B", "t");
    verbose.log(2, "B", "t");
    verbose.log(0, "B", "u");
    EXPECT_EQ(err.text(),
              QStringLiteral("[WARNING][A]t\n[ERROR][A]t\n[ERROR][B]t\n   ... (repeated 1 more times)\n[INFO][B]u\n"));
}

TEST(ConsoleDelegate, FilteredLevelDoesNotBreakARun)
{
    OutputCapture err(std::cerr);
    FilteredLogToConsoleDelegate<0, 0, 1> quiet;
    quiet.log(2, "C", "e");
    // The dropped warning must not reach the repeat filter: there it would end the run, and the
    // second "e" would be printed again instead of being counted.
    quiet.log(1, "C", "w");
    quiet.log(2, "C", "e");
    quiet.log(2, "C", "f");
    EXPECT_EQ(err.text(), QStringLiteral("[ERROR][C]e\n   ... (repeated 1 more times)\n[ERROR][C]f\n"));
}

TEST(VerbosityOptionHandler, KeepsItsFilterWhenNoFlagIsGiven)
{
    OutputCapture err(std::cerr);
    VerbosityOptionHandler handler;
    const auto before = handler.consoleDelegate();
    Ptv::Core::Log::warning("K", "w");
    // Starting with true shows that handle itself writes false when the flag is not given.
    bool consumed = true;
    EXPECT_EQ(handler.handle("edit", "quiet", false, consumed), 0);
    EXPECT_FALSE(consumed);
    handler.handle("edit", "verbose", false, consumed);
    EXPECT_EQ(handler.consoleDelegate(), before);
    Ptv::Core::Log::warning("K", "w"); // a repeat for the kept filter
    Ptv::Core::Log::error("K", "e");
    EXPECT_EQ(err.text(), QStringLiteral("[WARNING][K]w\n   ... (repeated 1 more times)\n[ERROR][K]e\n"));

    // A replacement starts with an empty filter.
    handler.handle("edit", "quiet", true, consumed);
    EXPECT_NE(handler.consoleDelegate(), before);
    err.clear();
    // This is also the last line the old filter saw, so the old delegate would hold it back.
    // Seeing it printed shows that the count was not carried over.
    Ptv::Core::Log::error("K", "e");
    EXPECT_EQ(err.text(), QStringLiteral("[ERROR][K]e\n"));
}

TEST(VerbosityOptionHandler, OptionsAndRemovalAtDestruction)
{
    OutputCapture err(std::cerr);
    {
        // The inner block ends the handler's life while the capture goes on, so the message logged
        // after it must find no console delegate.
        VerbosityOptionHandler handler;
        const QList<TypedCommandLineOption> options = handler.options();
        ASSERT_EQ(options.size(), 2);
        EXPECT_EQ(options[0].names(), (QStringList{"quiet", "q"}));
        EXPECT_EQ(options[0].description(), QStringLiteral("Disable warning messages."));
        EXPECT_EQ(options[1].names(), (QStringList{"verbose", "v"}));
        EXPECT_EQ(options[1].description(), QStringLiteral("Enable info and debug messages."));
        EXPECT_TRUE(options[0].isFlag() && options[1].isFlag());
    }
    Ptv::Core::Log::error("K", "gone");
    EXPECT_TRUE(err.text().isEmpty());
}
