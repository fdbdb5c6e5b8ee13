#pragma once

#include "iray/types/DataFactory.h"
#include "iray/types/Type.h"

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

/// Root of the program's mirror of MDL values. A value keeps its type for
/// life and changes only its payload.
class Data
{
public:
    using SPtr = std::shared_ptr<Data>;

    explicit Data(Type::SPtr type);
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    virtual ~Data();

    /// Sets the payload back to the kind's default.
    virtual void reset() = 0;
    /// The value's text form.
    virtual std::string toString() const = 0;
    /// Parses a text into the payload; false, with the value unchanged,
    /// when the text does not parse.
    virtual bool fromString(const std::string& text) = 0;
    /// A copy whose type is the type's copy with the modifier.
    virtual SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const = 0;
    /// A copy sharing this value's type object.
    virtual SPtr clone() const = 0;

    const Type::SPtr& getType() const { return m_type; }

private:
    Type::SPtr m_type;
};

using DataList = std::vector<Data::SPtr>;

} // namespace Ptv::IRay
