#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "data/ContainerList.h"
#include "iray/materials/Definition.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Zel::MDLData::Content {
class InputBridging;
}

namespace Zel::MDLDataControl {

class MDLGraphController;

/// The parameter name for a constant of the graph that is being exposed:
/// the sanitised proposal (else "constant"), made unique among the
/// parameter names of the graph's exposed constants and the renderer's
/// built-in type names with "_" and a number.
QString makeUniqueConstantName(const MDLGraphController* graphController, const QString& proposed);
/// The sanitised proposal (or fallback) when no used name and no built-in
/// type of the renderer has it; else the first free "<base>_<n>", counting
/// on from a number the name already ends with, or from 1.
QString makeUniqueIdentifier(const QString& proposed, const QString& fallback, const std::vector<std::string>& used);
/// Whether a used name is the candidate, or (with a renderer) a built-in
/// type of the renderer has its name.
bool isNameTaken(const std::vector<std::string>& used, const QString& candidate);
/// Whether the renderer's built-in module knows a type of the name; false
/// without a renderer.
bool isBuiltinTypeName(const std::string& name);
/// "$" and a new non-zero number that no bridging of the list carries.
QString makeInputBridgingId(const Ptv::Data::ContainerList<Zel::MDLData::Content::InputBridging>& bridgings);
/// Runs the edit inside the running modification when there is one (as
/// part of its undo step, without a command of its own; what it changed is
/// announced at once, and taken back unheard when it answers false), else
/// as an undoable command of the text. True when the edit ran and kept its
/// changes.
bool runMDLEdit(const std::function<bool(Ptv::Data::ModificationContext&)>& edit, const QString& undoText);
/// The function definition of the name (the first of its overloads), else
/// the material definition; empty without a renderer.
Ptv::IRay::Definition::SPtr findDefinition(const std::string& name);

} // namespace Zel::MDLDataControl
