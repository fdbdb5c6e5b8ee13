/*
 * Shares one instance's settings between threads: methods here take the mutex, and the path list
 * methods expect a list that belongs to this same state. Logging copies the logger handle under
 * the lock and calls it after release, so a logger may call back into the state. Callers must not
 * hold the mutex themselves, since it is not recursive.
 */
#include "platform/rsdk/src/SdkState.h"

#include <algorithm>
#include <filesystem>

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

std::int32_t SdkState::addFolder(std::vector<std::string>& paths, const char* path)
{
    std::lock_guard lock(mutex);
    std::error_code error;
    if (!path || !std::filesystem::is_directory(path, error))
        return -2;
    // Paths are compared as exact text, so "/a" and "/a/" become two entries; a repeated path
    // still returns 0.
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.emplace_back(path);
    return 0;
}

std::int32_t SdkState::removeFolder(std::vector<std::string>& paths, const char* path)
{
    std::lock_guard lock(mutex);
    // A null path is treated like one that is not found.
    const auto found = path ? std::find(paths.begin(), paths.end(), path) : paths.end();
    if (found == paths.end())
        return -2;
    paths.erase(found);
    return 0;
}

bool SdkState::started()
{
    std::lock_guard lock(mutex);
    return status == 2;
}

} // namespace rsdk::impl
