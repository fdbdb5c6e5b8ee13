/*
 * Holds the loaded SDK library and unloads it when the lease ends. The thread that constructs the
 * lease counts as the loading thread, so it must be built where the library was loaded.
 */
#include "iray/runtime/SdkLibraryLease.h"

#include "iray/runtime/LogMgr.h"

#include <string>

namespace Ptv::IRay {

SdkLibraryLease::SdkLibraryLease(Ptv::Platform::DynamicLibrary library, const std::shared_ptr<LogMgr>& logMgr)
    : m_library(std::move(library)), m_logMgr(logMgr), m_loadingThread(std::this_thread::get_id())
{
}

SdkLibraryLease::~SdkLibraryLease()
{
    if (std::this_thread::get_id() != m_loadingThread)
        return; // this thread may be running the library's code: it stays loaded
    if (m_library.unload())
        return;
    // The log manager is held weakly and may be gone by now; the error is then dropped.
    if (const std::shared_ptr<LogMgr> logMgr = m_logMgr.lock()) {
        logError(*logMgr, "Failed to unload library (ErrorCode: " + std::to_string(m_library.errorCode())
                              + "): " + m_library.errorText());
    }
}

} // namespace Ptv::IRay
