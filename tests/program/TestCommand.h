// A subcommand for the tests: records what it is asked to execute.
#pragma once

#include "core/Log.h"
#include "program/ProgramCommand.h"

#include <functional>

// The constructor fills the inherited command description with two option categories. After that,
// execute() counts the call, keeps the options, runs the hook and returns the result fixed at
// construction. With the default arguments, the positional name "inputs" is also the first name of
// the string list option.
class TestCommand : public Ptv::Program::ProgramCommand
{
public:
    TestCommand(const QString& name, const QString& description, const QString& positional = "inputs",
                int result = 0)
        : ProgramCommand(name, description)
        , m_positional(positional)
        , m_result(result)
    {
        using Ptv::Program::OptionCategory;
        using Ptv::Program::TypedCommandLineOption;
        OptionCategory input(QStringLiteral("Input file options"));
        input.addOption(TypedCommandLineOption(QStringList{"inputs", "input"}, QMetaType::QStringList,
                                               QStringLiteral("Input package files or folders.")));
        input.addOption(TypedCommandLineOption(QStringLiteral("recursive"), QStringLiteral("Search folders recursively.")));
        commandDescription().addCategory(input);
        OptionCategory specific(QStringLiteral("Specific options"));
        specific.addOption(TypedCommandLineOption(QStringList{"count", "c"}, QMetaType::Int, QStringLiteral("Count.")));
        specific.addOption(TypedCommandLineOption(QStringLiteral("i"), QMetaType::Int, QStringLiteral("Index.")));
        commandDescription().addCategory(specific);
    }

    QString positionalArgumentName() const override { return m_positional; }

    int execute(const Ptv::Program::ParsedOptions& options) override
    {
        ++calls;
        // Stored before the hook runs, so a hook that reads calls or last sees the current call.
        last = options;
        // Calling an empty std::function throws std::bad_function_call, so the check lets a test
        // leave the hook unset.
        if (onExecute)
            onExecute();
        return m_result;
    }

    int calls = 0;
    Ptv::Program::ParsedOptions last;
    std::function<void()> onExecute;

private:
    QString m_positional;
    int m_result;
};
