/*
 * Turns a library file into a usable SDK instance in three steps: load the file, find its factory
 * entry, ask the factory for the main interface. The members are set only when all three succeed,
 * so after a failed first load the record still reports no module and no instance. When the
 * interface is refused, the factory is asked a second time, for version details to put in the log.
 */
#include "iray/runtime/InitInfo.h"

#include "iray/runtime/LogMgr.h"
#include "iray/runtime/ScopedCurrentDirectory.h"
#include "iray/runtime/ScopedDllDirectory.h"

namespace IRayTools {

namespace {

// The prefix leaves a parenthesis open that is closed here: code 126 gives "Failed to load library
// (ErrorCode: 126): " and the error text. Without a log manager the failure is silent.
void logFailure(const std::shared_ptr<Ptv::IRay::LogMgr>& logMgr, const char* prefix,
                const Ptv::Platform::DynamicLibrary& library)
{
    if (logMgr) {
        Ptv::IRay::logError(*logMgr, std::string(prefix) + std::to_string(library.errorCode()) + "): "
                                         + library.errorText());
    }
}

} // namespace

bool InitInfo::load(const std::string& directory, const std::shared_ptr<Ptv::IRay::LogMgr>& logMgr,
                    const char* fileName)
{
    const std::string name =
        fileName ? std::string(fileName) : std::string("libneuray.") + Ptv::Platform::DynamicLibrary::suffix();
    Ptv::Platform::DynamicLibrary library;
    // Declared outside the block so that both directory settings end with it, before the result is
    // examined.
    bool loaded = false;
    {
        const Ptv::IRay::ScopedCurrentDirectory workingDirectory(directory);
        const Ptv::IRay::ScopedDllDirectory libraryDirectory(directory);
        // Relative names are taken below the library directory just set (or
        // the working directory): never through the system's search order.
        loaded = library.load(name);
    }
    if (!loaded) {
        logFailure(logMgr, "Failed to load library (ErrorCode: ", library);
        return false;
    }
    const auto factory = reinterpret_cast<rsdk::FactoryEntry>(library.symbol("mi_factory"));
    if (!factory) {
        logFailure(logMgr, "GetProcAddress error (ErrorCode: ", library);
        return false; // the library stays loaded, without a record
    }
    rsdk::Handle<rsdk::IInterface> answer(factory(rsdk::Iid::Neuray));
    rsdk::Handle<rsdk::INeuray> neuray = answer.as<rsdk::INeuray>();
    if (neuray) {
        m_neuray = std::move(neuray);
        m_fileName = name;
        m_library = std::make_shared<const Ptv::IRay::SdkLibraryLease>(std::move(library), logMgr);
        return true;
    }
    rsdk::Handle<rsdk::IInterface> versionAnswer(factory(rsdk::Iid::Version));
    const rsdk::Handle<rsdk::IVersion> version = versionAnswer.as<rsdk::IVersion>();
    if (logMgr) {
        // A library that reports version 2020.1 is logged as "Library version 2020.1 does not
        // match header version 2021.1.6."; one without a version interface gets the general
        // message.
        if (version) {
            const char* product = version->get_product_version();
            Ptv::IRay::logError(*logMgr, std::string("Library version ") + (product ? product : "")
                                             + " does not match header version " + rsdk::PRODUCT_VERSION + ".");
        } else {
            Ptv::IRay::logError(*logMgr, "Incompatible library.");
        }
    }
    return false;
}

} // namespace IRayTools
