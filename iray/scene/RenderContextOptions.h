#pragma once

#include "platform/rsdk/Render.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

namespace Ptv::IRay {

class Context;

/// Reads and writes the named options of a render context: each write in a
/// counted transaction, logged when refused (never with the value of the
/// security token); the `IfDifferent` forms write only a changed value.
/// The context is followed weakly: a slot of a transaction's announcement
/// may end it, and the writes after fail.
class RenderContextOptions
{
public:
    RenderContextOptions(Context* context, rsdk::IRender_context* renderContext);

    bool getUint32Option(const char* name, std::uint32_t& value) const;
    bool getFloat32Option(const char* name, float& value) const;
    bool getStringOption(const char* name, std::string& value) const;
    bool setUint32Option(const char* name, std::uint32_t value);
    bool setFloat32Option(const char* name, float value);
    bool setStringOption(const char* name, const std::string& value);
    bool setUint32OptionIfDifferent(const char* name, std::uint32_t value);
    bool setFloat32OptionIfDifferent(const char* name, float value);
    bool setStringOptionIfDifferent(const char* name, const std::string& value);

    /// The three options of named values: written as their names, read
    /// back as codes (the invalid code for any other text, with false).
    bool getSchedulerMode(std::int32_t& mode) const;
    bool setSchedulerMode(std::int32_t mode);
    bool getVideoMode(std::int32_t& mode) const;
    bool setVideoMode(std::int32_t mode);
    bool getVideoFormat(std::int32_t& format) const;
    bool setVideoFormat(std::int32_t format);

private:
    bool setOption(const char* name, const char* typeName, const std::string& valueText,
                   const std::function<void(rsdk::IInterface*)>& fill);
    bool setNamedIfDifferent(const char* name, std::int32_t (*fromName)(const std::string&), std::int32_t invalid,
                             std::int32_t code, const std::string& text);

    QPointer<Context> m_context;
    rsdk::Handle<rsdk::IRender_context> m_renderContext;
};

} // namespace Ptv::IRay
