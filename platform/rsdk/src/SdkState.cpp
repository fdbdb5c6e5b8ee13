#include "platform/rsdk/src/SdkState.h"

namespace rsdk::impl {

void SdkState::log(Message_severity severity, const char* category, const std::string& text)
{
    Handle<ILogger> logger;
    {
        std::lock_guard lock(mutex);
        if (severity > logLevel)
            return;
        logger = this->logger;
    }
    if (logger)
        logger->message(severity, category, text.c_str());
}

void SdkState::deliver(Message_severity severity, const char* category, const std::string& text)
{
    Handle<ILogger> logger;
    {
        std::lock_guard lock(mutex);
        logger = this->logger;
    }
    if (logger)
        logger->message(severity, category, text.c_str());
}

std::vector<std::string> SdkState::mdlPathsCopy()
{
    std::lock_guard lock(mutex);
    return mdlPaths;
}

bool SdkState::started()
{
    std::lock_guard lock(mutex);
    return status == 2;
}

} // namespace rsdk::impl
