/*
 * Swaps the process-wide library directory and puts the old one back, so nested guards must end in
 * reverse order of creation.
 */
#include "iray/runtime/ScopedDllDirectory.h"

#include "platform/DynamicLibrary.h"

namespace Ptv::IRay {

ScopedDllDirectory::ScopedDllDirectory(const std::string& directory)
    : m_saved(Platform::DynamicLibrary::libraryDirectory())
{
    Platform::DynamicLibrary::setLibraryDirectory(directory);
}

ScopedDllDirectory::~ScopedDllDirectory()
{
    Platform::DynamicLibrary::setLibraryDirectory(m_saved);
}

} // namespace Ptv::IRay
