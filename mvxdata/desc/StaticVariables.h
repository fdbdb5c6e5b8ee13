#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Singleton.h"

namespace Ptv::MVXData::Desc {

/// The system variables that functions may read besides their graph's
/// inputs ("$time", "$size", "$pos" ...), with their value type, the
/// contexts in which they exist and a numeric code. Created on first
/// request and kept until the process ends.
class StaticVariables : public Ptv::Core::Singleton<StaticVariables>
{
    friend class Ptv::Core::Singleton<StaticVariables>;

public:
    /// Context bits of a function.
    enum Context : int {
        ANY_FUNCTION = 1,     ///< every function
        FXMAP_FUNCTION = 2,   ///< a function of an FX-map graph
        PIXEL_FUNCTION = 4,   ///< the per-pixel function of a pixel processor
        INHERITED_SIZE = 8,   ///< no context query produces it
    };

    struct SystemVariable
    {
        std::string name;
        int type = 0;     ///< a single value-type flag
        int contexts = 0; ///< mask of `Context` bits
        int code = 0;
    };

    /// Appends a variable; its name then indexes this last record.
    void addVariable(std::string&& name, int type, int contexts, int code);

    const std::vector<SystemVariable>& getVariables() const { return m_variables; }
    const std::map<std::string, std::uint64_t>& getIndex() const { return m_index; }

    /// The variables, in table order, whose contexts share a bit with
    /// `contextMask` and whose type equals `type` exactly (every type when
    /// `type` is 0).
    std::vector<const SystemVariable*> variablesFor(int contextMask, int type) const;

private:
    StaticVariables();

    std::vector<SystemVariable> m_variables;
    std::map<std::string, std::uint64_t> m_index;
};

} // namespace Ptv::MVXData::Desc
