/*
 * Checks how options are grouped. An option category keeps its options in the order of adding but
 * reports their names sorted, and a command description joins its categories into one flat list of
 * options and one sorted list of names.
 */
#include "program/CommandDescription.h"
#include "program/OptionCategory.h"

#include <gtest/gtest.h>

using namespace Ptv::Program;

TEST(OptionCategory, NamesAreFirstNamesSortedByCodeUnit)
{
    OptionCategory category(QStringLiteral("Global options"));
    category.addOption(TypedCommandLineOption(QStringLiteral("verbose")));
    // The list is appended behind "verbose", which therefore stays the first option. Of "help",
    // "h" and "?" just the first name reaches optionNames.
    category.addOptions({TypedCommandLineOption(QStringList{"help", "h", "?"}),
                         TypedCommandLineOption(QStringLiteral("doc-html")),
                         TypedCommandLineOption(QStringLiteral("Zeta"))});
    // By code unit 'Z' (0x5A) comes before 'd' (0x64), so "Zeta" leads; an alphabetical order that
    // ignores case would put it last.
    EXPECT_EQ(category.optionNames(), (QStringList{"Zeta", "doc-html", "help", "verbose"}));
    EXPECT_EQ(category.options().first().names().first(), QStringLiteral("verbose"));
    EXPECT_FALSE(category.isHidden());
    EXPECT_TRUE(category.description().isEmpty());
}

TEST(CommandDescription, FlattensCategoriesInOrder)
{
    CommandDescription empty(QStringLiteral("none"));
    EXPECT_TRUE(empty.toCommandLineOptions().isEmpty());
    EXPECT_TRUE(empty.optionNames().isEmpty());

    OptionCategory input(QStringLiteral("Input file options"));
    input.addOption(TypedCommandLineOption(QStringLiteral("output-path"), QMetaType::QString));
    input.addOption(TypedCommandLineOption(QStringLiteral("inputs"), QMetaType::QStringList));
    OptionCategory output(QStringLiteral("Output file options"));
    output.addOption(TypedCommandLineOption(QStringLiteral("output-path"), QMetaType::QString));

    CommandDescription command(QStringLiteral("update"), QStringLiteral("Updates."));
    command.addCategory(input);
    command.addCategory(output);
    // Later changes of the caller's category do not reach the copy.
    input.addOption(TypedCommandLineOption(QStringLiteral("late")));

    QStringList flattened;
    for (const TypedCommandLineOption& option : command.toCommandLineOptions())
        flattened << option.names().first();
    // Both output-path options stay in the flat list, one from each category, while the sorted
    // name list below holds that name once.
    EXPECT_EQ(flattened, (QStringList{"output-path", "inputs", "output-path"}));
    EXPECT_EQ(command.optionNames(), (QStringList{"inputs", "output-path"}));
    EXPECT_EQ(command.categories().size(), 2);
    EXPECT_EQ(command.categories()[0].options().size(), 2);
}
