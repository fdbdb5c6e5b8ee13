#pragma once

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class ParamInput;
}

namespace Zel::MDLData::Content {
class MDLGraphNodeImplementationMVXInstance;
class Parameter;
} // namespace Zel::MDLData::Content

/// The typed values of the parameters of compositing-graph instance nodes,
/// made from the constant values of the instanced graph's inputs: bool,
/// 32-bit and int1 to int4 integers, float1 to float4, strings (a plain
/// float and the image types have none). Components are copied unchanged.
namespace Zel::MDLDataControl {

/// A new parameter value (owned by the caller) holding a copy of the
/// constant; null for no constant or one of no parameter kind.
Ptv::Data::BaseObject* copyParameterValue(const Ptv::Data::BaseObject* constant);
/// A new parameter value (owned by the caller) for the input: a copy of its
/// default value or, without one, the default of its type flag; null for an
/// input whose value has no parameter kind.
Ptv::Data::BaseObject* parameterValueOfInput(const Ptv::MVXData::Content::ParamInput& input);
/// Appends to the instance's "mvx_parameters", inside the running edit, a
/// parameter named after the input holding a copy of its default value
/// (or, without one, the default of its type flag). False, adding nothing,
/// for an input whose value has no parameter kind.
bool makeParameterFromInput(Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance& instance,
                            const Ptv::MVXData::Content::ParamInput& input, Ptv::Data::ModificationContext& context);
/// Brings the parameter in step with the input inside the running edit: its
/// name, and its value when the input's default is of another kind than
/// the value (a value of the same kind is kept). True.
bool refreshParameterFromInput(Zel::MDLData::Content::Parameter& parameter,
                               const Ptv::MVXData::Content::ParamInput& input, Ptv::Data::ModificationContext& context);
/// Replaces the parameter's value by a copy of the constant inside the
/// running edit; a constant of no parameter kind changes nothing. True.
bool setParameterFromConstant(Zel::MDLData::Content::Parameter& parameter, const Ptv::Data::BaseObject& constant,
                              Ptv::Data::ModificationContext& context);

} // namespace Zel::MDLDataControl
