/*
 * A type's value count and depth come from the figures already stored in its direct parts, so
 * measuring never walks a whole tree. Counts stop at MaxTypeValues + 1, which isWithinTypeBounds
 * takes as too many.
 */
#include "iray/types/Type.h"

#include <algorithm>

namespace Ptv::IRay {

Type::Type(const MDLPath& name, Modifier modifier) : m_name(name), m_modifier(modifier)
{
}

Type::~Type() = default;

void Type::measureRepeated(const SPtr& part, std::uint64_t count)
{
    const std::uint64_t each = part ? part->m_valueCount : 1;
    count = std::max<std::uint64_t>(count, 1);
    // Dividing first keeps the product from overflowing: 1024 elements of 1024 values pass, as
    // 1048577 / 1024 is 1024, and give 1048576, while 1025 values each give the capped 1048577.
    m_valueCount = each > (MaxTypeValues + 1) / count ? MaxTypeValues + 1 : each * count;
    m_depth = (part ? part->m_depth : 0) + 1;
}

void Type::measureMembers(const std::vector<SPtr>& members)
{
    m_valueCount = 1;
    m_depth = 1;
    for (const SPtr& member : members) {
        const std::uint64_t each = member ? member->m_valueCount : 1;
        m_valueCount = each > MaxTypeValues - std::min(m_valueCount, MaxTypeValues) ? MaxTypeValues + 1
                                                                                   : m_valueCount + each;
        m_depth = std::max(m_depth, (member ? member->m_depth : 0) + 1);
    }
}

bool isWithinTypeBounds(const Type::SPtr& type)
{
    return type && type->getValueCount() <= MaxTypeValues && type->getDepth() <= MaxTypeDepth;
}

const char* modifierWord(std::int32_t modifier)
{
    if (modifier & Type::Uniform)
        return "uniform";
    if (modifier & Type::Varying)
        return "varying";
    return "auto";
}

} // namespace Ptv::IRay
