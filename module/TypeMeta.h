#pragma once

#include <cstdint>
#include <string>

#include "module/Type.h"

namespace Ptv::Module {

/// Metadata of a compound type: what a list, enum, struct, matrix, plug-in
/// or custom type is made of. Answers the questions the type text and type
/// equality ask without knowing the concrete class. Immutable once shared.
class Type::Meta
{
public:
    Meta() = default;
    virtual ~Meta();
    Meta(const Meta&) = delete;
    Meta& operator=(const Meta&) = delete;

    virtual bool equals(const Meta& other) const = 0;
    /// The text the type text puts between "{" and "}".
    virtual std::string getName() const = 0;
    /// The text the type text puts between "<" and ">".
    virtual std::string getElementTypeName() const = 0;
    /// How many "[n]" groups the type text carries.
    virtual std::uint64_t getDimensionCount() const = 0;
    virtual std::uint64_t getDimension(std::uint64_t index) const = 0;
};

} // namespace Ptv::Module
