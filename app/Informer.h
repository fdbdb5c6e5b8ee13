#pragma once

#include "app/AbstractKestruneCommand.h"

class Services;

namespace ProgramCommand {

/// The `info` subcommand: prints, on standard output, a line-oriented report
/// of each compositing graph of every input package (URL, image inputs,
/// input parameters, outputs, attributes, presets). It reads only the input
/// files themselves and writes nothing.
class Informer : public AbstractKestruneCommand
{
public:
    explicit Informer(Services* services);
    ~Informer() override;
};

} // namespace ProgramCommand
