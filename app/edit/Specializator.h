#pragma once

#include "app/edit/Instantiator.h"

namespace ProgramCommand {

/// `specialization`: `instantiate` whose outputs are named
/// "{inputName}_specialized" by default.
class Specializator : public Instantiator
{
public:
    explicit Specializator(Services* services);
    ~Specializator() override;
};

} // namespace ProgramCommand
