#pragma once

#include "iray/types/MDLPath.h"

#include <cstdint>
#include <memory>

namespace Ptv::IRay {

class Data;
class DataFactory;

/// Root of the program's mirror of MDL types. A type holds its name in
/// database form and its modifier and never changes once built; a type with
/// another modifier is another object. The kind of a type is its class.
class Type
{
public:
    using SPtr = std::shared_ptr<Type>;

    /// Modifier bits, equal to the renderer's: 0 none ("auto"), 2 uniform,
    /// 4 varying.
    enum Modifier : std::int32_t { None = 0, Uniform = 2, Varying = 4 };

    Type(const MDLPath& name, Modifier modifier);
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;
    virtual ~Type();

    /// A new type of the same class and contents with the given modifier;
    /// the factory is handed through, no kind reads it.
    virtual SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const = 0;
    /// A new value of the kind's default; `self` is this very type, which a
    /// kind may give the value, and the factory lets compound kinds create
    /// their elements. Empty when the kind cannot make a value.
    virtual std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const = 0;

    const MDLPath& getName() const { return m_name; }
    Modifier getModifier() const { return m_modifier; }

private:
    MDLPath m_name;
    Modifier m_modifier;
};

/// The word for a modifier: "uniform" when bit 2 is set, else "varying"
/// when bit 4 is set, else "auto".
const char* modifierWord(std::int32_t modifier);

} // namespace Ptv::IRay
