#pragma once

#include "app/AbstractKestruneCommand.h"

class Services;

namespace ProgramCommand {

/// The `update` subcommand: rewrites packages in the newest file format.
/// Reading brings a package up to date; the package is saved unchanged with
/// the current versions in its header. The only subcommand that searches
/// folders for package files (`recursive`).
class Updater : public AbstractKestruneCommand
{
public:
    explicit Updater(Services* services);
    ~Updater() override;
};

} // namespace ProgramCommand
