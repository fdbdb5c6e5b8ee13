/*
 * Moves typed values between the program and the named options of a render context. Reads fetch
 * the option and query it for the expected data type. Writes meet in setOption, which opens a
 * transaction, creates a value of the named type, lets the caller's function fill it and hands it
 * to the context. The conditional setters read first and open no transaction when nothing would
 * change. Modes and formats travel as strings and are converted to codes at the edge.
 */
#include "iray/scene/RenderContextOptions.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/RemoteConnection.h"
#include "iray/runtime/RenderMode.h"
#include "iray/types/MDLText.h"
#include "platform/rsdk/Data.h"

#include <cstring>

namespace Ptv::IRay {

namespace {

rsdk::Handle<const rsdk::IInterface> optionValue(const rsdk::IRender_context* renderContext, const char* name)
{
    // Without a render context the handle is empty, which reads like an option that is not there.
    return rsdk::Handle<const rsdk::IInterface>(renderContext ? renderContext->get_option(name) : nullptr);
}

} // namespace

RenderContextOptions::RenderContextOptions(Context* context, rsdk::IRender_context* renderContext)
    : m_context(context), m_renderContext(rsdk::Handle<rsdk::IRender_context>::retained(renderContext))
{
}

// False for an absent option or one of another type; the output is then left as it was, as in the
// other typed getters.
bool RenderContextOptions::getUint32Option(const char* name, std::uint32_t& value) const
{
    const auto option = optionValue(m_renderContext.get(), name).as<const rsdk::IUint32>();
    if (!option)
        return false;
    value = option->get_value();
    return true;
}

bool RenderContextOptions::getFloat32Option(const char* name, float& value) const
{
    const auto option = optionValue(m_renderContext.get(), name).as<const rsdk::IFloat32>();
    if (!option)
        return false;
    value = option->get_value();
    return true;
}

bool RenderContextOptions::getStringOption(const char* name, std::string& value) const
{
    const auto option = optionValue(m_renderContext.get(), name).as<const rsdk::IString>();
    if (!option)
        return false;
    const char* text = option->get_c_str();
    // A null text counts as an empty string, and the read still succeeds.
    value = text ? text : "";
    return true;
}

// The fill function runs before this returns, which is why the setters' lambdas may capture their
// arguments by reference. valueText serves the log message alone.
bool RenderContextOptions::setOption(const char* name, const char* typeName, const std::string& valueText,
                                     const std::function<void(rsdk::IInterface*)>& fill)
{
    if (!m_context || !m_renderContext)
        return false;
    TransactionGuard guard(*m_context);
    if (!guard.isValid())
        return false; // a slot of the opening may have ended the context
    const rsdk::Handle<rsdk::IInterface> value(guard->create(typeName));
    // Starts as a failure, so a value that could not be created is logged and reported like a
    // refused option.
    std::int32_t result = -1;
    if (value) {
        fill(value.get());
        result = m_renderContext->set_option(name, value.get());
    }
    if (result != 0 && m_context->getLogMgr()) {
        // The token is a credential: its value never reaches the log.
        const std::string text = std::strcmp(name, "bridge_security_token") == 0
                                     ? "Fail to set option '" + std::string(name) + "'"
                                     : "Fail to set option '" + std::string(name) + "' to '" + valueText + "'";
        m_context->getLogMgr()->log(text.c_str(), nullptr, 1);
    }
    return result == 0;
}

bool RenderContextOptions::setUint32Option(const char* name, std::uint32_t value)
{
    return setOption(name, "Uint32", std::to_string(value), [&](rsdk::IInterface* data) {
        if (const auto number = rsdk::queryInterface<rsdk::IUint32>(data))
            number->set_value(value);
    });
}

bool RenderContextOptions::setFloat32Option(const char* name, float value)
{
    // The formatted text is for the log; the option receives the float itself.
    return setOption(name, "Float32", formatFixed(double(value)), [&](rsdk::IInterface* data) {
        if (const auto number = rsdk::queryInterface<rsdk::IFloat32>(data))
            number->set_value(value);
    });
}

bool RenderContextOptions::setStringOption(const char* name, const std::string& value)
{
    return setOption(name, "String", value, [&](rsdk::IInterface* data) {
        if (const auto text = rsdk::queryInterface<rsdk::IString>(data))
            text->set_c_str(value.c_str());
    });
}

// True means that the option holds the value, not that it was written. An option that cannot be
// read as this type counts as different and is written.
bool RenderContextOptions::setUint32OptionIfDifferent(const char* name, std::uint32_t value)
{
    std::uint32_t current = 0;
    if (getUint32Option(name, current) && current == value)
        return true;
    return setUint32Option(name, value);
}

bool RenderContextOptions::setFloat32OptionIfDifferent(const char* name, float value)
{
    float current = 0.0f;
    // An exact comparison: with 0.5 stored, setting 0.5 writes nothing, while the slightest
    // difference writes. A NaN equals nothing and is written each time.
    if (getFloat32Option(name, current) && current == value)
        return true;
    return setFloat32Option(name, value);
}

bool RenderContextOptions::setStringOptionIfDifferent(const char* name, const std::string& value)
{
    std::string current;
    if (getStringOption(name, current) && current == value)
        return true;
    return setStringOption(name, value);
}

// Compares codes instead of texts, so a stored text that converts to the same code is left alone.
bool RenderContextOptions::setNamedIfDifferent(const char* name, std::int32_t (*fromName)(const std::string&),
                                               std::int32_t invalid, std::int32_t code, const std::string& text)
{
    std::string current;
    if (getStringOption(name, current)) {
        const std::int32_t currentCode = fromName(current);
        // The invalid code never counts as a match: if the stored text is unknown and the
        // requested code is the invalid one too, the two are equal but the text is still written.
        if (currentCode != invalid && currentCode == code)
            return true;
    }
    return setStringOption(name, text);
}

bool RenderContextOptions::getSchedulerMode(std::int32_t& mode) const
{
    std::string text;
    if (!getStringOption("scheduler_mode", text))
        return false;
    // Assigned before the check, so an unknown name leaves the invalid code in mode, whereas an
    // unreadable option leaves mode unchanged. The video getters behave alike.
    mode = getSchedulerModeFromName(text);
    return mode != NoSchedulerMode;
}

bool RenderContextOptions::setSchedulerMode(std::int32_t mode)
{
    // The two conversions must be inverses of each other; a name that did not read back as its
    // code would be written again on every call.
    return setNamedIfDifferent("scheduler_mode", getSchedulerModeFromName, NoSchedulerMode, mode,
                               getSchedulerModeName(mode));
}

bool RenderContextOptions::getVideoMode(std::int32_t& mode) const
{
    std::string text;
    if (!getStringOption("video_mode", text))
        return false;
    mode = videoModeFromName(text);
    return mode != RemoteConnection::NoVideoMode;
}

bool RenderContextOptions::setVideoMode(std::int32_t mode)
{
    // The code is compared and the name is written, so both arguments must come from the same
    // mode.
    return setNamedIfDifferent("video_mode", videoModeFromName, RemoteConnection::NoVideoMode, mode,
                               videoModeName(mode));
}

bool RenderContextOptions::getVideoFormat(std::int32_t& format) const
{
    std::string text;
    if (!getStringOption("video_format", text))
        return false;
    format = videoFormatFromName(text);
    return format != RemoteConnection::NoVideoFormat;
}

bool RenderContextOptions::setVideoFormat(std::int32_t format)
{
    // The invalid value must be the one videoFormatFromName returns for unknown names, or an
    // unknown stored text could pass as a match.
    return setNamedIfDifferent("video_format", videoFormatFromName, RemoteConnection::NoVideoFormat, format,
                               videoFormatName(format));
}

} // namespace Ptv::IRay
