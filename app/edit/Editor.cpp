/*
 * Declares the command line of the `edit` subcommand and of aliases built on it: names, value
 * types, defaults and help texts, but no editing and no check of a value. Small helpers make the
 * options, two functions group them into categories, and the constructor adds these after the
 * input and output options. The processing itself belongs to the Editor_Impl given to the base
 * class. Rules that a help text states, such as an option being valid only with --instantiate, are
 * not enforced here, so a change to one has to be matched where the options are read.
 */
#include "app/edit/Editor.h"

#include "app/edit/Editor_Impl.h"
#include "program/OptionCategory.h"
#include "program/TypedCommandLineOption.h"

#include <QMetaType>

using Ptv::Program::OptionCategory;
using Ptv::Program::TypedCommandLineOption;

namespace ProgramCommand {

namespace {

// Serves both as the real default of --output-graph-name and as the text its help shows, so the
// two cannot drift apart.
const QString inputGraphPattern = QStringLiteral("{inputGraph}");

// A one-value option (string), a repeatable one (string list) or a flag,
// with its value name and help text; the value name comes before the help
// text, as the option framework expects.
TypedCommandLineOption editStringOption(const char* name, const QString& valueName, const QString& help)
{
    TypedCommandLineOption option(QString::fromLatin1(name), QMetaType::QString);
    option.setValueName(valueName);
    option.setDescription(help);
    return option;
}

TypedCommandLineOption editListOption(const char* name, const QString& valueName, const QString& help)
{
    // The string list type is what lets the option be given several times, each use adding one
    // value; with the plain string type it would be a one-value option.
    TypedCommandLineOption option(QString::fromLatin1(name), QMetaType::QStringList);
    option.setValueName(valueName);
    option.setDescription(help);
    return option;
}

TypedCommandLineOption editFlagOption(const char* name, const QString& help)
{
    // No value type is passed, which makes this a flag: it is either present or not, and so has no
    // value name either.
    TypedCommandLineOption option(QString::fromLatin1(name));
    option.setDescription(help);
    return option;
}

// The eight attribute options share one help pattern.
TypedCommandLineOption editAttributeOption(const char* key, const char* phrase, const QString& valueName)
{
    // The key completes the option name: "author-url" gives "output-graph-author-url". The pointer
    // from constData() belongs to a temporary byte array that lives until this whole statement
    // ends, long enough because editStringOption turns it into a QString at once. Kept in a `const
    // char*` variable first, it would dangle.
    return editStringOption(
        QStringLiteral("output-graph-%1").arg(QString::fromLatin1(key)).toLatin1().constData(), valueName,
        QStringLiteral("Set %1 of the graph in the output vessium 3Dfile.").arg(QString::fromLatin1(phrase)));
}

OptionCategory graphInputOutputOptions()
{
    OptionCategory category(QStringLiteral("Options for graph input/output"));
    category.addOption(editStringOption(
        "input-graph", QStringLiteral("name"),
        QStringLiteral("Select a specific graph from the loaded files.\nIf you are editing multiple files, this "
                       "options will apply to them all. If no graph are selected, the first graph found will be "
                       "used.\n")));

    // Both placeholders are filled in one call, so the help reads "Default='{inputGraph}'" and
    // then "-{inputGraph} replaced by the input graph name".
    TypedCommandLineOption outputGraphName = editStringOption(
        "output-graph-name", QStringLiteral("name"),
        QStringLiteral("Name of the edited or generated graph to give in the output Vessium 3D Fablon file.\n"
                       "Default='%1'.\nYou can use the following patterns that will be replaced by the program "
                       "when saving the result of the process:\n-%2 replaced by the input graph name.\n")
            .arg(inputGraphPattern, inputGraphPattern));
    // Without the option the value is the bare pattern, which stands for the input graph's name:
    // the graph then keeps its name.
    outputGraphName.setDefaultValue(inputGraphPattern);
    category.addOption(outputGraphName);

    category.addOption(editAttributeOption("description", "the description text", QString()));
    category.addOption(editAttributeOption("category", "the category", QStringLiteral("name")));
    category.addOption(editAttributeOption("label", "the label", QStringLiteral("name")));
    category.addOption(editAttributeOption("author", "the author name", QString()));
    category.addOption(editAttributeOption("author-url", "the author's URL", QString()));
    category.addOption(editAttributeOption("tags", "the tags", QStringLiteral("tags;...")));
    // Not made by editAttributeOption, since its help needs the unit, the separator and an
    // example. The value name leaves out the outermost brackets: set between "<" and ">" it reads
    // "<x>,<y>,<z>".
    category.addOption(editStringOption(
        "output-graph-physical-size", QStringLiteral("x>,<y>,<z"),
        QStringLiteral("Set the physical size of the graph in the output Vessium 3D Fablon file, in cm.\nVector "
                       "components must be separated by comma.\nExample: --output-graph-physical-size "
                       "10.5,10.5,8\n")));
    category.addOption(editAttributeOption("user-data", "user data", QString()));
    category.addOption(editAttributeOption("icon", "the icon", QStringLiteral("path")));
    return category;
}

OptionCategory specificEditOptions()
{
    // Only the help texts below use this constant. The option itself is added further down with a
    // literal of its own, so a rename has to change both.
    const QString instantiate = QStringLiteral("instantiate");
    OptionCategory category(QStringLiteral("Specific options"));
    category.addOption(editListOption(
        "connect-image", QStringLiteral("arg"),
        QStringLiteral(
            "Import image as resource in the new file, create a bitmap node and connect it to filter's input "
            "named.\nformat of <arg>: <input_name>[@<parameter_name>@<value>]... \nAvailable key-value parameters "
            "are:\n- \"path\" path of the image file\n- \"format\" cooked format of image (RAW/JPEG)\n- \"level\" "
            "cooking compression level of image (0 to 1)\n- \"tiling\" tiling of image activation (0 or 1)\n- "
            "\"absolute-size\" adapt image resolution relative to the parent or keep the absolute image size (0 or "
            "1).\n- \"bit-depth\" set the bit depth of the created image node.Can be set to \"auto\", \"8\", "
            "\"16\", \"16f\", \"32f\".\nYou must provide the \"path\" parameter, so <arg> must look at least like "
            "<input_name>@path@<actual_path_to_image_file>")));
    category.addOption(editListOption(
        "connect-input", QStringLiteral("name"),
        QStringLiteral("Create an input node and connect it to the input of the same identifier in the created "
                       "instance filter. Only valid together with option --%1.")
            .arg(instantiate)));
    category.addOption(editListOption(
        "remove-output", QStringLiteral("name"),
        QStringLiteral("Remove the output node connected to filter's output those identifier is <name>.")));
    // The numbers, not the order in the text, decide which argument goes where: "%2" comes first
    // in the sentence but takes the second argument, giving "Implies --remove-all-presets" and
    // then "--instantiate".
    category.addOption(editFlagOption(
        "hide-parameters",
        QStringLiteral("Hide all specific parameters of the filter. Implies --%2. Only valid together with option "
                       "--%1.")
            .arg(instantiate, QStringLiteral("remove-all-presets"))));
    category.addOption(editListOption(
        "hide-parameter", QStringLiteral("name"),
        QStringLiteral("Specifically hide parameter with identifier <name> of the filter. Only valid together with "
                       "option --%1.")
            .arg(instantiate)));
    category.addOption(editListOption(
        "switch-to-constant", QStringLiteral("arg"),
        QStringLiteral("Remove input and switch all places using this input to a constant value. format of "
                       "'<arg>': <input_identifier>\n                or <input_identifier>%1<value>\n")
            .arg(QLatin1Char('@'))));
    category.addOption(editListOption(
        "set-default-value", QStringLiteral("arg"),
        QStringLiteral("Set default value of input. Format of <arg>: <input_identifier>%1<default_value> Please "
                       "note that the value is clamped between min and max.")
            .arg(QLatin1Char('@'))));
    category.addOption(editListOption(
        "insert-mvxprs", QStringLiteral("path"),
        QStringLiteral("Inject the presets contained in a *.mvxprs file into the output mvx.")));
    category.addOption(editListOption(
        "remove-preset", QStringLiteral("name"),
        QStringLiteral("Remove a preset from from an mvx file. <name> is the name of the preset to remove.")));
    // Its name is also written out in the help of --hide-parameters, which is said to imply it;
    // the two have to stay the same.
    category.addOption(
        editFlagOption("remove-all-presets", QStringLiteral("Remove all presets from the output graph.")));
    category.addOption(editStringOption(
        "set-bit-depth", QStringLiteral("name"),
        QStringLiteral("Change the bit depth of the graph. <name> can be set to \"8\" (or \"int8\"), \"16\" (or "
                       "\"int16\"), \"16f\" (or \"float16\") or \"32f\" (or \"float32\").")));
    category.addOption(editFlagOption(
        "instantiate",
        QStringLiteral("Switch to instantiation mode. In instantiation mode, the graph is not edited in-place; "
                       "rather another graph is created with a instance node pointing to the input graph.\nSome "
                       "operations can only work when using this option.\nWarning: The input of the instance are "
                       "not exposed to the new graph by default.You need to use option --%1 to expose them.")
            .arg(QStringLiteral("connect-input"))));
    return category;
}

} // namespace

// Passes no default output name, so the constructor below falls back to "{inputName}_edited".
Editor::Editor(Services* services)
    : Editor(services, QStringLiteral("edit"), QString())
{
}

// For a command that shares the description, the options and the Editor_Impl processing of `edit`,
// and differs only in its name and, when one is given, its default output name.
Editor::Editor(Services* services, const QString& name, const QString& defaultOutputName)
    : AbstractKestruneCommand(new Editor_Impl(services), name)
{
    setDescription(QStringLiteral(
        "Edit or instantiate the inputs, outputs or parameters of a graph in a Vessium 3D Fablon file."));
    // The output options read the default output name: an alias with a name
    // of its own has it set first.
    setDefaultOutputName(defaultOutputName.isEmpty()
                             ? QStringLiteral("%1_edited").arg(QStringLiteral("{inputName}"))
                             : defaultOutputName);

    commandDescription().addCategory(addInputOptions());
    OptionCategory output = addOutputOptions();
    // Added to this command's own output category, not to what addOutputOptions offers in general:
    // `update` uses that category as it comes.
    output.addOption(editFlagOption(
        "output-merge", QStringLiteral("Merge generated content with output if a file is present, otherwise the "
                                       "file is overwritten.")));
    commandDescription().addCategory(output);
    commandDescription().addCategory(graphInputOutputOptions());
    commandDescription().addCategory(specificEditOptions());
}

Editor::~Editor() = default;

} // namespace ProgramCommand
