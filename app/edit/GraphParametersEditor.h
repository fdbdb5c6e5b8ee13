#pragma once

#include "app/edit/Editor.h"

namespace ProgramCommand {

/// `graph-parameters-editor`: another name of `edit`, with the same options
/// and the same behaviour.
class GraphParametersEditor : public Editor
{
public:
    explicit GraphParametersEditor(Services* services);
    ~GraphParametersEditor() override;
};

} // namespace ProgramCommand
