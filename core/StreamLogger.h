#pragma once

#include "core/Noncopyable.h"

#include <functional>
#include <sstream>
#include <string>

namespace Ptv {

/// A text stream that sends everything written into it, as one message, to
/// its sink when it is destroyed; nothing is sent when nothing was written.
/// Movable, not copyable.
class StreamLogger : public std::basic_stringstream<char>, private noncopyable_::noncopyable
{
public:
    using Sink = std::function<void(std::string)>;

    explicit StreamLogger(Sink sink);
    StreamLogger(StreamLogger&& other) noexcept;
    ~StreamLogger() override;

private:
    Sink m_sink;
};

} // namespace Ptv
