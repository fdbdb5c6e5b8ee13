#pragma once

#include <string>

namespace Ptv::IRay {

/// Makes a folder the working directory for the guard's life; an empty
/// folder changes nothing.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::string& directory);
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::string m_saved;
};

} // namespace Ptv::IRay
