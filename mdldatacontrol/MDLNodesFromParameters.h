#pragma once

#include <memory>
#include <string>

/// Nodes made from a parameter of an MDL node ("Create constant node from
/// parameter"): a constant holding the parameter's value and descriptive
/// annotations, an array constructor fed by one constant per item, a
/// struct constructor taking the members, or an instance of the definition
/// the value calls; placed 200 to the left of the parameter's node and
/// linked into the parameter. Needs the renderer.
namespace Zel::MDLDataControl {

class MDLAnnotationListController;
class MDLGraphController;
class MDLGraphNodeController;
class MDLParameterController;

/// `MDLGraphController::createConstantNodeFromParameter`.
MDLGraphNodeController* makeNodeFromParameter(MDLGraphController& graph,
                                              const std::shared_ptr<MDLParameterController>& parameter,
                                              std::string definitionName);
/// Copies what the parameter holds into the node just made for it: a
/// constant takes the value, the name and the descriptive annotations; an
/// array constructor gets and links one constant per item; a struct
/// constructor takes the members. False for a node of another kind, or
/// when the types do not match.
bool initNodeFromParameter(const std::shared_ptr<MDLParameterController>& parameter, MDLGraphNodeController* node);
/// The source's hard (or soft) range, when it has one, into the
/// destination's range of the type of the source's last bound, argument by
/// argument.
void copyRangeAnnotation(bool hard, const MDLAnnotationListController& source,
                         MDLAnnotationListController& destination);

} // namespace Zel::MDLDataControl
