#pragma once

#include "platform/DynamicLibrary.h"

#include <memory>
#include <thread>

namespace Ptv::IRay {

class LogMgr;

/// The loaded renderer SDK library, shared by everything that holds an SDK
/// object and may outlive the renderer manager's release (scene element
/// records, canvases the SDK made, scene renderers, the cluster manager):
/// releasing such an object runs the library's code, so the library is
/// unloaded only when the last share goes. The unload happens on the thread
/// that loaded the library; a last share dropped on another thread, which
/// may be one of the SDK's own threads still running its code, leaves the
/// library loaded for the rest of the process. A failed unload is logged
/// through the log manager when it still exists.
class SdkLibraryLease
{
public:
    using SPtr = std::shared_ptr<const SdkLibraryLease>;

    SdkLibraryLease(Ptv::Platform::DynamicLibrary library, const std::shared_ptr<LogMgr>& logMgr);
    SdkLibraryLease(const SdkLibraryLease&) = delete;
    SdkLibraryLease& operator=(const SdkLibraryLease&) = delete;
    ~SdkLibraryLease();

    const Ptv::Platform::DynamicLibrary& library() const { return m_library; }

private:
    Ptv::Platform::DynamicLibrary m_library;
    std::weak_ptr<LogMgr> m_logMgr;
    std::thread::id m_loadingThread;
};

} // namespace Ptv::IRay
