/*
 * Collects text in a string stream and hands it to the sink at destruction.
 */
#include "core/StreamLogger.h"

#include <utility>

namespace Ptv {

StreamLogger::StreamLogger(Sink sink)
    : m_sink(std::move(sink))
{
}

StreamLogger::StreamLogger(StreamLogger&& other) noexcept
    : std::basic_stringstream<char>(std::move(other))
    , noncopyable_::noncopyable(std::move(other))
    , m_sink(std::move(other.m_sink))
{
    // A moved-from std::function may still hold a target; once cleared, the source's destructor
    // sends nothing.
    other.m_sink = nullptr;
}

StreamLogger::~StreamLogger()
{
    std::string text = str();
    if (m_sink && !text.empty()) {
        try {
            m_sink(std::move(text));
        } catch (...) {
            // A destructor must not throw; the message is lost.
        }
    }
    str(std::string());
}

} // namespace Ptv
