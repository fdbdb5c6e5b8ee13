#pragma once

// Values across the border with the renderer: renderer values into the
// program's values and back.

#include "iray/types/Data.h"
#include "platform/rsdk/Database.h"
#include "platform/rsdk/Values.h"

namespace Ptv::IRay {

class Context;

/// The value of a renderer value, compounds recursively (their types
/// converted and registered, their defaults made by the context's data
/// factory); floats and doubles beyond the largest finite magnitude are
/// clamped to it (NaN stays). Empty for no value or an unknown kind; a part
/// that does not convert leaves an empty component, member or element.
Data::SPtr valueToData(Context& context, const rsdk::IValue* value);
/// A new renderer value of the value, made in the transaction; empty for a
/// kind `isConstantData` refuses or a type that does not convert. Failures
/// inside compounds are logged at level 1 and the partly filled value
/// returned.
rsdk::Handle<rsdk::IValue> dataToValue(Context& context, rsdk::ITransaction* transaction, const Data::SPtr& data);
/// Whether the value is of a kind `dataToValue` takes: everything but
/// calls, parameter references and no value.
bool isConstantData(const Data::SPtr& data);

} // namespace Ptv::IRay
