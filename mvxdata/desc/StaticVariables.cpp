/*
 * Fills the table of system variables once, in the constructor, and answers queries on it by
 * context and type. Records live in a vector that fixes their order, while a map from name to
 * position serves lookups.
 */
#include "mvxdata/desc/StaticVariables.h"

#include "mvxdata/desc/Type.h"

namespace Ptv::MVXData::Desc {

StaticVariables::StaticVariables()
{
    addVariable("$time", Type::FLOAT1, ANY_FUNCTION, 0);
    addVariable("$size", Type::FLOAT2, ANY_FUNCTION, 1);
    addVariable("$sizelog2", Type::FLOAT2, ANY_FUNCTION, 3);
    addVariable("$normalformat", Type::INTEGER1, ANY_FUNCTION, 5);
    addVariable("$uvtile", Type::INTEGER2, ANY_FUNCTION, 0);
    addVariable("$tiling", Type::INTEGER1, ANY_FUNCTION, 0);
    addVariable("$pixelratio", Type::INTEGER1, ANY_FUNCTION, 0);
    addVariable("$physicalsize", Type::FLOAT3, ANY_FUNCTION, 0);
    addVariable("$depth", Type::FLOAT1, FXMAP_FUNCTION, 12);
    addVariable("$depthpow2", Type::FLOAT1, FXMAP_FUNCTION, 11);
    addVariable("$number", Type::FLOAT1, FXMAP_FUNCTION, 10);
    addVariable("$pos", Type::FLOAT2, FXMAP_FUNCTION | PIXEL_FUNCTION, 8);
    addVariable("$inheritedsizelog2", Type::INTEGER2, INHERITED_SIZE, 0);
}

void StaticVariables::addVariable(std::string&& name, int type, int contexts, int code)
{
    // The index is written first: the current size is the position the record is about to get, and
    // the next line moves the name away.
    m_index[name] = m_variables.size();
    m_variables.push_back(SystemVariable{std::move(name), type, contexts, code});
}

// The results point into m_variables, so a later addVariable may reallocate it and leave them
// dangling.
std::vector<const StaticVariables::SystemVariable*> StaticVariables::variablesFor(int contextMask,
                                                                                int type) const
{
    std::vector<const SystemVariable*> result;
    for (const SystemVariable& variable : m_variables) {
        // Mask 5 (1 | 4) with FLOAT2 yields $size, $sizelog2 and $pos, whose contexts, 6, share
        // bit 4.
        if ((variable.contexts & contextMask) != 0 && (type == 0 || variable.type == type))
            result.push_back(&variable);
    }
    return result;
}

} // namespace Ptv::MVXData::Desc
