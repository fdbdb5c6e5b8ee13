#pragma once

#include "iray/runtime/SdkLibraryLease.h"
#include "platform/rsdk/Neuray.h"

#include <memory>
#include <string>

namespace Ptv::IRay {
class LogMgr;
}

namespace IRayTools {

/// The renderer SDK library loaded at run time and its main interface.
/// Destroying the record releases the interface and its share of the
/// library (`Ptv::IRay::SdkLibraryLease`): the library is unloaded once no
/// holder of an SDK object keeps a share.
class InitInfo
{
public:
    InitInfo() = default;
    InitInfo(const InitInfo&) = delete;
    InitInfo& operator=(const InitInfo&) = delete;

    /// Loads "libneuray" + the platform's suffix (or the given file name)
    /// from the directory, by explicit path, with the directory as working
    /// and library directory meanwhile, and takes the SDK instance from the
    /// "mi_factory" entry. Failures are logged at level 1.
    bool load(const std::string& directory, const std::shared_ptr<Ptv::IRay::LogMgr>& logMgr,
              const char* fileName);
    /// Gives up the record's share of the library; the library is unloaded
    /// when it was the last one (a failure is logged then).
    void releaseLibrary() { m_library.reset(); }

    rsdk::INeuray* getNeuray() const { return m_neuray.get(); }
    void releaseNeuray() { m_neuray.reset(); }
    bool hasModule() const { return m_library != nullptr; }
    /// The record's share of the loaded library, for holders of SDK objects;
    /// empty when none is loaded.
    const Ptv::IRay::SdkLibraryLease::SPtr& libraryLease() const { return m_library; }
    const std::string& getFileName() const { return m_fileName; }

private:
    // Declared first: the instance goes before the library's last share.
    Ptv::IRay::SdkLibraryLease::SPtr m_library;
    rsdk::Handle<rsdk::INeuray> m_neuray;
    std::string m_fileName;
};

} // namespace IRayTools
