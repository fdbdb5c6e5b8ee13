#pragma once

#include "app/AbstractKestruneCommand.h"

class Services;

namespace ProgramCommand {

/// The `export` subcommand: copies each input package with everything it
/// depends on into the output folder, or packs that copy into a 7z archive
/// with `build-archive`. Saves no package through the template.
class Exporter : public AbstractKestruneCommand
{
public:
    explicit Exporter(Services* services);
    ~Exporter() override;
};

} // namespace ProgramCommand
