/*
 * Looks with lstat first, to learn whether the path itself is a link, then with stat for what a
 * link leads to.
 */
#include "core/PathStatus.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "core/FileDoor.h"
#include "core/PathNames.h"

namespace Ptv::Core {

PathStatus::PathStatus(const QString& path)
{
    if (path.isEmpty())
        return;
    const std::string bytes = PathNames::bytes(path);
    struct stat status;
    if (::lstat(bytes.c_str(), &status) != 0) {
        m_cannotLook = QString::fromLocal8Bit(FileDoor::lookFailure(errno));
        return;
    }
    m_link = S_ISLNK(status.st_mode);
    // This second call overwrites status, so for a link the kind tested below is its target's;
    // m_link stays true even when the call fails.
    if (m_link && ::stat(bytes.c_str(), &status) != 0) {
        // A link to nothing (or into a loop of links) names nothing.
        m_cannotLook = QString::fromLocal8Bit(FileDoor::lookFailure(errno));
        return;
    }
    m_exists = true;
    m_file = S_ISREG(status.st_mode);
    m_folder = S_ISDIR(status.st_mode);
}

} // namespace Ptv::Core
