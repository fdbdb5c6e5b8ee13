// The help and option descriptions of the four commands of the edit family.
#include "EditTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace EditTest;

namespace {

// Checks what the edit family of commands says about itself, against two tables of literals: one
// row per option, one row per command. Each command runs twice, with --opt-descr for a JSON
// description and with --help for plain text, and both outputs are held against the same rows. The
// category order read from the JSON also drives the search through the help text, so the two forms
// are tied to one another. A last test runs the program's own --help and looks for the subcommands
// in sequence. The row order of the option table is part of what is tested.
struct EditOption
{
    // Written without leading dashes, as the JSON has it; the usage check puts the "--" in front.
    const char* name;
    // Points to one of the category constants below. The comparison goes through QString, so the
    // text counts and not the pointer.
    const char* category;
    const char* type;      // as the option description names it
    // The help check wraps this in one pair of angle brackets, so inner brackets are written here:
    // "x>,<y>,<z" comes out as "<x>,<y>,<z>".
    const char* valueName; // null for a flag
    // Null means that the JSON object must have no "default" key at all; an empty default would
    // fail the test.
    const char* defaultValue;
    // Compared whole with the JSON description, trailing newlines and runs of spaces included, so
    // a change of wording in the program has to be repeated here to the letter.
    const char* help;
};

// These four texts serve twice: as the category names in the JSON, in this order, and as the
// headings of the help text, where a colon follows them. No row of the option table uses the input
// category; it takes part in the check of the category list.
const char* const inputCategory = "Input file options";
const char* const outputCategory = "Output file options";
const char* const graphCategory = "Options for graph input/output";
const char* const specificCategory = "Specific options";

// The options the edit family declares itself, in help order.
const EditOption editOptions[] = {
    {"output-merge", outputCategory, "flag", nullptr, nullptr,
     "Merge generated content with output if a file is present, otherwise the file is overwritten."},
    {"input-graph", graphCategory, "string", "name", nullptr,
     "Select a specific graph from the loaded files.\nIf you are editing multiple files, this options will apply to "
     "them all. If no graph are selected, the first graph found will be used.\n"},
    {"output-graph-name", graphCategory, "string", "name", "{inputGraph}",
     "Name of the edited or generated graph to give in the output Vessium 3D Fablon file.\nDefault='{inputGraph}'.\n"
     "You can use the following patterns that will be replaced by the program when saving the result of the "
     "process:\n-{inputGraph} replaced by the input graph name.\n"},
    {"output-graph-description", graphCategory, "string", "string", nullptr,
     "Set the description text of the graph in the output vessium 3Dfile."},
    {"output-graph-category", graphCategory, "string", "name", nullptr,
     "Set the category of the graph in the output vessium 3Dfile."},
    {"output-graph-label", graphCategory, "string", "name", nullptr,
     "Set the label of the graph in the output vessium 3Dfile."},
    {"output-graph-author", graphCategory, "string", "string", nullptr,
     "Set the author name of the graph in the output vessium 3Dfile."},
    {"output-graph-author-url", graphCategory, "string", "string", nullptr,
     "Set the author's URL of the graph in the output vessium 3Dfile."},
    {"output-graph-tags", graphCategory, "string", "tags;...", nullptr,
     "Set the tags of the graph in the output vessium 3Dfile."},
    {"output-graph-physical-size", graphCategory, "string", "x>,<y>,<z", nullptr,
     "Set the physical size of the graph in the output Vessium 3D Fablon file, in cm.\nVector components must be "
     "separated by comma.\nExample: --output-graph-physical-size 10.5,10.5,8\n"},
    {"output-graph-user-data", graphCategory, "string", "string", nullptr,
     "Set user data of the graph in the output vessium 3Dfile."},
    {"output-graph-icon", graphCategory, "string", "path", nullptr,
     "Set the icon of the graph in the output vessium 3Dfile."},
    {"connect-image", specificCategory, "string list", "arg", nullptr,
     "Import image as resource in the new file, create a bitmap node and connect it to filter's input named.\n"
     "format of <arg>: <input_name>[@<parameter_name>@<value>]... \nAvailable key-value parameters are:\n- \"path\" "
     "path of the image file\n- \"format\" cooked format of image (RAW/JPEG)\n- \"level\" cooking compression level "
     "of image (0 to 1)\n- \"tiling\" tiling of image activation (0 or 1)\n- \"absolute-size\" adapt image resolution "
     "relative to the parent or keep the absolute image size (0 or 1).\n- \"bit-depth\" set the bit depth of the "
     "created image node.Can be set to \"auto\", \"8\", \"16\", \"16f\", \"32f\".\nYou must provide the \"path\" "
     "parameter, so <arg> must look at least like <input_name>@path@<actual_path_to_image_file>"},
    {"connect-input", specificCategory, "string list", "name", nullptr,
     "Create an input node and connect it to the input of the same identifier in the created instance filter. Only "
     "valid together with option --instantiate."},
    {"remove-output", specificCategory, "string list", "name", nullptr,
     "Remove the output node connected to filter's output those identifier is <name>."},
    {"hide-parameters", specificCategory, "flag", nullptr, nullptr,
     "Hide all specific parameters of the filter. Implies --remove-all-presets. Only valid together with option "
     "--instantiate."},
    {"hide-parameter", specificCategory, "string list", "name", nullptr,
     "Specifically hide parameter with identifier <name> of the filter. Only valid together with option "
     "--instantiate."},
    {"switch-to-constant", specificCategory, "string list", "arg", nullptr,
     "Remove input and switch all places using this input to a constant value. format of '<arg>': "
     "<input_identifier>\n                or <input_identifier>@<value>\n"},
    {"set-default-value", specificCategory, "string list", "arg", nullptr,
     "Set default value of input. Format of <arg>: <input_identifier>@<default_value> Please note that the value is "
     "clamped between min and max."},
    {"insert-mvxprs", specificCategory, "string list", "path", nullptr,
     "Inject the presets contained in a *.mvxprs file into the output mvx."},
    {"remove-preset", specificCategory, "string list", "name", nullptr,
     "Remove a preset from from an mvx file. <name> is the name of the preset to remove."},
    {"remove-all-presets", specificCategory, "flag", nullptr, nullptr, "Remove all presets from the output graph."},
    {"set-bit-depth", specificCategory, "string", "name", nullptr,
     "Change the bit depth of the graph. <name> can be set to \"8\" (or \"int8\"), \"16\" (or \"int16\"), \"16f\" "
     "(or \"float16\") or \"32f\" (or \"float32\")."},
    {"instantiate", specificCategory, "flag", nullptr, nullptr,
     "Switch to instantiation mode. In instantiation mode, the graph is not edited in-place; rather another graph "
     "is created with a instance node pointing to the input graph.\nSome operations can only work when using this "
     "option.\nWarning: The input of the instance are not exposed to the new graph by default.You need to use "
     "option --connect-input to expose them."},
};

// One row per command name under test. Aliases get rows of their own because they must describe
// themselves under their own name and description while offering the same options.
struct EditCommand
{
    // Serves both as the first program argument and as the name expected back in the JSON, so an
    // alias that answered with "edit" would fail.
    const char* name;
    const char* description;
    // Default of the option output-name, with its braces: the descriptions show the pattern
    // itself, before any input name is put in.
    const char* outputName;
};

// Of these rows, specialization alone has another default output name; the other three share
// "{inputName}_edited". A new alias needs just a row here to go through the whole set of checks.
const EditCommand editCommands[] = {
    {"edit", "Edit or instantiate the inputs, outputs or parameters of a graph in a Vessium 3D Fablon file.",
     "{inputName}_edited"},
    {"graph-parameters-editor", "Alias to `edit`", "{inputName}_edited"},
    {"instantiate", "Alias to `edit --instantiate`", "{inputName}_edited"},
    {"specialization", "Alias to `edit --instantiate`.  Default output name is \"{inputName}_specialized\".",
     "{inputName}_specialized"},
};

// Scans the array from the front and returns the first option with this name. An absent option
// gives an empty object, which the callers use as the test for presence; reading a key from that
// empty object gives an empty string, so a missing option shows up as failed comparisons.
QJsonObject optionDescription(const QJsonArray& options, const QString& name)
{
    for (const QJsonValue& option : options) {
        if (option.toObject().value(QStringLiteral("name")).toString() == name)
            return option.toObject();
    }
    return QJsonObject();
}

} // namespace

// The JSON part comes first, since the help part reuses the categories and options read from it.
// Both parts run once per command, with the command's name in the trace of a failure.
TEST(EditHelp, EveryCommandDescribesItsFourCategoriesAndEveryOption)
{
    EditFolder folder;
    for (const EditCommand& command : editCommands) {
        SCOPED_TRACE(command.name);
        const AppTest::ProgramRun json = folder.run({QString::fromLatin1(command.name), QStringLiteral("--opt-descr")});
        // Stops the test here on failure, as the output of a failed run is not worth parsing. Text
        // that is not valid JSON gives an empty object, which the name check just below then
        // reports.
        ASSERT_EQ(json.exitCode, 0) << ::testing::PrintToString(json);
        const QJsonObject described = QJsonDocument::fromJson(json.out.toUtf8()).object();
        EXPECT_EQ(described.value(QStringLiteral("name")).toString(), QString::fromLatin1(command.name));
        EXPECT_EQ(described.value(QStringLiteral("description")).toString(), QString::fromUtf8(command.description));

        QStringList categories;
        for (const QJsonValue& category : described.value(QStringLiteral("categories")).toArray())
            categories.append(category.toObject().value(QStringLiteral("name")).toString());
        // The inner parentheses keep the commas of the braced list from being read as separators
        // of macro arguments. List equality covers order and length, so a fifth category fails
        // too.
        EXPECT_EQ(categories, (QStringList{QString::fromLatin1(inputCategory), QString::fromLatin1(outputCategory),
                                           QString::fromLatin1(graphCategory), QString::fromLatin1(specificCategory)}));

        // Options in the order they were declared, category by category.
        const QJsonArray options = described.value(QStringLiteral("options")).toArray();
        // Collects the names the table should account for: whatever sits in the graph and specific
        // categories, plus output-merge, which is picked by name because its category is shared
        // with options declared elsewhere. A shared option that strayed into one of the two
        // categories would land in this list and fail the comparison.
        QStringList declared;
        for (const QJsonValue& option : options) {
            const QString category = option.toObject().value(QStringLiteral("category")).toString();
            if (category == QLatin1String(graphCategory) || category == QLatin1String(specificCategory)
                || option.toObject().value(QStringLiteral("name")).toString() == QLatin1String("output-merge"))
                declared.append(option.toObject().value(QStringLiteral("name")).toString());
        }
        QStringList expected;
        for (const EditOption& option : editOptions)
            expected.append(QString::fromLatin1(option.name));
        // One comparison catches a missing, an added and a misplaced option, because both lists
        // keep their order.
        EXPECT_EQ(declared, expected);
        // The shared categories hold what the edit family asks of them: no
        // `recursive`.
        EXPECT_TRUE(optionDescription(options, QStringLiteral("recursive")).isEmpty());
        // These come from outside the table, so their presence alone is checked here, with the
        // default of output-name looked at next.
        for (const char* shared : {"inputs", "presets-path", "alias", "no-dependency", "output-path", "output-name"})
            EXPECT_FALSE(optionDescription(options, QString::fromLatin1(shared)).isEmpty()) << shared;
        EXPECT_EQ(optionDescription(options, QStringLiteral("output-name")).value(QStringLiteral("default")).toString(),
                  QString::fromLatin1(command.outputName));

        const AppTest::ProgramRun help = folder.run({QString::fromLatin1(command.name), QStringLiteral("--help")});
        ASSERT_EQ(help.exitCode, 0) << ::testing::PrintToString(help);
        // Starting at -1 makes a heading that is not found fail as well: indexOf then gives -1,
        // which is not greater than -1. Later headings must lie behind the one before them.
        qsizetype previous = -1;
        for (const QString& category : categories) {
            // The colon and line end single out the heading from a mention of the same words
            // inside a description.
            const qsizetype at = help.out.indexOf(category + QStringLiteral(":\n"));
            EXPECT_GT(at, previous) << category.toStdString();
            previous = at;
        }

        for (const EditOption& option : editOptions) {
            SCOPED_TRACE(option.name);
            const QJsonObject description = optionDescription(options, QString::fromLatin1(option.name));
            EXPECT_EQ(description.value(QStringLiteral("category")).toString(), QString::fromLatin1(option.category));
            EXPECT_EQ(description.value(QStringLiteral("type")).toString(), QString::fromLatin1(option.type));
            EXPECT_EQ(description.value(QStringLiteral("description")).toString(), QString::fromUtf8(option.help));
            // The absent key and the present key are told apart on purpose: reading a missing
            // "default" would give an empty string and hide the difference.
            if (option.defaultValue) {
                EXPECT_EQ(description.value(QStringLiteral("default")).toString(),
                          QString::fromLatin1(option.defaultValue));
            } else {
                EXPECT_FALSE(description.contains(QStringLiteral("default")));
            }
            // Builds the whole usage line, such as "\n--input-graph <name>\n" or
            // "\n--hide-parameters\n" for a flag. The line end or the " <" right after the name
            // keeps hide-parameter from being found inside hide-parameters.
            const QString usage = QStringLiteral("\n--") + QString::fromLatin1(option.name) +
                                  (option.valueName ? QStringLiteral(" <%1>\n").arg(QString::fromLatin1(option.valueName))
                                                    : QStringLiteral("\n"));
            EXPECT_TRUE(help.out.contains(usage)) << usage.toStdString();
        }
        // The help text shows defaults in brackets. This one belongs to output-graph-name, the one
        // table row with a default; the next line looks for the command's own output name pattern.
        EXPECT_TRUE(help.out.contains(QStringLiteral("[default: {inputGraph}]")));
        EXPECT_TRUE(help.out.contains(QStringLiteral("[default: %1]").arg(QString::fromLatin1(command.outputName))));
    }
}

// Takes in the commands outside the edit family too, so adding, renaming or reordering a
// subcommand can touch this list.
TEST(EditHelp, TheProgramListsEverySubcommandInRegistrationOrder)
{
    EditFolder folder;
    const AppTest::ProgramRun help = folder.run({QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0) << ::testing::PrintToString(help);
    // Same scheme as for the headings above: -1 lets a command that is not found fail, and the
    // growing position proves the order.
    qsizetype previous = -1;
    for (const char* command :
         {"edit", "export", "graph-parameters-editor", "info", "instantiate", "specialization", "update"}) {
        // The line break and six spaces before the name and the line break after it demand a line
        // of its own. Without them "edit" could be found inside "graph-parameters-editor".
        const qsizetype at = help.out.indexOf(QStringLiteral("\n      %1\n").arg(QString::fromLatin1(command)));
        EXPECT_GT(at, previous) << command;
        previous = at;
    }
}
