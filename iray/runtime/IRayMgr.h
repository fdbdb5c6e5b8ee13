#pragma once

#include "iray/runtime/LogSink.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// Brings the renderer SDK into the process and takes it out again: loads
/// the library at run time, creates and drives the renderer context, loads
/// the configured plug-ins and adds the MDL search paths once the SDK runs.
/// Calling order: `initialize`, `configure`, `start`, then `stop` and
/// `release`; the destructor stops and releases what is still running.
class IRayMgr : public QObject
{
public:
    struct InitParameters
    {
        /// Folder of the SDK library and its plug-ins; may be empty.
        std::string libraryDirectory;
        std::vector<std::shared_ptr<LogSink>> loggers;
    };
    struct Configuration
    {
        std::vector<std::string> mdlPaths;
        std::vector<std::uint32_t> plugins;
    };

    IRayMgr();
    ~IRayMgr() override;

    /// 0 success, 1 already initialized, 2 context initialization failed, 4
    /// library load failed.
    int initialize(const InitParameters& parameters);
    /// Loads the plug-ins (those of the directory when none is named);
    /// refused once the SDK runs.
    bool configure(const Configuration& configuration);
    bool start(bool asynchronous = false);
    bool stop(bool asynchronous = false);
    /// Releases the context and the SDK instance and gives up the
    /// manager's share of the library, which is unloaded once no object
    /// holding an SDK object keeps one (`SdkLibraryLease`); false only when
    /// no library is held.
    bool release();
    bool isStarted() const;
    /// The context (not owned by the caller); null before `initialize`
    /// created it and after `release`.
    Context* getContext() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Ptv::IRay
