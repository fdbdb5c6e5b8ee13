#pragma once

#include <string>

namespace Ptv::IRay {

/// Makes a folder the process-wide library directory below which libraries
/// are loaded, for the guard's life; the earlier setting comes back at its
/// end.
class ScopedDllDirectory
{
public:
    explicit ScopedDllDirectory(const std::string& directory);
    ~ScopedDllDirectory();
    ScopedDllDirectory(const ScopedDllDirectory&) = delete;
    ScopedDllDirectory& operator=(const ScopedDllDirectory&) = delete;

private:
    std::string m_saved;
};

} // namespace Ptv::IRay
