#pragma once

#include "app/edit/Editor.h"

namespace ProgramCommand {

/// `instantiate`: `edit` with `--instantiate` always set.
class Instantiator : public Editor
{
public:
    explicit Instantiator(Services* services);
    ~Instantiator() override;

    /// Runs the edit with `instantiate` set to true in a copy of the options.
    int execute(const Ptv::Program::ParsedOptions& options) override;

protected:
    Instantiator(Services* services, const QString& name, const QString& defaultOutputName);
};

} // namespace ProgramCommand
