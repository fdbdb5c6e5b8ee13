/*
 * Switches the process's current directory for the lifetime of an object and puts the earlier one
 * back at its end.
 */
#include "iray/runtime/ScopedCurrentDirectory.h"

#include "iray/modules/MDLFiles.h"

namespace Ptv::IRay {

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& directory)
{
    if (directory.empty())
        return;
    m_saved = getCurrentPath();
    setCurrentPath(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    // Empty when the constructor was given no directory, so nothing is restored.
    if (!m_saved.empty())
        setCurrentPath(m_saved);
}

} // namespace Ptv::IRay
