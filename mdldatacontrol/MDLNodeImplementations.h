#pragma once

#include <memory>
#include <string>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"
#include "iray/materials/Parameter.h"
#include "iray/types/Data.h"
#include "iray/types/Type.h"

namespace Ptv::IRay {
class ParametersController;
}

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Zel::MDLData::Content {
class MDLGraph;
class MDLGraphNodeImplementationConstant;
class MDLGraphNodeImplementationMDLGraphInstance;
class MDLGraphNodeImplementationMDLInstance;
class MDLGraphNodeImplementationMVXInstance;
} // namespace Zel::MDLData::Content

/// The implementation records of new MDL nodes, built outside any edit and
/// owned by the caller until a graph controller adds them as a node, and the
/// rule that decides which parameters of a new node take links. Records
/// that need the renderer (types, values, definitions) cannot be built
/// without one: the builders then answer null.
namespace Zel::MDLDataControl {

class MDLGraphNodeController;

/// The atomic kinds that have no definition of their own: a selector for 0,
/// a pass-through for 5; null for any other kind.
Ptv::Data::BaseObject* createAtomicImplementation(int kind);
/// A constant of the type (its default value when none is given) in one
/// operand of the name, not exposed, without modifier; null when no value
/// can be made.
Zel::MDLData::Content::MDLGraphNodeImplementationConstant*
createConstantImplementation(const std::string& typeName, const std::string& operandName,
                             const Ptv::IRay::Data::SPtr& value);
/// An instance of the definition of the name: one operand per argument (the
/// arguments of the call the value stands for, else of a fresh instance of
/// the definition, else the definition's defaults), each taking links by
/// `isVisibleByDefault`; null when neither table can be had.
Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance*
createInstanceImplementation(const std::string& definitionName, const Ptv::IRay::Data::SPtr& value);
/// An instance of the MDL graph: its object URL and one default-valued copy
/// of each of its inputs' values; empty for a graph outside the live tree.
Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance*
createMDLGraphInstanceImplementation(const Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>& graph);
/// An instance of the compositing graph: its object URL, one output
/// bridging per output, one input bridging per connectable input, the base
/// and common parameters, and a default-valued parameter per value input;
/// empty for a graph outside the live tree.
Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance*
createMVXGraphInstanceImplementation(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>& graph);

/// Whether the type is a resource reference (texture, light profile, BSDF
/// measurement) or the material structure.
bool isResourceOrMaterialType(const Ptv::IRay::Type::SPtr& type);
/// Whether a parameter of the table has such a type.
bool hasResourceOrMaterialParameter(const Ptv::IRay::ParametersController& parameters);
/// Whether a new operand of a value of the type takes links: colours do;
/// beside resource or material parameters (`resourceOrMaterial`) only
/// resources and materials do; otherwise all but strings.
bool isVisibleByDefault(const Ptv::IRay::Type::SPtr& type, bool resourceOrMaterial);
/// A hidden parameter never does; one marked visible by default does as
/// marked; otherwise by its type.
bool isVisibleByDefault(const Ptv::IRay::Parameter& parameter, bool resourceOrMaterial);
/// The same for an input node of an instanced graph: its own hidden and
/// visible-by-default annotations, else the type of its output.
bool isVisibleByDefault(const MDLGraphNodeController& node, bool resourceOrMaterial);

} // namespace Zel::MDLDataControl
