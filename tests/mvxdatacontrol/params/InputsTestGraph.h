// The graph both inputs-controller fixtures load, and new inputs of each
// kind for the edits of their tests.
#pragma once

#include <cstdint>
#include <string>

#include "mvxdata/content/ParamInput.h"

namespace InputsTest {

using Ptv::MVXData::Content::ParamInput;

/// Inputs in list order: float "amount" (31), connectable colour "img" (30),
/// boolean "flag" (32), colour "plain" without isConnectable (33).
const char* const inputsContent = R"(
<graph>
  <identifier v="Inputs"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="amount"/><uid v="31"/><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue><defaultWidget><name v="slider"/><options><option><name v="min"/><value v="0"/></option></options></defaultWidget></paraminput>
    <paraminput><identifier v="img"/><uid v="30"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="flag"/><uid v="32"/><type v="4"/><defaultValue><constantValueBool v="1"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="plain"/><uid v="33"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <graphOutputs/>
  <compNodes/>
  <baseParameters/>
  <root/>
</graph>
)";

/// A new input of the kind: 'T' a float tweak, 'E' a connectable entry, 'N'
/// a colour input of neither kind.
inline ParamInput* newInputOfKind(std::uint32_t uid, char kind)
{
    auto* added = new ParamInput;
    added->identifier.setValueNoHistory("run_" + std::to_string(uid));
    added->uid.setValueNoHistory(uid);
    added->type.setValueNoHistory(kind == 'N' ? 1u : 256u);
    added->isConnectable.setValueNoHistory(kind == 'E');
    return added;
}

} // namespace InputsTest
