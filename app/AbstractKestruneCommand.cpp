/*
 * Presents a command to the option framework and leaves the work to the implementation object it
 * holds. Its option helpers build a category by value and return it, registering nothing on the
 * command themselves, so the caller has to add the result. The parsed values then go to the
 * implementation's run, which looks options up by the same literal names used here, so a renamed
 * option must be renamed there too. The default output name is also kept in the implementation and
 * must be set before the output options are built.
 */
#include "app/AbstractKestruneCommand.h"

#include "app/AbstractKestruneCommand_Impl.h"
#include "program/TypedCommandLineOption.h"

#include <QMetaType>

using Ptv::Program::OptionCategory;
using Ptv::Program::TypedCommandLineOption;

namespace ProgramCommand {

namespace {

TypedCommandLineOption valueOption(const QStringList& names, int type, const QString& valueName,
                                   const QString& description)
{
    TypedCommandLineOption option(names, type, description);
    option.setValueName(valueName);
    return option;
}

} // namespace

AbstractKestruneCommand::AbstractKestruneCommand(AbstractKestruneCommand_Impl* impl, const QString& name,
                                                 const QString& description)
    : Ptv::Program::ProgramCommand(name, description)
    , m_impl(impl)
{
}

AbstractKestruneCommand::AbstractKestruneCommand(AbstractKestruneCommand_Impl* impl, const QString& name)
    : AbstractKestruneCommand(impl, name, QString())
{
}

AbstractKestruneCommand::~AbstractKestruneCommand()
{
    // The implementation's full definition is included above because the header only
    // forward-declares it; deleting an incomplete type would not run its destructor properly.
    delete m_impl;
}

QString AbstractKestruneCommand::positionalArgumentName() const
{
    return QStringLiteral("inputs");
}

int AbstractKestruneCommand::execute(const Ptv::Program::ParsedOptions& options)
{
    // Gives 0 when no input failed, and 1 when an input was skipped or a processing error stopped
    // the run. Other exceptions pass through to the caller. The implementation must not be null
    // here.
    return m_impl->run(options.values);
}

OptionCategory AbstractKestruneCommand::addInputOptions() const
{
    return addInputOptions({QStringLiteral("inputs"), QStringLiteral("presets-path"), QStringLiteral("alias"),
                            QStringLiteral("no-dependency")});
}

// Names that match none of the tests below are ignored without an error.
OptionCategory AbstractKestruneCommand::addInputOptions(const QSet<QString>& names) const
{
    OptionCategory category(QStringLiteral("Input file options"));
    if (names.contains(QStringLiteral("inputs"))) {
        // A string list, since the run reads a list of paths and refuses an empty one.
        category.addOption(valueOption(
            {QStringLiteral("inputs"), QStringLiteral("input")}, QMetaType::QStringList, QString(),
            QStringLiteral("Specify a Vessium 3D Fablon file to mutate with kestrune. Can be given multiple times")));
    }
    if (names.contains(QStringLiteral("presets-path"))) {
        // Stored as the alias mvx before the custom aliases are read, so an --alias that also
        // defines mvx replaces it.
        category.addOption(valueOption(
            {QStringLiteral("presets-path")}, QMetaType::QString, QStringLiteral("path"),
            QStringLiteral("Path to presets library (shorthand for '--alias mvx://<path>').\nThis option is "
                           "mandatory if your filter have a dependency to the presets library.")));
    }
    if (names.contains(QStringLiteral("alias"))) {
        category.addOption(valueOption(
            {QStringLiteral("alias")}, QMetaType::QStringList, QStringLiteral("aliasname://path"),
            QStringLiteral("Define a custom alias path (e.g. 'myproject://path/to/myproject/library').\nThis "
                           "option is mandatory if your filter have a dependency with some custom alias.")));
    }
    if (names.contains(QStringLiteral("no-dependency"))) {
        // A plain switch with no value type; loading inverts it to decide whether dependencies are
        // followed.
        category.addOption(TypedCommandLineOption(QStringList{QStringLiteral("no-dependency")},
                                                  QStringLiteral("Disable loading of dependencies.")));
    }
    return category;
}

OptionCategory AbstractKestruneCommand::addOutputOptions() const
{
    return addOutputOptions({QStringLiteral("output-path"), QStringLiteral("output-name")});
}

OptionCategory AbstractKestruneCommand::addOutputOptions(const QSet<QString>& names) const
{
    OptionCategory category(QStringLiteral("Output file options"));
    if (names.contains(QStringLiteral("output-path"))) {
        // The marker is filled in through arg so the help shows {inputPath}. With --output-path
        // {inputPath}/out and input sub/a.mvx, the folder becomes sub/out, relative to the current
        // directory.
        category.addOption(valueOption(
            {QStringLiteral("output-path")}, QMetaType::QString, QStringLiteral("path"),
            QStringLiteral("Set the output path for the generated files. By default the path is empty, i.e. the "
                           "files will be saved in the current directory.\nYou can use the following patterns "
                           "that will be replaced by the program when saving the result of the process:\n- %1 : "
                           "replaced by the input filepath.\n")
                .arg(QStringLiteral("{inputPath}"))));
    }
    if (names.contains(QStringLiteral("output-name"))) {
        // arg replaces the lowest-numbered marker present, so %2 becomes {inputName} although it
        // is the only one. For input a.b.mvx that pattern gives a.b, and .mvx is then appended.
        TypedCommandLineOption option = valueOption(
            {QStringLiteral("output-name")}, QMetaType::QString, QStringLiteral("name"),
            QStringLiteral("Set the output name of the generated files, if the correct file extension is not "
                           "present it will be added.\nYou can use the following patterns that will be replaced "
                           "by the program when saving the result of the process:\n- %2 : replaced by the input "
                           "filename.\n")
                .arg(QStringLiteral("{inputName}")));
        // Copied at this moment: a default name set later does not reach a category already built.
        option.setDefaultValue(defaultOutputName());
        category.addOption(option);
    }
    return category;
}

void AbstractKestruneCommand::setDefaultOutputName(const QString& name)
{
    m_impl->setDefaultOutputName(name);
}

QString AbstractKestruneCommand::defaultOutputName() const
{
    return m_impl->defaultOutputName();
}

} // namespace ProgramCommand
