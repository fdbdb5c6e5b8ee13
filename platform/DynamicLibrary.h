#pragma once

#include <string>

namespace Ptv::Platform {

/// A library loaded at run time. Loads only by explicit path: a relative
/// file name is taken below the process-wide library directory when one is
/// set, else below the working directory; the system's search order is
/// never used. Destroying the object leaves the library loaded; `unload`
/// releases it.
class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    ~DynamicLibrary() = default;

    /// File suffix of libraries on this platform, without the dot ("so").
    static const char* suffix();

    /// The process-wide folder that relative library names are taken below;
    /// empty when none is set.
    static std::string libraryDirectory();
    static void setLibraryDirectory(const std::string& directory);

    /// Loads the library; false with `errorCode` and `errorText` set when
    /// it cannot be loaded. A loaded library is unloaded first.
    bool load(const std::string& path);
    /// Address of an exported symbol, null with the error set when missing.
    void* symbol(const char* name);
    /// Releases the library; false with the error set when that fails.
    bool unload();

    bool isLoaded() const { return m_handle != nullptr; }
    /// The absolute path that was loaded.
    const std::string& path() const { return m_path; }
    /// Code (errno) and text (the loader's) of the last failure.
    int errorCode() const { return m_errorCode; }
    const std::string& errorText() const { return m_errorText; }

private:
    void fail(int code);

    void* m_handle = nullptr;
    std::string m_path;
    int m_errorCode = 0;
    std::string m_errorText;
};

} // namespace Ptv::Platform
