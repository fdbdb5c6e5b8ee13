#pragma once

#include <memory>
#include <string>

namespace Ptv::Module {

class PluginDesc;

/// A plug-in instance that a "Plugin" value refers to: it exposes the
/// description of its kind and a text of its own.
class Plugin
{
public:
    Plugin() = default;
    virtual ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual std::shared_ptr<PluginDesc> getPluginDesc() const = 0;
    virtual std::string toString() const = 0;
};

} // namespace Ptv::Module
