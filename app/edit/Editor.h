#pragma once

#include "app/AbstractKestruneCommand.h"

class Services;

namespace ProgramCommand {

/// The `edit` subcommand: selects a graph in each input package and edits
/// its name, attributes, outputs, presets, inputs and bit depth in place,
/// or, with `--instantiate`, builds a new graph holding an instance of it
/// and exposes the instance's outputs, inputs and parameters; it can
/// connect image files to graph inputs and merge into an existing output
/// file. Base of its aliases.
class Editor : public AbstractKestruneCommand
{
public:
    explicit Editor(Services* services);
    ~Editor() override;

protected:
    /// A command of the edit family named `name` whose outputs are named
    /// after `defaultOutputName` unless `output-name` is given.
    Editor(Services* services, const QString& name, const QString& defaultOutputName);
};

} // namespace ProgramCommand
