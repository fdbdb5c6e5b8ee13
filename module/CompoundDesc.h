#pragma once

#include <string>

namespace Ptv::Module {

/// Base of the named descriptions that enum and struct types point to.
/// Types compare such descriptions by name alone.
class CompoundDesc
{
public:
    explicit CompoundDesc(std::string name);
    virtual ~CompoundDesc();
    CompoundDesc(const CompoundDesc&) = delete;
    CompoundDesc& operator=(const CompoundDesc&) = delete;

    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

} // namespace Ptv::Module
