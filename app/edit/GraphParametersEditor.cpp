#include "app/edit/GraphParametersEditor.h"

namespace ProgramCommand {

GraphParametersEditor::GraphParametersEditor(Services* services)
    : Editor(services, QStringLiteral("graph-parameters-editor"), QString())
{
    setDescription(QStringLiteral("Alias to `edit`"));
}

GraphParametersEditor::~GraphParametersEditor() = default;

} // namespace ProgramCommand
