#pragma once

#include "iray/types/MDLPath.h"

#include <cstdint>
#include <memory>
#include <vector>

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
    /// The values a default of the type holds, counted up to just past
    /// `MaxTypeValues`: one for a kind without elements, the components of
    /// a vector or matrix, n times the element for an array of n (an empty
    /// or deferred one still one element), one plus the members for a
    /// struct.
    std::uint64_t getValueCount() const { return m_valueCount; }
    /// The levels below the type: 0 for a kind without elements, one more
    /// than the deepest element or member.
    std::uint32_t getDepth() const { return m_depth; }

protected:
    /// Measures a type made of `count` elements of the part's type (the
    /// kinds of one element type), or of one plus the members (a struct).
    void measureRepeated(const SPtr& part, std::uint64_t count);
    void measureMembers(const std::vector<SPtr>& members);

private:
    MDLPath m_name;
    Modifier m_modifier;
    std::uint64_t m_valueCount = 1;
    std::uint32_t m_depth = 0;
};

/// The most values a type may hold (`Type::getValueCount`) and the deepest
/// it may nest (`Type::getDepth`): the walks over types and values (defaults,
/// conversions, text forms, copies) take a level each, so the renderer's
/// types past either bound do not convert and no name makes one.
inline constexpr std::uint64_t MaxTypeValues = std::uint64_t(1) << 20;
inline constexpr std::uint32_t MaxTypeDepth = 64;

/// Whether the type is within both bounds; false for none.
bool isWithinTypeBounds(const Type::SPtr& type);

/// The word for a modifier: "uniform" when bit 2 is set, else "varying"
/// when bit 4 is set, else "auto".
const char* modifierWord(std::int32_t modifier);

} // namespace Ptv::IRay
