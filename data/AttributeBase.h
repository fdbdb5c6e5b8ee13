#pragma once

#include <string>

#include "data/Leaf.h"

namespace Ptv::Data {

class ModificationContext;

/// A leaf holding one typed value, written to XML as text.
class AttributeBase : public Leaf
{
public:
    /// The value as text (its XML form).
    virtual std::string toString() const = 0;
    /// Replaces the value by the one the text describes, without history;
    /// throws boost::bad_lexical_cast (value unchanged) when the text
    /// describes none.
    virtual void fromString(const std::string& text) = 0;

protected:
    AttributeBase()
        : Leaf(Kind::Attribute)
    {
    }
};

} // namespace Ptv::Data
