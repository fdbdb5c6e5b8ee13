#pragma once

#include <string>

namespace Ptv::ColorManagement {

/// Receives the texts a colour management engine reports; the engine never
/// interprets them.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void debug(const std::string& text) = 0;
    virtual void info(const std::string& text) = 0;
    virtual void warning(const std::string& text) = 0;
    virtual void error(const std::string& text) = 0;
};

} // namespace Ptv::ColorManagement
