#pragma once

#include <string>

namespace Ptv::Module {

class PluginDesc;

/// A rule deciding whether an output of a node of some plug-in description
/// may be connected to an input of the owning description.
class PluginConnectionRule
{
public:
    enum Result : int { Reject = 0, Accept = 1, UseTypeTest = 2 };

    virtual ~PluginConnectionRule() = default;
    /// 1 accept, 2 leave it to the type test, anything else reject.
    virtual int evaluate(const PluginDesc& owner, const std::string& inputName, const PluginDesc& source,
                         const std::string& outputName) const = 0;
};

} // namespace Ptv::Module
