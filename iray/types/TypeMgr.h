#pragma once

#include "iray/types/Data.h"
#include "iray/types/Type.h"

#include <QPointer>

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;

/// The context's directory of MDL types by database name; created at
/// initialisation. It keeps no table of its own: a type is found in the
/// loaded module its name belongs to, or built from an array name ("E[N]",
/// "E[]"); converted types are made known to their module.
class TypeMgr
{
public:
    explicit TypeMgr(Context* context);
    TypeMgr(const TypeMgr&) = delete;
    TypeMgr& operator=(const TypeMgr&) = delete;
    virtual ~TypeMgr();

    /// The type of that name: its module's type, else an array type; empty
    /// (for a name that is not empty, with the warning "Type not found
    /// '<name>'") when neither.
    Type::SPtr getType(const std::string& name) const;
    /// The given type once its module holds a type of that name (the first
    /// registered one stays the module's); empty when no module of that
    /// name is loaded.
    Type::SPtr registerType(const Type::SPtr& type) const;

    Context* getContext() const;

private:
    QPointer<Context> m_context;
};

/// The largest number of values the default of an array type built from a
/// name may hold, nested arrays and structs counted through
/// (`Type::getValueCount`: "mdl::float[1024][1024]" holds 1024 * 1024
/// floats, "mdl::float[0][1024]" 1024 empty arrays).
inline constexpr std::int32_t MaxArrayTypeSize = static_cast<std::int32_t>(MaxTypeValues);
/// The most brackets an array name may hold.
inline constexpr std::size_t MaxArrayTypeNesting = 16;

/// The array type an array name denotes ("mdl::float[3]", "mdl::float[]",
/// "mdl::float[2][3]" three arrays of two): the element by the context's
/// type manager, a size text read like the standard string-to-long
/// conversion (a text that does not begin with a number gives a deferred
/// size). A negative size, one that makes the array hold more than
/// `MaxArrayTypeSize` values, or more than `MaxArrayTypeNesting`
/// brackets, or an element that makes it nest deeper than `MaxTypeDepth`, are
/// refused: empty, as for any other name.
Type::SPtr getArrayType(Context& context, const std::string& name);
/// False for an empty value or text, else the value's `fromString`.
bool setDataFromString(const Data::SPtr& data, const std::string& text);
/// The value's `toString`; empty for no value.
std::string getDataString(const Data::SPtr& data);

} // namespace Ptv::IRay
