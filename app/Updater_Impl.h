#pragma once

#include "app/AbstractKestruneCommand_Impl.h"

namespace ProgramCommand {

/// `update`'s step of the command template: the loaded input package itself
/// is the package to save.
class Updater_Impl : public AbstractKestruneCommand_Impl
{
public:
    using AbstractKestruneCommand_Impl::AbstractKestruneCommand_Impl;

    /// The input's package; an input whose package the list cannot find is
    /// a failure of that input, not silently left unsaved.
    ProcessedPackage processInput(const QString& inputPath, const QString& outputPath,
                                  const PackageBox& package) override;
};

} // namespace ProgramCommand
