/*
 * Wraps dlopen, dlsym and dlclose around one handle, where null means that nothing is loaded.
 * Loader calls are made with the pending loader error and errno cleared, so that what fail()
 * records belongs to that call. The directory for relative names is shared by the whole process
 * behind a mutex, and load() works on a copy of it.
 */
#include "platform/DynamicLibrary.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <utility>

#include <dlfcn.h>

namespace Ptv::Platform {

namespace {

std::mutex& directoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& directoryValue()
{
    static std::string directory;
    return directory;
}

} // namespace

// The source is left with a null handle, so its unload() cannot release the library under the new
// owner.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_path(std::move(other.m_path)),
      m_errorCode(other.m_errorCode),
      m_errorText(std::move(other.m_errorText))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    m_handle = std::exchange(other.m_handle, nullptr);
    m_path = std::move(other.m_path);
    m_errorCode = other.m_errorCode;
    m_errorText = std::move(other.m_errorText);
    return *this;
}

const char* DynamicLibrary::suffix()
{
    return "so";
}

std::string DynamicLibrary::libraryDirectory()
{
    std::lock_guard lock(directoryMutex());
    return directoryValue();
}

void DynamicLibrary::setLibraryDirectory(const std::string& directory)
{
    std::lock_guard lock(directoryMutex());
    directoryValue() = directory;
}

void DynamicLibrary::fail(int code)
{
    m_errorCode = code;
    // dlerror() hands out a message once and then clears it, so this must run before any other
    // loader call.
    const char* text = dlerror();
    m_errorText = text ? text : "";
}

bool DynamicLibrary::load(const std::string& path)
{
    if (m_handle)
        unload();
    std::filesystem::path file(path);
    if (file.is_relative()) {
        const std::string directory = libraryDirectory();
        std::error_code error;
        file = (directory.empty() ? std::filesystem::current_path(error) : std::filesystem::path(directory)) / file;
    }
    // An absolute path contains a slash, which makes dlopen open that file instead of searching.
    // With directory /opt/lib, ../a.so becomes /opt/a.so; the dots are resolved in the text,
    // without following links.
    m_path = std::filesystem::absolute(file).lexically_normal().string();
    dlerror();
    errno = 0;
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        fail(errno);
        return false;
    }
    m_errorCode = 0;
    m_errorText.clear();
    return true;
}

void* DynamicLibrary::symbol(const char* name)
{
    if (!m_handle) {
        m_errorCode = 0;
        m_errorText = "No library loaded";
        return nullptr;
    }
    dlerror();
    errno = 0;
    void* address = dlsym(m_handle, name);
    if (!address)
        fail(errno);
    return address;
}

bool DynamicLibrary::unload()
{
    if (!m_handle)
        return true;
    dlerror();
    errno = 0;
    const int result = dlclose(m_handle);
    // The handle is dropped even when dlclose fails, so a second unload() returns true without
    // trying again.
    m_handle = nullptr;
    if (result != 0) {
        fail(errno);
        return false;
    }
    return true;
}

} // namespace Ptv::Platform
