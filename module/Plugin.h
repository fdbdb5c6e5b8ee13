#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Ptv::Module {

class PluginDesc;
class Value;

/// A plug-in instance that a "Plugin" value refers to: it exposes the
/// description of its kind, a text of its own and one value per input of
/// the description (in input order; an empty value leaves the input alone).
class Plugin
{
public:
    Plugin() = default;
    virtual ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual std::shared_ptr<PluginDesc> getPluginDesc() const = 0;
    virtual std::string toString() const = 0;
    /// The instance's input values; none here.
    virtual std::vector<Value> getInputValues() const;
};

} // namespace Ptv::Module
