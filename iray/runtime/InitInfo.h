#pragma once

#include "platform/DynamicLibrary.h"
#include "platform/rsdk/Neuray.h"

#include <memory>
#include <string>

namespace Ptv::IRay {
class LogMgr;
}

namespace IRayTools {

/// The renderer SDK library loaded at run time and its main interface.
/// Destroying the record releases the interface; only `unload` releases
/// the library.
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
    /// Releases the library; false, logged, when that fails.
    bool unload(const std::shared_ptr<Ptv::IRay::LogMgr>& logMgr);

    rsdk::INeuray* getNeuray() const { return m_neuray.get(); }
    void releaseNeuray() { m_neuray.reset(); }
    bool hasModule() const { return m_module.isLoaded(); }
    const std::string& getFileName() const { return m_fileName; }

private:
    rsdk::Handle<rsdk::INeuray> m_neuray;
    std::string m_fileName;
    Ptv::Platform::DynamicLibrary m_module;
};

} // namespace IRayTools
