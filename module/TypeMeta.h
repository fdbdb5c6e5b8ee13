#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "module/Type.h"
#include "module/Value.h"

namespace Ptv::Module {

/// Metadata of a compound type: what a list, enum, struct, matrix, plug-in
/// or custom type is made of. Answers the questions the type text and type
/// equality ask without knowing the concrete class; custom kinds also make
/// their default records and turn their payloads into text and back.
/// Immutable once shared.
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

    /// A new default record of `type` (a type of this custom kind); none
    /// here.
    virtual std::unique_ptr<Value::Data> createDefault(const Type& type) const;
    /// A new default record of `listType`, a list whose element type has
    /// this metadata; none here.
    virtual std::unique_ptr<Value::Data> createDefaultList(const Type& listType) const;
    /// The text of the payload at `payload`; empty here.
    virtual std::string valueToString(const void* payload) const;
    /// Reads `text` into the payload at `payload`; false (payload
    /// untouched) here.
    virtual bool valueFromString(void* payload, const std::string& text) const;
};

} // namespace Ptv::Module
